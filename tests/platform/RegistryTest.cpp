/*
 * Exercises Registry, a file-backed store addressed by Windows-style registry paths. A value
 * written under one path reads back after a reopen, whether the root is abbreviated or spelled out
 * and whatever the letter case of the key names. A missing value is NotFound, while a store that
 * cannot be read, or a file in another format, gives Failed and is left as it was. The
 * process-wide store can be swapped with install and put back.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

class RegistryTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // The cfg folder does not exist beforehand, so a first write that returns Ok shows the store
    // makes it.
    QString file() const { return dir.filePath(QStringLiteral("cfg/registry")); }
};

TEST_F(RegistryTest, ValuesSurviveAReopenUnderTheirFullPaths)
{
    {
        Registry reg(file());
        EXPECT_EQ(
            reg.RegWrite(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\zeviz\\GCML"), QStringLiteral("{程序所在目录}\\pmi")),
            RegStatus::Ok);
        // The trailing backslash addresses the default value of DefaultIcon, which is read back
        // the same way below.
        EXPECT_EQ(reg.RegWrite(QStringLiteral("HKCR\\doveRov\\DefaultIcon\\"), QStringLiteral("x,1")), RegStatus::Ok);
        // Characters the line format uses must round-trip.
        EXPECT_EQ(reg.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\odd"), QStringLiteral("a\tb\nc%09d\r")), RegStatus::Ok);
    }
    Registry reg(file());
    // HKLM and the changed case of software, ZEVIZ and gcml still find the value, so names compare
    // without regard to case.
    const RegValue gcml = reg.RegRead(QStringLiteral("HKLM\\software\\ZEVIZ\\gcml"));
    ASSERT_TRUE(gcml.ok());
    EXPECT_EQ(gcml.value, QStringLiteral("{程序所在目录}\\pmi"));
    EXPECT_EQ(reg.RegRead(QStringLiteral("HKEY_CLASSES_ROOT\\doveRov\\DefaultIcon\\")).value, QStringLiteral("x,1"));
    EXPECT_EQ(reg.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\odd")).value, QStringLiteral("a\tb\nc%09d\r"));
    // The default value of a key is not a value named like the key.
    EXPECT_EQ(reg.RegRead(QStringLiteral("HKCR\\doveRov\\DefaultIcon")).status, RegStatus::NotFound);
}

TEST_F(RegistryTest, OverwriteAndDeleteKeepOtherValues)
{
    Registry reg(file());
    reg.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\showLBJ"), QStringLiteral("true"));
    reg.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\kjjLBJ"), QStringLiteral("Alt+A"));
    // SHOWLBJ differs from showLBJ only in case, so it replaces that value rather than adding one.
    reg.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\SHOWLBJ"), QStringLiteral("false"));
    EXPECT_EQ(reg.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\showLBJ")).value, QStringLiteral("false"));
    EXPECT_EQ(reg.RegDelete(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\showLBJ")), RegStatus::Ok);
    EXPECT_EQ(reg.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\showLBJ")).status, RegStatus::NotFound);
    // Deleting a value that is already gone reports NotFound, not Ok.
    EXPECT_EQ(reg.RegDelete(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\showLBJ")), RegStatus::NotFound);
    EXPECT_EQ(reg.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\kjjLBJ")).value, QStringLiteral("Alt+A"));
}

TEST_F(RegistryTest, MissingValueIsNotAFailureButAnUnreadableStoreIs)
{
    Registry fresh(file());
    EXPECT_EQ(fresh.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML")).status, RegStatus::NotFound);

    // A folder where the file should be: neither readable nor writable.
    QDir().mkpath(file());
    EXPECT_EQ(fresh.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML")).status, RegStatus::Failed);
    EXPECT_EQ(fresh.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML"), QStringLiteral("x")), RegStatus::Failed);

    // A file that is not ours is not overwritten by a write.
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nkey=value\n");
    f.close();
    Registry other(foreign);
    // Reading fails too: the file exists but is not in the store's format, so it is not treated as
    // an empty store.
    EXPECT_EQ(other.RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML")).status, RegStatus::Failed);
    EXPECT_EQ(other.RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\XZML"), QStringLiteral("x")), RegStatus::Failed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[General]\nkey=value\n"));
}

TEST_F(RegistryTest, CurrentStoreCanBeReplacedAndPutBack)
{
    // install hands back the store it replaces; putting it back at the end keeps later tests on
    // the original current store.
    auto old = Registry::install(std::make_unique<Registry>(file()));
    Registry::current().RegWrite(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\MIP"), QStringLiteral("m"));
    // A separate Registry on the same file sees the value, so a write through current reaches the
    // file.
    EXPECT_EQ(Registry(file()).RegRead(QStringLiteral("HKLM\\SOFTWARE\\zeviz\\MIP")).value, QStringLiteral("m"));
    Registry::install(std::move(old));
}

} // namespace
