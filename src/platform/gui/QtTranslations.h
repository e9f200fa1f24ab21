#pragma once

class QCoreApplication;

namespace mipo::platform {

// Qt's own texts (the file dialog's labels and buttons, its overwrite and
// not-found questions, the web engine's menus) in Simplified Chinese, as the
// rest of the program speaks, whatever the desktop's language; the few that
// Qt's catalogue lacks (the file dialogs' "Folder") come from the program.
// Returns false when Qt's Chinese catalogue is not installed; its texts then
// stay English.
bool installChineseQtTranslations(QCoreApplication& app);

// The program's locale, whatever the desktop's: Simplified Chinese (China)
// for every QLocale it makes (dates and sizes in the file dialogs, the MIME
// type names they show) and Qt's texts as above.
bool useChineseLocale(QCoreApplication& app);

} // namespace mipo::platform
