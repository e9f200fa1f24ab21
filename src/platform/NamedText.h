#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mipo::platform {

// A text for the user that names files, folders or addresses: the
// program's own words with the names between them, and where each name
// stands. A box too large for its screen cuts the names and nothing else,
// so it knows them by their place, not by their letters: a name may also
// be a word of the text around it.
class NamedText {
public:
    // Where a name stands in the text.
    struct Span {
        qsizetype at = 0;
        qsizetype length = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    NamedText() = default;
    // The program's own words, naming nothing.
    NamedText(const QString& words) // NOLINT(google-explicit-constructor): every plain text is one
        : text_(words)
    {
    }
    // The program's own words with names in place of their %1, %2 … %9.
    static NamedText fill(const QString& pattern, const QStringList& names);

    // Adds the program's own words.
    NamedText& say(const QString& words);
    // Adds a name.
    NamedText& name(const QString& name);
    // Adds another text, its names with it.
    NamedText& add(const NamedText& more);

    const QString& text() const { return text_; }
    const QList<Span>& names() const { return names_; }
    // The names, as they stand in the text.
    QStringList nameTexts() const;

    friend bool operator==(const NamedText&, const NamedText&) = default;

private:
    QString text_;
    QList<Span> names_;
};

// What the lines of a list name, for the line that counts the rest.
enum class Listed { Files, Addresses };

// A box lists at most this many lines; the rest it counts.
inline constexpr qsizetype MaxListedLines = 10;

// Lines that each name a file (or an address), as every box lists them: the
// first MaxListedLines, one a line, then one that says how many more there
// are ("……另有 40 个文件").
NamedText listLines(const QList<NamedText>& lines, Listed what = Listed::Files);

} // namespace mipo::platform
