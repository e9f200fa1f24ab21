/*
 * Tests how PlayerFlashVars pairs "|"-separated paths and titles into PlayerItem lists and writes
 * them as the "xml=" text, then reads that text back through PlayerPlayList::parse. text() writes
 * a vcastr channel of item elements followed by the config block. The round trips check that
 * escaped markup, control characters and every PlayerConfig setting come back unchanged. They also
 * check that text which is not a play list is rejected.
 */
#include "app/player/PlayerFlashVars.h"
#include "platform/media/PlayerPlayList.h"

#include <gtest/gtest.h>

using mipo::app::PlayerConfig;
using mipo::app::PlayerFlashVars;
using mipo::app::PlayerItem;

namespace {

// The config block text() appends after the items when no PlayerConfig is given. It closes the
// channel and the vcastr root, so every expected string ends with it.
const QString kConfig =
    QStringLiteral("</channel><config><bufferTime>4</bufferTime><contralPanelAlpha>0.75</contralPanelAlpha>"
                   "<controlPanelBgColor>0x6FD060</controlPanelBgColor><controlPanelBtnColor>0xffffff</controlPanelBtnColor>"
                   "<contralPanelBtnGlowColro>0xffff00</contralPanelBtnGlowColro><controlPanelMode>float</controlPanelMode>"
                   "<defautVolume>0.7</defautVolume><isAutoPlay>true</isAutoPlay><isLoadBegin>true</isLoadBegin>"
                   "<isShowAbout>false</isShowAbout><scaleMode>showAll</scaleMode><isRepeat>false</isRepeat></config></vcastr>");

} // namespace

// With one path and empty titles, items() still gives one item, and its duration and title are
// written as empty elements.
TEST(PlayerFlashVars, OneItemIsTheExactText)
{
    EXPECT_EQ(PlayerFlashVars::text(PlayerFlashVars::items("/v/a.flv", "")),
              "xml=<vcastr><channel><item><source>/v/a.flv</source><duration></duration><title></title></item>" + kConfig);
}

TEST(PlayerFlashVars, ListPairsPathsWithTitlesByPosition)
{
    struct Case {
        const char* files;
        const char* titles;
        std::vector<PlayerItem> expected;
    };
    // The number of items follows the shorter list, so three paths with two titles give two items.
    // An empty titles string gives no items for several paths, but one path with no title keeps
    // its item with an empty title.
    const Case cases[] = {
        {"a.flv|b.mp3", "A|B", {{"a.flv", "A"}, {"b.mp3", "B"}}},
        {"a.flv|b.mp3", "", {}}, // no titles: a channel without items
        {"a.flv|b.mp3|c.jpg", "A|B", {{"a.flv", "A"}, {"b.mp3", "B"}}},
        {"a.flv|b.mp3", "A|B|C", {{"a.flv", "A"}, {"b.mp3", "B"}}},
        {"a.flv", "", {{"a.flv", ""}}},
    };
    for (const Case& c : cases) {
        const auto got = PlayerFlashVars::items(c.files, c.titles);
        // The sizes must match before indexing, so the loop below never reads past either vector.
        ASSERT_EQ(got.size(), c.expected.size()) << c.files << " / " << c.titles;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].source, c.expected[i].source);
            EXPECT_EQ(got[i].title, c.expected[i].title);
        }
    }
    // Items appear in the text in list order, each in its own item element with an empty duration.
    EXPECT_EQ(PlayerFlashVars::text(PlayerFlashVars::items("a.flv|b.flv", "A|B")),
              "xml=<vcastr><channel>"
              "<item><source>a.flv</source><duration></duration><title>A</title></item>"
              "<item><source>b.flv</source><duration></duration><title>B</title></item>"
                  + kConfig);
}

TEST(PlayerFlashVars, MarkupInNamesIsEscapedAndReadBackUnchanged)
{
    // The names hold &, <, >, %, + and =, and one title is itself a closing title tag, which must
    // not end the element early.
    const std::vector<PlayerItem> items = {{"/v/Tom & Jerry <1>.flv", "a&b<c>"}, {"/v/100%+x=y.mp3", "</title>"}};
    const QString text = PlayerFlashVars::text(items);
    // &, < and > are written as entities, while %, + and = pass through as they are.
    EXPECT_TRUE(text.contains("<source>/v/Tom &amp; Jerry &lt;1&gt;.flv</source>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<title>a&amp;b&lt;c&gt;</title>"));

    // Parsing must restore the exact original strings, so the escaping text() does and the
    // unescaping parse() does have to match.
    const auto list = mipo::platform::PlayerPlayList::parse(text);
    ASSERT_TRUE(list.valid);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].source, items[0].source);
    EXPECT_EQ(list.items[0].title, items[0].title);
    EXPECT_EQ(list.items[1].source, items[1].source);
    EXPECT_EQ(list.items[1].title, items[1].title);
}

