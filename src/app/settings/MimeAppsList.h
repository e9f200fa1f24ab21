#pragma once

#include <QString>
#include <QStringList>

namespace mipo::app {

// The user's default-application file (mimeapps.list): groups of
// "type=first.desktop;second.desktop;" lines. Edits touch only the lines
// they must; comments, other groups and other programs' entries stay as
// they were.
class MimeAppsList {
public:
    static constexpr const char* DefaultGroup = "Default Applications";
    static constexpr const char* AddedGroup = "Added Associations";
    static constexpr const char* RemovedGroup = "Removed Associations";

    explicit MimeAppsList(const QString& text = {});

    QString text() const;

    // The desktop ids listed for a type in a group, in order.
    QStringList entries(const QString& group, const QString& mimeType) const;

    // Makes the desktop id the type's first choice: first in the default
    // and the added lists, and no longer among the removed ones.
    void makeDefault(const QString& mimeType, const QString& desktopId);

private:
    void setEntries(const QString& group, const QString& mimeType, const QStringList& ids);
    qsizetype groupLine(const QString& group) const;
    qsizetype groupEnd(qsizetype header) const;
    qsizetype keyLine(const QString& group, const QString& mimeType) const;

    QStringList lines_;
};

} // namespace mipo::app
