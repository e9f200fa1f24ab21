// File associations: the registry entries and the desktop's own files under a
// temporary XDG home.
#include "app/settings/FileAssociations.h"
#include "app/settings/MimeAppsList.h"
#include "app/settings/XdgAssociations.h"
#include "platform/AppPaths.h"

#include "support/FileCases.h"
#include "support/FlvTestFiles.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::app;
using mipo::platform::AppPaths;
using mipo::platform::Registry;
using mipo::platform::RegStatus;

namespace {

// Answers an empty string both when the file cannot be opened and when it is empty, so a missing
// file reads the same as an empty one; startedWith relies on this to turn a file that never
// appeared into an empty list.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, so a path deep inside the temporary home can be written
// directly. The ASSERT_TRUE returns only from this helper, not from the calling test, which
// carries on with the file unwritten.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Traced through the expected text: in "[Default Applications]", "vlc.desktop;" becomes
// "mipoview.desktop;vlc.desktop;" and a type not yet listed is appended at the end of the section.
// In "[Removed Associations]" only our entry is dropped, and mpv stays. A new "[Added
// Associations]" section is appended with both types. The leading comment and the text/plain line
// survive untouched, and the repeated call adds no second copy.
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
}

// The cases show the rules: a path of plain characters stays bare. A space, dollar sign, quote,
// backslash, tab or newline puts it in double quotes. Inside quotes, "$" becomes a
// backslash-escaped "\$" whose backslash is then doubled again, giving "\\$". A real tab or
// newline is written as the two characters \t or \n. Every "%" is doubled even when no quotes are
// needed, as "/x/50%%" shows.
TEST(DesktopExecLine, ExecutableIsQuotedOnlyWhereTheEntryFormatRequires)
{
    const struct {
        const char* executable;
        const char* exec;
    } cases[] = {
        {"/opt/mipoview/mipoview", R"(/opt/mipoview/mipoview %f)"},
        {"/opt/mipo-view_2.0/mipoview", R"(/opt/mipo-view_2.0/mipoview %f)"},
        {"/home/a b/mipoview", R"("/home/a b/mipoview" %f)"},
        {"/x/$HOME/100%/mipoview", R"("/x/\\$HOME/100%%/mipoview" %f)"},
        {"/x/q\"uote\\/mipoview", R"("/x/q\\"uote\\\\/mipoview" %f)"},
        {"/x/tab\there/mipoview", R"("/x/tab\there/mipoview" %f)"},
        {"/x/new\nline/mipoview", R"("/x/new\nline/mipoview" %f)"},
        {"/x/50%/mipoview", R"(/x/50%%/mipoview %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgAssociations::execLine(QString::fromUtf8(c.executable)), QString::fromUtf8(c.exec)) << c.executable;
}

// Each test gets its own temporary home; xdg() puts the data and config folders under it with a
// fixed executable path and an optional cache-update callable taking a path and answering success.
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

// The mimeapps file is written before associating so the test can check that an unrelated default
// (text/plain) is kept. ".FLV" in upper case is accepted and is then found as ".flv", and the
// MimeType line lists the collection type before video/x-flv.
TEST_F(XdgTest, AssociatingWritesEntryMimePackageAndDefaults)
{
    XdgAssociations files = xdg();
    writeText(files.mimeAppsFile(), QStringLiteral("[Default Applications]\ntext/plain=gedit.desktop;\n"));

    QString error;
    ASSERT_TRUE(files.associate(QStringLiteral(".mip"), &error)) << error.toStdString();
    ASSERT_TRUE(files.associate(QStringLiteral(".FLV"), &error)) << error.toStdString();

    const QString entry = readText(files.desktopFile());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=/opt/games/mipoview %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-mipoview-collection;video/x-flv;\n")));
    EXPECT_TRUE(files.isAssociated(QStringLiteral(".mip")));
    EXPECT_TRUE(files.isAssociated(QStringLiteral(".flv")));
    EXPECT_FALSE(files.isAssociated(QStringLiteral(".swf")));
    EXPECT_TRUE(readText(files.mimeAppsFile()).contains(QStringLiteral("text/plain=gedit.desktop;")));

    // The system's MIME tool compiled our package: the file manager now
    // knows *.mip, and FLV stays the system's own type.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        // Checked only when update-mime-database is installed; globs2 is the compiled glob list in
        // the private data folder.
        const QString globs = readText(home.filePath(QStringLiteral("data/mime/globs2")));
        EXPECT_TRUE(globs.contains(QStringLiteral("application/x-mipoview-collection:*.mip"))) << globs.toStdString();
        EXPECT_FALSE(globs.contains(QStringLiteral("video/x-flv"))) << globs.toStdString();
    }
}

// Four failure paths, each of which must yield false, and three of them a message: the cache
// update answering false, a config folder that is really a file, an extension that is not one of
// ours, and a mimeapps file that cannot be read.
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

    // `error` is neither cleared nor checked here; only the false result for ".txt" is tested.
    EXPECT_FALSE(xdg().associate(QStringLiteral(".txt"), &error));

    // The list is there but cannot be read as it is (too many files open): said with that cause.
    XdgAssociations files = xdg();
    writeText(files.mimeAppsFile(), QStringLiteral("[Default Applications]\ntext/plain=gedit.desktop;\n"));
    error.clear();
    // Both start at the opposite of the expected outcome, so an assignment that never ran shows up
    // as a failure.
    bool associated = true, full = false;
    {
        // `none` lives only inside this block, and the block closes before any assertion that
        // could return early, so the later readText calls and gtest's own output run after it is
        // gone.
        const NoDescriptorLeft none;
        full = none.full();
        associated = files.associate(QStringLiteral(".mip"), &error);
    }
    ASSERT_TRUE(full);
    EXPECT_FALSE(associated);
    // Compared exactly, with the mimeapps path substituted for %1, so a change to the wording or
    // to the cause it names fails here.
    EXPECT_EQ(error.toStdString(), QStringLiteral("无法写入 %1（读取时出错）").arg(files.mimeAppsFile()).toStdString());
    // The failed attempt must leave the existing list byte for byte as it was.
    EXPECT_EQ(readText(files.mimeAppsFile()), QStringLiteral("[Default Applications]\ntext/plain=gedit.desktop;\n"));
}

