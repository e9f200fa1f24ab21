// Making a folder and its folders on the way: whatever stands where a
// folder should be is left as it is and said for what it is, where it
// stands.
#include "platform/MadeFolder.h"

#include "support/FileCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// Each case builds what stands in the way, records the tree under root with folderState, then
// calls makeFolder. A success must leave a folder at the path. A failure must give the expected
// problem at the expected path and leave the tree exactly as before. The cases run in order and
// share root, so later cases reuse earlier ones: "a link to a FIFO" and "a FIFO on the way" both
// need the FIFO made by "a FIFO".
TEST(MadeFolder, WhatStandsWhereAFolderShouldBeIsSaidWhereItStandsAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const auto name = [](const QString& path) { return QFile::encodeName(path); };
    const auto file = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    // This single name of 10000 characters is far longer than a file system takes for one name;
    // the case expects it to be reported as WriteFailed.
    const QString tooLong = root + QStringLiteral("/") + QString(10000, u'a');
    const struct {
        const char* what;
        QString folder;             // asked for, under root
        std::function<bool()> make; // what stands in the way
        FileProblem problem;        // None: made, or there already
        QString where;              // where the cause stands; empty: the folder asked for
    } cases[] = {
        {"nothing, two deep", root + QStringLiteral("/new/pictures"), [] { return true; }, FileProblem::None, {}},
        {"a folder",
         root + QStringLiteral("/folder"),
         [&] { return QDir().mkpath(root + QStringLiteral("/folder")); },
         FileProblem::None,
         {}},
        {"a link to a folder",
         root + QStringLiteral("/linked/pictures"),
         [&] {
             // The link passes through to a real folder, so making "pictures" under it is expected
             // to succeed.
             return QDir().mkpath(root + QStringLiteral("/real"))
                 && QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/linked"));
         },
         FileProblem::None,
         {}},
        {"a file", root + QStringLiteral("/file"), [&] { return file(root + QStringLiteral("/file")); }, FileProblem::Taken, {}},
        {"a FIFO",
         root + QStringLiteral("/fifo"),
         [&] { return ::mkfifo(name(root + QStringLiteral("/fifo")), 0644) == 0; },
         FileProblem::NotAFile,
         {}},
        {"a link to nothing",
         root + QStringLiteral("/dangling"),
         [&] { return QFile::link(QStringLiteral("nowhere"), root + QStringLiteral("/dangling")); },
         FileProblem::LinkToNothing,
         {}},
        {"a link to a FIFO",
         root + QStringLiteral("/fifolink"),
         [&] { return QFile::link(root + QStringLiteral("/fifo"), root + QStringLiteral("/fifolink")); },
         FileProblem::NotAFile,
         {}},
        {"a file on the way", root + QStringLiteral("/onway/mipoview/pictures"),
         [&] { return QDir().mkpath(root + QStringLiteral("/onway")) && file(root + QStringLiteral("/onway/mipoview")); },
         FileProblem::Taken, root + QStringLiteral("/onway/mipoview")},
        {"a FIFO on the way", root + QStringLiteral("/fifo/pictures"), [] { return true; }, FileProblem::NotAFile,
         root + QStringLiteral("/fifo")},
        {"a folder that may not be written",
         root + QStringLiteral("/locked/pictures"),
         [&] { return ::mkdir(name(root + QStringLiteral("/locked")), 0555) == 0; },
         FileProblem::Unwritable,
         {}},
        {"a name too long", tooLong, [] { return true; }, FileProblem::WriteFailed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make()) << "not made";
        const std::map<std::string, std::string> before = folderState(root);
        FolderFailure failure;
        {
            const PermissionsApply modes;
            failure = makeFolder(c.folder);
        }
        EXPECT_EQ(failure.failure.problem, c.problem) << writeFailureCause(failure.failure).toStdString();
        if (c.problem == FileProblem::None) {
            EXPECT_TRUE(QFileInfo(c.folder).isDir());
            continue;
        }
        // A cause on the way is reported at the blocking path, for example root/onway/mipoview
        // when root/onway/mipoview/pictures was asked for. Any other failure is reported at the
        // folder asked for.
        EXPECT_EQ(failure.where, c.where.isEmpty() ? c.folder : c.where);
        // A failed attempt must leave nothing behind: no part of the path it made, and no change
        // to what was in the way.
        EXPECT_EQ(folderChanges(before, folderState(root)), "");
    }
    ::chmod(name(root + QStringLiteral("/locked")), 0755);
    // The box words for the too-long name are checked here, apart from the trace words that
    // writeFailureCause gave above.
    EXPECT_EQ(writeFailureText(makeFolder(tooLong).failure), QStringLiteral("文件名太长"));
}

TEST(MadeFolder, TheBoxSaysTheFolderWhatStandsOnTheWayAndWhy)
{
    const QString folder = QStringLiteral("/home/u/.local/share/mipoview/pictures");
    // When the cause stands at the folder asked for, the text names that folder once, with the
    // cause in parentheses, and nameTexts lists only that path.
    const NamedText at = folderNotMade(QStringLiteral("文件夹 "), folder, {{FileProblem::NotAFile}, folder});
    EXPECT_EQ(at.text(), QStringLiteral("无法创建文件夹 /home/u/.local/share/mipoview/pictures（这不是普通文件）"));
    EXPECT_EQ(at.nameTexts(), QStringList{folder});
    const QString onWay = QStringLiteral("/home/u/.local/share/mipoview");
    const NamedText before = folderNotMade(QStringLiteral("文件夹 "), folder, {{FileProblem::Taken}, onWay});
    // When the cause stands on the way, the text puts the blocking path before the cause, and
    // nameTexts lists both paths, the folder asked for first.
    EXPECT_EQ(before.text(), QStringLiteral("无法创建文件夹 %1（%2：这个名称已经被占用）").arg(folder, onWay));
    EXPECT_EQ(before.nameTexts(), (QStringList{folder, onWay}));
}

} // namespace
