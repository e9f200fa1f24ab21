/*
 * Adds Qt's Chinese texts to the program. A translator of its own answers the few entries that
 * Qt's Chinese catalogue lacks. Then the qtbase and qtwebengine catalogues are loaded from Qt's
 * translations folder. The result tells whether the base catalogue took. useChineseLocale also
 * sets the default locale to Chinese (China) first.
 */
#include "platform/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <memory>

namespace mipo::platform {

namespace {

// The texts Qt's Chinese catalogue leaves in English: the kinds of entry
// the file dialogs' type column names.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    // The text is found by exact match on context and source. Disambiguation and plural count play
    // no part. An empty result lets Qt ask the next translator, or else keep the English.
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/, int /*n*/) const override
    {
        static const struct {
            const char* context;
            const char* source;
            const char* text;
        } table[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"}, {"QAbstractFileIconProvider", "File Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},  {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
            {"QAbstractFileIconProvider", "Alias", "替身"},    {"QAbstractFileIconProvider", "Unknown", "未知"},
        };
        // Without a context or a source, nothing matches.
        if (!context || !sourceText)
            return {};
        for (const auto& entry : table)
            if (std::strcmp(context, entry.context) == 0 && std::strcmp(sourceText, entry.source) == 0)
                return QString::fromUtf8(entry.text);
        return {};
    }
};

} // namespace

bool installChineseQtTranslations(QCoreApplication& app)
{
    // Asked last: translators installed later are asked first.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails to load or install is skipped, and the loop goes on to the next.
        if (!translator->load(QLatin1String(catalogue), folder) || !QCoreApplication::installTranslator(translator.get()))
            continue;
        // The application keeps it for as long as it runs.
        translator.release()->setParent(&app);
        // Only qtbase decides the result. A missing webengine catalogue still counts as success.
        base = base || qstrcmp(catalogue, "qtbase_zh_CN") == 0;
    }
    return base;
}

bool useChineseLocale(QCoreApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return installChineseQtTranslations(app);
}

} // namespace mipo::platform