// The executable path is set process-wide through AppPaths in SetUp and cleared in TearDown, so no
// later test sees "/opt/games/mipoview".
class RegistryAssociationTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setExecutableFile(QStringLiteral("/opt/games/mipoview"));
        registry = std::make_unique<Registry>(dir.filePath(QStringLiteral("registry")));
    }
    void TearDown() override { AppPaths::setExecutableFile({}); }
    // Returns only the value part of RegRead's result; a path ending in a backslash reads the
    // key's default value.
    QString read(const QString& path) const { return registry->RegRead(path).value; }

    QTemporaryDir dir;
    std::unique_ptr<Registry> registry;
};

// types().at(0) is the .mip type. An OpenWithList entry naming another program is written first,
// and the expectations show it replaced by "mipoview". SetFileAssoc answers an empty string on
// success. The icon reference is the executable path followed by ",1", and the open command quotes
// both the executable and "%1".
TEST_F(RegistryAssociationTest, EntriesOfOneType)
{
    const FileAssociations::Type& mip = FileAssociations::types().at(0);
    registry->RegWrite(
        QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.mip\\OpenWithList\\a"),
        QStringLiteral("other.exe"));

    EXPECT_TRUE(
        FileAssociations::SetFileAssoc(*registry, mip.extension, mip.progId, FileAssociations::iconReference(1)).isEmpty());
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\.mip\\")), QStringLiteral("doveRov"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\")), QStringLiteral("mipoPlay"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\DefaultIcon\\")), QStringLiteral("/opt/games/mipoview,1"));
    EXPECT_EQ(read(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\shell\\open\\command\\")),
              QStringLiteral("\"/opt/games/mipoview\" \"%1\""));
    // explorerKey's result is joined directly to value names, so it ends in a separator.
    const QString explorer = FileAssociations::explorerKey(QStringLiteral(".mip"));
    EXPECT_EQ(read(explorer + QStringLiteral("Application")), QStringLiteral("mipoview"));
    EXPECT_EQ(read(explorer + QStringLiteral("OpenWithList\\a")), QStringLiteral("mipoview"));
}

