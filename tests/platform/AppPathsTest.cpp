/*
 * Checks how AppPaths gets the program folder and name from the executable path set through
 * setExecutableFile, and how expand turns stored Windows-style texts into local paths. The braced
 * placeholder becomes the program folder, backslashes become slashes, and doubled separators
 * collapse into one. FakeProgram pins the executable for one scope and clears it on exit, so no
 * test sees another's path.
 */
#include "platform/AppPaths.h"

#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

struct FakeProgram {
    explicit FakeProgram(const QString& path) { AppPaths::setExecutableFile(path); }
    ~FakeProgram() { AppPaths::setExecutableFile({}); }
};

TEST(AppPaths, ProgramFolderAndName)
{
    FakeProgram p(QStringLiteral("/opt/mipo/mipoview"));
    EXPECT_EQ(AppPaths::programFolder(), QStringLiteral("/opt/mipo"));
    EXPECT_EQ(AppPaths::executableName(), QStringLiteral("mipoview"));
    // The second FakeProgram overrides the first, and the ".exe" suffix is dropped while the
    // capital M is kept.
    FakeProgram q(QStringLiteral("/opt/mipo/Mipoview.exe"));
    EXPECT_EQ(AppPaths::executableName(), QStringLiteral("Mipoview"));
}

TEST(AppPaths, StoredTextsBecomeLocalPaths)
{
    FakeProgram p(QStringLiteral("/opt/mipo/mipoview"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("{程序所在目录}\\mip"), QStringLiteral("/opt/mipo/mip")},
        {QStringLiteral("{程序所在目录}\\\\download\\"), QStringLiteral("/opt/mipo/download/")},
        {QStringLiteral("/home/u/games\\flash"), QStringLiteral("/home/u/games/flash")},
        {QStringLiteral("{程序所在目录}"), QStringLiteral("/opt/mipo")},
        {QString(), QString()},
    };
    for (const auto& [stored, local] : cases)
        EXPECT_EQ(AppPaths::expand(stored), local) << stored.toStdString();
    EXPECT_EQ(AppPaths::programPath(QStringLiteral("\\update\\zizazoreZizova.exe")),
              QStringLiteral("/opt/mipo/update/zizazoreZizova.exe"));
}

TEST(AppPaths, ProgramInTheRootFolderGivesNoDoubledSeparator)
{
    FakeProgram p(QStringLiteral("/mipoview"));
    EXPECT_EQ(AppPaths::programFolder(), QStringLiteral("/"));
    EXPECT_EQ(AppPaths::expand(QStringLiteral("{程序所在目录}\\pmi")), QStringLiteral("/pmi"));
}

} // namespace