TEST(PlayerFlashVars, PlayerReadsEverySetting)
{
    // Every field set here differs from its value in the default config block, so each check below
    // proves that the field travelled through text() into parse().
    PlayerConfig config;
    config.isRepeat = "true";
    config.defautVolume = "0.25";
    config.isAutoPlay = "false";
    config.contralPanelAlpha = "0.5";
    config.controlPanelBgColor = "0x102030";
    config.controlPanelBtnColor = "0x405060";
    config.contralPanelBtnGlowColro = "0x708090";
    config.scaleMode = "exactFit";
    const auto list = mipo::platform::PlayerPlayList::parse(PlayerFlashVars::text({{"x.flv", "X"}}, config));
    ASSERT_TRUE(list.valid);
    EXPECT_TRUE(list.repeat);
    EXPECT_FALSE(list.autoPlay);
    EXPECT_DOUBLE_EQ(list.volume, 0.25);
    EXPECT_DOUBLE_EQ(list.panelAlpha, 0.5);
    // A colour written as "0x102030" is read as red 0x10, green 0x20 and blue 0x30.
    EXPECT_EQ(list.panelColor, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(list.buttonColor, QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(list.glowColor, QColor(0x70, 0x80, 0x90));
    EXPECT_EQ(list.scaleMode, mipo::platform::PlayerPlayList::Scale::ExactFit);
    // controlPanelMode is not set on this config, and the parsed list still reports a floating
    // panel.
    EXPECT_TRUE(list.floatingPanel);

    // Without a config, the parsed values are those written in the default config block, such as
    // volume 0.7 and panel colour 0x6FD060.
    const auto defaults = mipo::platform::PlayerPlayList::parse(PlayerFlashVars::text({{"x.flv", "X"}}));
    EXPECT_FALSE(defaults.repeat);
    EXPECT_TRUE(defaults.autoPlay);
    EXPECT_DOUBLE_EQ(defaults.volume, 0.7);
    EXPECT_EQ(defaults.panelColor, QColor(0x6F, 0xD0, 0x60));
    EXPECT_EQ(defaults.scaleMode, mipo::platform::PlayerPlayList::Scale::ShowAll);
}

TEST(PlayerFlashVars, ReaderRejectsWhatIsNotAPlayList)
{
    // Empty text, the bare prefix, an unclosed channel, a different key and a different root
    // element each parse with valid false.
    for (const char* text : {"", "xml=", "xml=<vcastr><channel>", "foo=bar", "xml=<other/>"})
        EXPECT_FALSE(mipo::platform::PlayerPlayList::parse(text).valid) << text;
}

// File names may hold control characters, which XML text cannot: they travel
// as character references and come back as they were, a carriage return too.
TEST(PlayerFlashVars, ControlCharactersInNamesSurviveTheTrip)
{
    // The names hold characters 1, 0x1b and 0x1f, a carriage return with a newline, and a tab.
    const std::vector<PlayerItem> items = {
        {QString("/v/a") + QChar(1) + "b\x1b" + "c.flv", QString("t\r\n") + QChar(0x1f)},
        {"/v/tab\there.mp3", "plain"},
    };
    const QString text = PlayerFlashVars::text(items);
    EXPECT_TRUE(text.contains("<source>/v/a&#1;b&#27;c.flv</source>")) << text.toStdString();
    // The carriage return becomes &#13; and 0x1f becomes &#31;, while the newline that follows
    // stays as a literal character.
    EXPECT_TRUE(text.contains("<title>t&#13;\n&#31;</title>")) << text.toStdString();

    // Reading back must give each source and title exactly as written, the carriage return
    // included.
    const auto list = mipo::platform::PlayerPlayList::parse(text);
    ASSERT_TRUE(list.valid);
    ASSERT_EQ(list.items.size(), 2u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(list.items[i].source, items[i].source) << i;
        EXPECT_EQ(list.items[i].title, items[i].title) << i;
    }
}
