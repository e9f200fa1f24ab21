#include "platform/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace mipo::platform {

bool installChineseQtTranslations(QCoreApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QLatin1String(catalogue), folder) || !QCoreApplication::installTranslator(translator.get()))
            continue;
        // The application keeps it for as long as it runs.
        translator.release()->setParent(&app);
        base = base || qstrcmp(catalogue, "qtbase_zh_CN") == 0;
    }
    return base;
}

} // namespace mipo::platform
