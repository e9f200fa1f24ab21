#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mipo::app::qorCD {

// The answer of a cancelled open or save dialog.
inline const QString kCancelled = QStringLiteral("qorERROR");
// Separator of a multiple selection: folder, then each file name.
inline const QString kMultiSeparator = QStringLiteral("#|#");

// The folder browser, opened at startFolder (the home folder when that is
// not a folder here); an empty text when cancelled.
QString BrowseFolder(QWidget* owner, const QString& title, const QString& startFolder = QString());

// The open dialog, several files allowed. One file: its full path; several:
// the folder and the names joined by "#|#"; cancelled: "qorERROR". The third
// argument is not used.
QString ShowOpen(QWidget* owner, const QString& filter, const QString& unused, const QString& initialFolder);

// The save dialog (asks before overwriting). The chosen path, or "qorERROR".
QString ShowSave(QWidget* owner, const QString& filter, const QString& defaultName, const QString& initialFolder,
                 int filterIndex);

// A filter text of description and pattern pairs separated by "|"
// ("FLV视频(*.flv)|*.flv") in the dialogs' own form.
QStringList dialogFilters(const QString& filter);

// The full paths named by an answer of ShowOpen (one path or a multiple selection).
QStringList selectedPaths(const QString& answer);

// The answer ShowOpen gives for files chosen in one dialog.
QString MultiSelectResult(const QStringList& chosenPaths);

} // namespace mipo::app::qorCD