// associate() answers an empty string when both the registry half and the desktop half succeed.
// The short root name "HKCR" reads the same entries as "HKEY_CLASSES_ROOT".
TEST_F(RegistryAssociationTest, BothHalvesTogetherAndAFailedStoreIsReported)
{
    QTemporaryDir home;
    XdgAssociations xdg(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")),
                        AppPaths::executableFile(), [](const QString&) { return true; });
    const FileAssociations::Type& flv = FileAssociations::types().at(1);
    EXPECT_EQ(FileAssociations::associate(*registry, xdg, flv), QString());
    EXPECT_EQ(read(QStringLiteral("HKCR\\dideVav\\DefaultIcon\\")), FileAssociations::iconReference(2));
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".flv")));

    // Overwriting the registry's backing file makes the next store fail; the problem text must
    // name the extension concerned.
    writeText(registry->fileName(), QStringLiteral("damaged\n"));
    const QString problem = FileAssociations::associate(*registry, xdg, flv);
    EXPECT_TRUE(problem.contains(QStringLiteral(".flv"))) << problem.toStdString();
}

// The desktop's own tools, run as in a session with no desktop environment:
// the user's XDG folders in a private home, the system's MIME database, a
// display variable (the tools only look whether there is one) and no
// desktop names, so that xdg-open takes its generic way. The program is a
// stand-in that writes the arguments it was started with.
class DesktopToolsTest : public testing::Test {
protected:
    // Fails at once, naming the tool, when any of the five desktop tools is not on the path. The
    // file names contain spaces, so the openers must pass each one as a single argument.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char* tool : {"xdg-open", "xdg-mime", "gio", "update-mime-database", "desktop-file-validate"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                << tool << " is missing: scripts/setup installs it";
        flv = home.filePath(QStringLiteral("a video.flv"));
        swf = home.filePath(QStringLiteral("a game.swf"));
        writeBytes(flv, FlvTestFiles::header());
        // The explicit length of 21 keeps the embedded zero bytes; without it QByteArray would
        // stop at the first zero.
        writeBytes(swf, QByteArray("FWS\x0a\x20\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00\x00\x0c\x01\x00", 21));
    }

    // As writeText, for raw bytes. An ASSERT failure here ends only this helper.
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The stand-in program at `path`.
    static void writeStub(const QString& path)
    {
        // Written whole under another name first: the file appears complete.
        writeBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$MIPO_STUB_OUT.part\" && mv \"$MIPO_STUB_OUT.part\" \"$MIPO_STUB_OUT\"\n");
        // Owner read, write and execute only, so the tools can run the script directly through its
        // #! line.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // No cache-update callable is passed, so tests using this helper get XdgAssociations' default
    // one; TypesTheSystemKnowsAreNotDefinedAgain expects the user's MIME database to change on
    // each associate.
    XdgAssociations associations(const QString& executable) const
    {
        return XdgAssociations(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")), executable);
    }

    // Runs a tool to its end in the session; the stand-in, if started,
    // writes to `out`. Answers the exit code and leaves the output in *output.
    int run(const QString& tool, const QStringList& args, const QString& out = QString(), QString* output = nullptr) const
    {
        // The environment is built from nothing instead of copying the test's own, so the tools
        // see only the private XDG folders, the system data folders and the fixed PATH.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        // Config dirs point into the private home, so no system-wide mimeapps list can decide a
        // default.
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("etc")));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65535"));
        // When no output file is asked for, the script still gets a path, one that no test reads.
        env.insert(QStringLiteral("MIPO_STUB_OUT"), out.isEmpty() ? home.filePath(QStringLiteral("unused")) : out);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        // Standard error is merged in so a failing tool's messages reach the failure text.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, args);
        // A tool that runs past 20 s, or one that crashes, answers -1; real exit codes are never
        // negative, so -1 marks "did not end normally".
        if (!process.waitForFinished(20000))
            return -1;
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // What the stand-in was started with; gio starts it without waiting.
    static QStringList startedWith(const QString& out)
    {
        (void)waitUntil([&] { return QFile::exists(out); }, 10000);
        // Waits up to 10 s and then reads whatever is there. A file that never appeared reads as
        // empty and gives an empty list, and SkipEmptyParts drops the empty piece after the final
        // newline.
        return readText(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir home;
    QString flv, swf;
};

// All three types are associated first. The entry must then pass desktop-file-validate, and
// xdg-mime must name our desktop id for every type name, both SWF names included, before any
// opener is tried.
TEST_F(DesktopToolsTest, OpenersStartTheProgramWithTheFile)
{
    const QString program = home.filePath(QStringLiteral("bin/mipoview"));
    writeStub(program);
    XdgAssociations xdg = associations(program);
    QString error;
    for (const char* extension : {".mip", ".flv", ".swf"})
        ASSERT_TRUE(xdg.associate(QString::fromLatin1(extension), &error)) << error.toStdString();

    QString output;
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {xdg.desktopFile()}, {}, &output), 0) << output.toStdString();

    // Every name a tool may report for the types answers this program.
    for (const char* mimeType : {"video/x-flv", "application/vnd.adobe.flash.movie", "application/x-shockwave-flash",
                                 "application/x-mipoview-collection"}) {
        EXPECT_EQ(run(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(mimeType)}, {}, &output),
                  0);
        EXPECT_EQ(output.trimmed(), XdgAssociations::desktopId()) << mimeType;
    }

    const struct {
        const char* tool;
        const char* command;
        QString file;
    } cases[] = {
        {"xdg-open", nullptr, flv},
        {"xdg-open", nullptr, swf},
        {"gio", "open", flv},
        {"gio", "open", swf},
    };
    // Each case writes to its own numbered file, so a file left by an earlier case cannot pass for
    // this one's result.
    int n = 0;
    for (const auto& c : cases) {
        const QString out = home.filePath(QStringLiteral("started-%1").arg(++n));
        QStringList args;
        if (c.command)
            args << QString::fromLatin1(c.command);
        args << c.file;
        EXPECT_EQ(run(QString::fromLatin1(c.tool), args, out, &output), 0) << c.tool << " " << output.toStdString();
        EXPECT_EQ(startedWith(out), QStringList{c.file}) << c.tool << " " << c.file.toStdString();
    }
}

