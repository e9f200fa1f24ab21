#pragma once

class QCoreApplication;

namespace mipo::platform {

// Qt's own texts (the file dialog's labels and buttons, its overwrite and
// not-found questions, the web engine's menus) in Simplified Chinese, as the
// rest of the program speaks, whatever the desktop's language. Returns false
// when Qt's Chinese catalogue is not installed; the texts then stay English.
bool installChineseQtTranslations(QCoreApplication& app);

} // namespace mipo::platform
