/*
 * NamedText is built by appending to its text and recording the offset and length of each name
 * appended. fill walks a pattern's %n markers. add shifts the other text's spans by the current
 * length. listLines joins up to MaxListedLines texts and then counts the rest.
 */
#include "platform/NamedText.h"

namespace mipo::platform {

NamedText NamedText::fill(const QString& pattern, const QStringList& names)
{
    NamedText out;
    qsizetype from = 0;
    // Example: "打开 %1 失败 %x" with names {"a.txt"}. At offset 3, "%1" gives "打开 " followed by the
    // name "a.txt". "%x" has no digit value and is kept as words. A "%" as the last character,
    // "%0", or a number beyond the names is also left as it stands. Only one digit is read, so
    // "%10" is %1 followed by "0".
    for (qsizetype at = pattern.indexOf(u'%'); at >= 0 && at + 1 < pattern.size(); at = pattern.indexOf(u'%', at + 1)) {
        const int n = pattern[at + 1].digitValue();
        if (n < 1 || n > names.size())
            continue;
        out.say(pattern.mid(from, at - from));
        out.name(names[n - 1]);
        from = at + 2;
        // The next search resumes right after the marker just replaced, so adjacent markers such
        // as "%1%2" both fill.
        at = from - 1;
    }
    out.say(pattern.mid(from));
    return out;
}

NamedText& NamedText::say(const QString& words)
{
    text_ += words;
    return *this;
}

NamedText& NamedText::name(const QString& name)
{
    // An empty name adds no span.
    if (!name.isEmpty())
        names_.append({text_.size(), name.size()});
    text_ += name;
    return *this;
}

NamedText& NamedText::add(const NamedText& more)
{
    for (const Span& s : more.names_)
        names_.append({text_.size() + s.at, s.length});
    text_ += more.text_;
    return *this;
}

QStringList NamedText::nameTexts() const
{
    QStringList out;
    for (const Span& s : names_)
        out << text_.mid(s.at, s.length);
    return out;
}

NamedText listLines(const QList<NamedText>& lines, Listed what)
{
    NamedText out;
    for (qsizetype i = 0; i < lines.size() && i < MaxListedLines; ++i) {
        if (i > 0)
            out.say(QStringLiteral("\n"));
        out.add(lines[i]);
    }
    // Example: with 50 lines, the first 10 are listed, followed by "……另有 40 个文件".
    if (lines.size() > MaxListedLines) {
        const QString counted =
            what == Listed::Addresses ? QStringLiteral("……另有 %1 个网址") : QStringLiteral("……另有 %1 个文件");
        out.say(QLatin1Char('\n') + counted.arg(lines.size() - MaxListedLines));
    }
    return out;
}

} // namespace mipo::platform