// The settings page ticks a type while the desktop opens it with this very
// program, as the desktop's own tool answers it, whichever list decides:
// another program made the default, a default naming an entry that is not
// installed, the running desktop's own list, or this program moved.
TEST_F(DesktopToolsTest, TheReadBackIsWhatTheDesktopOpensTheTypeWith)
{
    const QString program = home.filePath(QStringLiteral("bin/mipoview"));
    writeStub(program);
    const XdgAssociations::SystemFolders system{
        {home.filePath(QStringLiteral("etc"))}, {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}, {}};
    XdgAssociations xdg(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")), program, {}, system);
    QString error;
    for (const char* extension : {".mip", ".flv", ".swf"})
        ASSERT_TRUE(xdg.associate(QString::fromLatin1(extension), &error)) << error.toStdString();
    // A second installed entry that claims FLV and both SWF names, so that xdg-mime can make it
    // the default.
    writeBytes(home.filePath(QStringLiteral("data/applications/other.desktop")),
               "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"
               "MimeType=video/x-flv;application/vnd.adobe.flash.movie;application/x-shockwave-flash;\n");
    // What the desktop's tool opens the type with.
    const auto desktopDefault = [&](const char* mimeType) {
        QString output;
        run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(mimeType)}, {},
            &output);
        return output.trimmed();
    };

    EXPECT_EQ(desktopDefault("video/x-flv"), XdgAssociations::desktopId());
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".flv")));

    // Another program takes FLV through the desktop's tool; SWF by one of its two names only.
    ASSERT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("other.desktop"), QStringLiteral("video/x-flv")}), 0);
    ASSERT_EQ(run(QStringLiteral("xdg-mime"),
                  {QStringLiteral("default"), QStringLiteral("other.desktop"), QStringLiteral("application/x-shockwave-flash")}),
              0);
    // The read-back must agree with the tool for every name, including
    // application/vnd.adobe.flash.movie, which was not changed.
    for (const char* mimeType : {"video/x-flv", "application/x-shockwave-flash", "application/vnd.adobe.flash.movie",
                                 "application/x-mipoview-collection"})
        EXPECT_EQ(xdg.defaultApplication(QString::fromLatin1(mimeType)), desktopDefault(mimeType)) << mimeType;
    EXPECT_FALSE(xdg.isAssociated(QStringLiteral(".flv")));
    EXPECT_FALSE(xdg.isAssociated(QStringLiteral(".swf")));
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".mip")));

    // A default naming an entry that is not installed gives way to the next one.
    writeBytes(xdg.mimeAppsFile(), "[Default Applications]\nvideo/x-flv=gone.desktop;mipoview.desktop;\n");
    EXPECT_EQ(desktopDefault("video/x-flv"), XdgAssociations::desktopId());
    EXPECT_TRUE(xdg.isAssociated(QStringLiteral(".flv")));

    // The running desktop's own list comes before the user's general one.
    writeBytes(home.filePath(QStringLiteral("config/lxde-mimeapps.list")), "[Default Applications]\nvideo/x-flv=other.desktop;\n");
    XdgAssociations::SystemFolders onLxde = system;
    onLxde.desktops = {QStringLiteral("lxde")};
    EXPECT_FALSE(XdgAssociations(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")), program, {}, onLxde)
                     .isAssociated(QStringLiteral(".flv")));

    // The program moved: the desktop's entry starts the old one.
    EXPECT_FALSE(XdgAssociations(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")),
                                 home.filePath(QStringLiteral("elsewhere/mipoview")), {}, system)
                     .isAssociated(QStringLiteral(".mip")));
}

