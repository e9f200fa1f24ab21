// Boss-key start-up decisions and folder settings against the registry store.
#include "app/settings/AppSettings.h"
#include "app/settings/BossKeySettings.h"
#include "app/settings/FolderSettings.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mipo::app;
using mipo::platform::AppPaths;
using mipo::platform::Registry;
using mipo::platform::RegStatus;
using mipo::platform::RegValue;

namespace {

using Writes = std::vector<std::pair<QString, QString>>;

// Builds a successful read result that carries the given UTF-8 text, shaped like what a registry
// read returns.
RegValue found(const char* text)
{
    return {RegStatus::Ok, QString::fromUtf8(text)};
}
// Missing and unreadable differ only in status, and both have an empty value, so a decision can
// depend only on the status.
const RegValue missing{RegStatus::NotFound, {}};
const RegValue unreadable{RegStatus::Failed, {}};

// One expected registry write as a name/value pair, in the order decide is expected to issue it.
std::pair<QString, QString> w(const char* name, const char* value)
{
    return {QString::fromUtf8(name), QString::fromUtf8(value)};
}

// Each case gives decide the showLBJ read and the kjjLBJ read, and the expected key text, show
// flag and writes.
struct StartupCase {
    const char* name;
    RegValue show, key;
    BossKeyStartup expected;
};

TEST(BossKeyStartupDecision, EachValuePresentMissingOrUnreadable)
{
    // As the expectations show, a missing showLBJ discards any stored key and writes the defaults
    // Alt+A and true. Only the exact text "true" shows, so "TRUE" gives false. A lower-case
    // "alt+f12" comes back as "Alt+F12". An unreadable kjjLBJ gives empty key text but keeps show
    // true.
    const StartupCase cases[] = {
        {"first run", missing, missing, {"Alt+A", true, {w("showLBJ", "true"), w("kjjLBJ", "Alt+A"), w("showLBJ", "true")}}},
        {"showLBJ missing resets a stored key",
         missing,
         found("Ctrl+F1"),
         {"Alt+A", true, {w("showLBJ", "true"), w("kjjLBJ", "Alt+A"), w("showLBJ", "true")}}},
        {"both stored, lower case key", found("true"), found("alt+f12"), {"Alt+F12", true, {w("showLBJ", "true")}}},
        {"TRUE is not true", found("TRUE"), found("Alt+A"), {"Alt+A", false, {w("showLBJ", "false")}}},
        {"kjjLBJ alone missing", found("false"), missing, {"Alt+A", false, {w("kjjLBJ", "Alt+A"), w("showLBJ", "false")}}},
        {"showLBJ unreadable", unreadable, found("Shift+Ctrl+F5"), {"Shift+Ctrl+F5", false, {w("showLBJ", "false")}}},
        {"kjjLBJ unreadable", found("true"), unreadable, {"", true, {w("showLBJ", "true")}}},
    };
    // The case name is streamed into the failure message so a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(BossKeySettings::decide(c.show, c.key), c.expected) << c.name;
}

class StoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test gets a fresh registry file in its own temporary directory, so nothing stored
        // leaks between tests.
        registry = std::make_unique<Registry>(dir.filePath(QStringLiteral("registry")));
    }
    // Clears the executable path that the folder test overrides, so later tests do not inherit it.
    void TearDown() override { AppPaths::setExecutableFile({}); }

    // Reads through FolderSettings::registryPath, the same path the settings code uses, and
    // ignores the read status.
    QString read(const QString& valueName) const { return registry->RegRead(FolderSettings::registryPath(valueName)).value; }
    // A store file the registry cannot make sense of: every read and write fails.
    void damageStore()
    {
        // WriteOnly truncates the existing store before the junk line is written.
        QFile file(registry->fileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a registry\n");
    }

    QTemporaryDir dir;
    std::unique_ptr<Registry> registry;
};

