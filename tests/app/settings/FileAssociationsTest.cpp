// File associations: the registry entries and the desktop's own files under a
// temporary XDG home.
#include "app/settings/FileAssociations.h"
#include "app/settings/MimeAppsList.h"
#include "app/settings/XdgAssociations.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::app;
using mipo::platform::AppPaths;
using mipo::platform::Registry;
using mipo::platform::RegStatus;

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(MimeAppsListEdit, OursBecomesFirstChoiceAndOthersStay)
{
    MimeAppsList list(QStringLiteral("# mine\n"
                                     "[Default Applications]\n"
                                     "video/x-flv=vlc.desktop;\n"
                                     "text/plain=gedit.desktop;\n"
                                     "\n"
                                     "[Removed Associations]\n"
                                     "video/x-flv=mipoview.desktop;mpv.desktop;\n"));
    list.makeDefault(QStringLiteral("video/x-flv"), QStringLiteral("mipoview.desktop"));
    list.makeDefault(QStringLiteral("application/x-mipoview-collection"), QStringLiteral("mipoview.desktop"));
    list.makeDefault(QStringLiteral("video/x-flv"), QStringLiteral("mipoview.desktop")); // twice changes nothing

    EXPECT_EQ(list.text(),
              QStringLiteral("# mine\n"
                             "[Default Applications]\n"
                             "video/x-flv=mipoview.desktop;vlc.desktop;\n"
                             "text/plain=gedit.desktop;\n"
                             "application/x-mipoview-collection=mipoview.desktop;\n"
                             "\n"
                             "[Removed Associations]\n"
                             "video/x-flv=mpv.desktop;\n"
                             "\n"
                             "[Added Associations]\n"
                             "video/x-flv=mipoview.desktop;\n"
                             "application/x-mipoview-collection=mipoview.desktop;\n"));

    list.forget(QStringLiteral("video/x-flv"), QStringLiteral("mipoview.desktop"));
    list.forget(QStringLiteral("application/x-mipoview-collection"), QStringLiteral("mipoview.desktop"));
    list.forget(QStringLiteral("video/x-flv"), QStringLiteral("mpv.desktop")); // a refusal of the user's stays
    EXPECT_EQ(list.text(),
              QStringLiteral("# mine\n"
                             "[Default Applications]\n"
                             "video/x-flv=vlc.desktop;\n"
                             "text/plain=gedit.desktop;\n"
                             "\n"
                             "[Removed Associations]\n"
                             "video/x-flv=mpv.desktop;\n"
                             "\n"
                             "[Added Associations]\n"));
}

TEST(DesktopExecLine, ExecutableIsQuotedAndEscapedForTheEntryFormat)
{
    const struct {
        const char* executable;
        const char* exec;
    } cases[] = {
        {"/opt/mipoview/mipoview", R"("/opt/mipoview/mipoview" %f)"},
        {"/home/a b/mipoview", R"("/home/a b/mipoview" %f)"},
        {"/x/$HOME/100%/mipoview", R"("/x/\\$HOME/100%%/mipoview" %f)"},
        {"/x/q\"uote\\/mipoview", R"("/x/q\\"uote\\\\/mipoview" %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgAssociations::execLine(QString::fromUtf8(c.executable)), QString::fromUtf8(c.exec)) << c.executable;
}

class XdgTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    XdgAssociations xdg(XdgAssociations::MimeCacheUpdate update = {}) const
    {
        return XdgAssociations(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")),
                               QStringLiteral("/opt/games/mipoview"), std::move(update));
    }

    QTemporaryDir home;
};

TEST_F(XdgTest, AssociatingWritesEntryMimePackageAndDefaultsThenRemovingTakesThemBack)
{
    XdgAssociations files = xdg();
    writeText(files.mimeAppsFile(), QStringLiteral("[Default Applications]\ntext/plain=gedit.desktop;\n"));

    QString error;
    ASSERT_TRUE(files.associate(QStringLiteral(".mip"), &error)) << error.toStdString();
    ASSERT_TRUE(files.associate(QStringLiteral(".FLV"), &error)) << error.toStdString();

    const QString entry = readText(files.desktopFile());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/games/mipoview\" %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-mipoview-collection;video/x-flv;\n")));
    EXPECT_TRUE(files.isAssociated(QStringLiteral(".mip")));
    EXPECT_TRUE(files.isAssociated(QStringLiteral(".flv")));
    EXPECT_FALSE(files.isAssociated(QStringLiteral(".swf")));
    EXPECT_TRUE(readText(files.mimeAppsFile()).contains(QStringLiteral("text/plain=gedit.desktop;")));

    // The system's MIME tool compiled our package: the file manager now
    // knows *.mip.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        const QString globs = readText(home.filePath(QStringLiteral("data/mime/globs2")));
        EXPECT_TRUE(globs.contains(QStringLiteral("application/x-mipoview-collection:*.mip"))) << globs.toStdString();
        EXPECT_TRUE(globs.contains(QStringLiteral("video/x-flv:*.flv")));
    }

    ASSERT_TRUE(files.dissociate(QStringLiteral(".flv"), &error));
    EXPECT_TRUE(readText(files.desktopFile()).contains(QStringLiteral("\nMimeType=application/x-mipoview-collection;\n")));
    EXPECT_FALSE(readText(files.mimePackageFile()).contains(QStringLiteral("*.flv")));
    EXPECT_FALSE(files.isAssociated(QStringLiteral(".flv")));

    ASSERT_TRUE(files.dissociate(QStringLiteral(".mip"), &error));
    EXPECT_FALSE(QFile::exists(files.desktopFile()));
    EXPECT_FALSE(QFile::exists(files.mimePackageFile()));
    EXPECT_FALSE(readText(files.mimeAppsFile()).contains(QStringLiteral("mipoview")));
    EXPECT_TRUE(readText(files.mimeAppsFile()).contains(QStringLiteral("text/plain=gedit.desktop;")));
}