TEST_F(DesktopToolsTest, TypesTheSystemKnowsAreNotDefinedAgain)
{
    // update-mime-database writes one file for each type the user's
    // database defines, and there the type's name as programs show it.
    const QString mime = home.filePath(QStringLiteral("data/mime"));
    // Lists the per-type XML files of the user's database as paths relative to it, such as
    // "video/x-flv.xml", sorted. Files under "packages/" are the sources and are left out.
    const auto defined = [&] {
        QStringList types;
        QDirIterator it(mime, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QStringLiteral("/packages/")))
                types << QDir(mime).relativeFilePath(path);
        }
        types.sort();
        return types;
    };

    // What an earlier version left: FLV and SWF renamed "mipoPlay".
    XdgAssociations xdg = associations(QStringLiteral("/opt/games/mipoview"));
    writeBytes(xdg.mimePackageFile(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"video/x-flv\"><comment>mipoPlay</comment><glob pattern=\"*.flv\"/></mime-type>\n"
               "  <mime-type type=\"application/vnd.adobe.flash.movie\"><comment>mipoPlay</comment>"
               "<glob pattern=\"*.swf\"/></mime-type>\n"
               "</mime-info>\n");
    // The database is compiled from the package above, so both types start out defined in the
    // user's database.
    ASSERT_EQ(run(QStringLiteral("update-mime-database"), {mime}), 0);
    ASSERT_EQ(defined(),
              (QStringList{QStringLiteral("application/vnd.adobe.flash.movie.xml"), QStringLiteral("video/x-flv.xml")}));

    // Traced through the table: the first .flv association leaves no type defined, so both old
    // definitions go even though only .flv was asked for. .swf changes nothing, .mip adds only the
    // collection type, and .flv again keeps it.
    const struct {
        const char* extension;
        QStringList defined;
    } steps[] = {
        {".flv", {}},
        {".swf", {}},
        {".mip", {QStringLiteral("application/x-mipoview-collection.xml")}},
        {".flv", {QStringLiteral("application/x-mipoview-collection.xml")}},
    };
    for (const auto& step : steps) {
        QString error;
        ASSERT_TRUE(xdg.associate(QString::fromLatin1(step.extension), &error)) << error.toStdString();
        EXPECT_EQ(defined(), step.defined) << step.extension;
    }
}

TEST_F(DesktopToolsTest, ProgramInAFolderThatNeedsQuotingStillStarts)
{
    // Names with the characters the entry format reserves; gio reads the
    // line as desktop environments do. (A "%" stays out: the format wants it
    // doubled, and gio looks for the program under the doubled name.)
    const char* folders[] = {"with space", "dollar$HOME `tick`", "quote\"and\\backslash", "semi;colon (paren) #hash ~tilde"};
    // The numbered "bin%1" prefix gives each folder its own path, so no script or entry is
    // replaced by the next case before it is checked.
    int n = 0;
    for (const char* folder : folders) {
        const QString program =
            home.filePath(QStringLiteral("bin%1/").arg(++n) + QString::fromUtf8(folder) + QStringLiteral("/mipoview"));
        writeStub(program);
        XdgAssociations xdg = associations(program);
        QString error;
        ASSERT_TRUE(xdg.associate(QStringLiteral(".flv"), &error)) << error.toStdString();
        QString output;
        EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {xdg.desktopFile()}, {}, &output), 0)
            << folder << " " << output.toStdString();
        const QString out = home.filePath(QStringLiteral("started-%1").arg(n));
        // Each folder writes to its own numbered output file; the script must receive the video
        // path as its only argument.
        EXPECT_EQ(run(QStringLiteral("gio"), {QStringLiteral("open"), flv}, out, &output), 0) << output.toStdString();
        EXPECT_EQ(startedWith(out), QStringList{flv}) << folder;
    }
}

} // namespace