TEST_F(StoreTest, BossKeyStartUpCreatesDefaultsOnceAndKeepsChoicesAfterwards)
{
    // On an empty store, the first start-up must write both defaults.
    BossKeyStartup first = BossKeySettings::startUp(*registry);
    EXPECT_EQ(first.keyText, QStringLiteral("Alt+A"));
    EXPECT_TRUE(first.show);
    EXPECT_EQ(read(QStringLiteral("showLBJ")), QStringLiteral("true"));
    EXPECT_EQ(read(QStringLiteral("kjjLBJ")), QStringLiteral("Alt+A"));

    // Stores spellings a user might leave behind, to check how a second start-up treats them.
    registry->RegWrite(FolderSettings::registryPath(QStringLiteral("showLBJ")), QStringLiteral("TRUE"));
    registry->RegWrite(FolderSettings::registryPath(QStringLiteral("kjjLBJ")), QStringLiteral("ctrl+9"));
    BossKeyStartup second = BossKeySettings::startUp(*registry);
    EXPECT_EQ(second.keyText, QStringLiteral("Ctrl+9"));
    EXPECT_FALSE(second.show);
    EXPECT_EQ(read(QStringLiteral("showLBJ")), QStringLiteral("false"));
    EXPECT_EQ(read(QStringLiteral("kjjLBJ")), QStringLiteral("ctrl+9")) << "the stored key is shown normalised, not rewritten";
}

TEST_F(StoreTest, BossKeyStartUpOnAnUnreadableStoreShowsNothing)
{
    // After this, the store can no longer be read, so start-up gets failed reads for both values.
    damageStore();
    const BossKeyStartup result = BossKeySettings::startUp(*registry);
    EXPECT_EQ(result.keyText, QString());
    EXPECT_FALSE(result.show);
}

TEST_F(StoreTest, TitleCarriesTheKeyAfterSevenIdeographicSpaces)
{
    // The expected title is the given title, seven U+3000 spaces, then the key and a fixed suffix.
    EXPECT_EQ(BossKeySettings::titleWithKey(QStringLiteral("T"), QStringLiteral("Alt+A")),
              QStringLiteral("T\u3000\u3000\u3000\u3000\u3000\u3000\u3000Alt+A：老板键(隐藏窗体)"));
}

TEST_F(StoreTest, FolderIsStoredTrimmedAndReadBackAsStored)
{
    // Before any store, load gives nullopt rather than an empty string.
    EXPECT_EQ(FolderSettings::load(*registry, FolderSettings::XZML), std::nullopt) << "missing keeps the design text";
    EXPECT_EQ(FolderSettings::store(*registry, FolderSettings::XZML, QStringLiteral("  {程序所在目录}\\dl  ")), RegStatus::Ok);
    EXPECT_EQ(read(QStringLiteral("XZML")), QStringLiteral("{程序所在目录}\\dl"));
    EXPECT_EQ(FolderSettings::load(*registry, FolderSettings::XZML), QStringLiteral("{程序所在目录}\\dl"));

    // Whitespace only is trimmed to an empty value, which still loads as an empty string and not
    // as nullopt.
    EXPECT_EQ(FolderSettings::store(*registry, FolderSettings::ZDONE, QStringLiteral("   ")), RegStatus::Ok);
    EXPECT_EQ(FolderSettings::load(*registry, FolderSettings::ZDONE), QString()) << "an empty value is a value";
}

TEST_F(StoreTest, FolderStoreFailureIsReported)
{
    damageStore();
    // A damaged store reports Failed on write, and load treats it like a missing value.
    EXPECT_EQ(FolderSettings::store(*registry, FolderSettings::GCML, QStringLiteral("/x")), RegStatus::Failed);
    EXPECT_EQ(FolderSettings::load(*registry, FolderSettings::GCML), std::nullopt);
}

TEST_F(StoreTest, FolderInUseExpandsThePlaceholderToTheProgramFolder)
{
    // One settings object serves every case, with the executable path and folder text reset before
    // each check.
    AppSettings settings;
    const struct {
        const char* executable;
        const char* text;
        const char* expanded;
    } cases[] = {
        {"/opt/games/mipoview", "{程序所在目录}\\download", "/opt/games/download"},
        {"/mipoview", "{程序所在目录}\\download", "/download"},
        {"/opt/games/mipoview", "/srv/media", "/srv/media"},
        {"/opt/games/mipoview", "{程序所在目录}", "/opt/games"},
    };
    // The placeholder and a backslash path become the program's folder plus a forward-slash path,
    // so /opt/games/mipoview gives /opt/games/download. A root executable gives /download, not
    // //download. A plain path passes unchanged, and the placeholder alone gives the folder
    // itself.
    for (const auto& c : cases) {
        AppPaths::setExecutableFile(QString::fromUtf8(c.executable));
        settings.setFolderText(FolderSettings::XZML, QString::fromUtf8(c.text));
        EXPECT_EQ(settings.folderPath(FolderSettings::XZML), QString::fromUtf8(c.expanded)) << c.text;
    }
}

} // namespace