TEST_F(XdgTest, FailuresAreReportedNotSwallowed)
{
    QString error;
    XdgAssociations failingCache = xdg([](const QString&) { return false; });
    EXPECT_FALSE(failingCache.associate(QStringLiteral(".swf"), &error));
    EXPECT_FALSE(error.isEmpty());

    // The configuration folder is a file: the defaults cannot be written.
    writeText(home.filePath(QStringLiteral("blocker")), QStringLiteral("x"));
    XdgAssociations blocked(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("blocker")),
                            QStringLiteral("/opt/games/mipoview"), [](const QString&) { return true; });
    error.clear();
    EXPECT_FALSE(blocked.associate(QStringLiteral(".mip"), &error));
    EXPECT_FALSE(error.isEmpty());

    EXPECT_FALSE(xdg().associate(QStringLiteral(".txt"), &error));
}

class RegistryAssociationTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setExecutableFile(QStringLiteral("/opt/games/mipoview"));
        registry = std::make_unique<Registry>(dir.filePath(QStringLiteral("registry")));
    }
    void TearDown() override { AppPaths::setExecutableFile({}); }
    QString read(const QString& path) const { return registry->RegRead(path).value; }

    QTemporaryDir dir;
    std::unique_ptr<Registry> registry;
};

TEST_F(RegistryAssociationTest, EntriesOfOneTypeAndTheReadBack)
{
    const FileAssociations::Type& mip = FileAssociations::types().at(0);
    registry->RegWrite(
        QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mip\\OpenWithList\\a"),
        QStringLiteral("other.exe"));
    EXPECT_FALSE(FileAssociations::isAssociated(*registry, mip));

    EXPECT_TRUE(
        FileAssociations::SetFileAssoc(*registry, mip.extension, mip.progId, FileAssociations::iconReference(1)).isEmpty());
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\.mip\\")), QStringLiteral("doveRov"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\")), QStringLiteral("mipoPlay"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\DefaultIcon\\")), QStringLiteral("/opt/games/mipoview,1"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\shell\\open\\command\\")),
              QStringLiteral("\"/opt/games/mipoview\" \"%1\""));
    const QString explorer = FileAssociations::explorerKey(QStringLiteral(".mip"));
    EXPECT_EQ(read(explorer + QStringLiteral("Application")), QStringLiteral("mipoview"));
    EXPECT_EQ(read(explorer + QStringLiteral("OpenWithList\\a")), QStringLiteral("mipoview"));
    EXPECT_TRUE(FileAssociations::isAssociated(*registry, mip));
    EXPECT_FALSE(FileAssociations::isAssociated(*registry, FileAssociations::types().at(1)));

    // Another icon number, or the program moved: no longer ours.
    registry->RegWrite(QStringLiteral("HKCR\\doveRov\\DefaultIcon\\"), FileAssociations::iconReference(2));
    EXPECT_FALSE(FileAssociations::isAssociated(*registry, mip));
    registry->RegWrite(QStringLiteral("HKCR\\doveRov\\DefaultIcon\\"), FileAssociations::iconReference(1));
    AppPaths::setExecutableFile(QStringLiteral("/elsewhere/mipoview"));
    EXPECT_FALSE(FileAssociations::isAssociated(*registry, mip));
}

TEST_F(RegistryAssociationTest, RemovingDeletesOnlyWhatStillNamesUs)
{
    const FileAssociations::Type& swf = FileAssociations::types().at(2);
    FileAssociations::SetFileAssoc(*registry, swf.extension, swf.progId, FileAssociations::iconReference(3));
    registry->RegWrite(QStringLiteral("HKCR\\.swf\\"), QStringLiteral("OtherPlayer.swf")); // taken over since

    EXPECT_TRUE(FileAssociations::removeFileAssoc(*registry, swf).isEmpty());
    EXPECT_EQ(read(QStringLiteral("HKCR\\.swf\\")), QStringLiteral("OtherPlayer.swf"));
    for (const char* gone : {"HKCR\\vazoZar\\", "HKCR\\vazoZar\\DefaultIcon\\", "HKCR\\vazoZar\\shell\\open\\command\\"})
        EXPECT_EQ(registry->RegRead(QString::fromUtf8(gone)).status, RegStatus::NotFound) << gone;
    EXPECT_FALSE(FileAssociations::isAssociated(*registry, swf));
}

TEST_F(RegistryAssociationTest, BothHalvesTogetherAndAFailedStoreIsReported)
{
    QTemporaryDir home;
    XdgAssociations xdg(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")),
                        AppPaths::executableFile(), [](const QString&) { return true; });
    const FileAssociations::Type& flv = FileAssociations::types().at(1);
    EXPECT_EQ(FileAssociations::associate(*registry, xdg, flv), QString());
    EXPECT_TRUE(FileAssociations::isAssociated(*registry, flv));
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".flv")));

    EXPECT_EQ(FileAssociations::dissociate(*registry, xdg, flv), QString());
    EXPECT_FALSE(FileAssociations::isAssociated(*registry, flv));
    EXPECT_FALSE(xdg.isAssociated(QStringLiteral(".flv")));

    writeText(registry->fileName(), QStringLiteral("damaged\n"));
    const QString problem = FileAssociations::associate(*registry, xdg, flv);
    EXPECT_TRUE(problem.contains(QStringLiteral(".flv"))) << problem.toStdString();
}

} // namespace
