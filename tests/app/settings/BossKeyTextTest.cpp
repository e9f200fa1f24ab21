#include "app/settings/BossKeyText.h"

#include <gtest/gtest.h>

using mipo::app::BossKeyCombination;
using mipo::app::BossKeyText;

namespace {

struct CaptureCase {
    int keyCode, shiftMask;
    const char* box;
};

TEST(BossKeyCapture, BoxTextForKeyAndModifiers)
{
    const CaptureCase cases[] = {
        {'A', 4, "Alt+A"}, {116, 3, "Shift+Ctrl+F5"}, {'9', 7, "Ctrl+Alt+Shift+9"},
        {'A', 0, "A"},     {123, 0, "F12"},           {122, 6, "Ctrl+Alt+F11"}, // 122 is also 'z': the function key wins
        {16, 1, "Shift"},                                                       // a modifier alone
        {37, 0, ""},                                                            // arrow key
        {36, 2, "Ctrl"},                                                        // Home with Ctrl held
        {97, 4, "Alt"},                                                         // keypad 1 is not the letter A
        {111, 0, ""},                                                           // keypad divide is not the letter O
        {96, 0, ""},                                                            // keypad 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(BossKeyText::capture(c.keyCode, c.shiftMask), QString::fromUtf8(c.box))
            << "key " << c.keyCode << " mask " << c.shiftMask;
}

struct QtCase {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    const char* box;
};

// From the Qt key event the capture box receives to the text it shows.
TEST(BossKeyCapture, FromQtKeyEvents)
{
    const QtCase cases[] = {
        {Qt::Key_A, Qt::AltModifier, "Alt+A"},
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+F5"},
        {Qt::Key_ParenLeft, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "Ctrl+Alt+Shift+9"},
        {Qt::Key_Exclam, Qt::ShiftModifier, "Shift+1"},
        {Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier, "Alt"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, ""},
        {Qt::Key_Alt, Qt::NoModifier, "Alt"}, // press of Alt itself, before its flag is set
        {Qt::Key_Control, Qt::ShiftModifier, "Shift+Ctrl"},
        {Qt::Key_Down, Qt::NoModifier, ""},
    };
    for (const auto& c : cases) {
        const int code = BossKeyText::virtualKeyFromQt(c.qtKey, c.modifiers);
        const int mask = BossKeyText::shiftMaskFromQt(c.qtKey, c.modifiers);
        EXPECT_EQ(BossKeyText::capture(code, mask), QString::fromUtf8(c.box)) << "Qt key " << std::hex << c.qtKey;
    }
}

struct ParseCase {
    const char* text;
    int modifiers, keyCode;
    bool registrable;
};

TEST(BossKeyParse, FlagsKeyCodeAndWhetherItMayBeGrabbed)
{
    const ParseCase cases[] = {
        {"Alt+A", 1, 65, true},
        {"Shift+Ctrl+F5", 6, 116, true},
        {"Ctrl+Alt+Shift+9", 7, 57, true},
        {"alt+f12", 1, 123, true},
        {"F1", 0, 112, true},
        {"A", 0, 65, true},
        {" Ctrl + Z ", 2, 90, true},
        {"Shift", 4, 0, false},
        {"Ctrl+Alt", 3, 0, false},
        {"", 0, 0, false},
        {"Alt+F13", 1, 'F', true}, // not a key of ours: read as its first letter, as stored texts always were
    };
    for (const auto& c : cases) {
        const BossKeyCombination parsed = BossKeyText::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, (BossKeyCombination{c.modifiers, c.keyCode})) << c.text;
        EXPECT_EQ(BossKeyText::isRegistrable(parsed), c.registrable) << c.text;
    }
}

TEST(BossKeyParse, StoredTextIsNormalisedForShowing)
{
    EXPECT_EQ(BossKeyText::normalise(QStringLiteral("alt+f12")), QStringLiteral("Alt+F12"));
    EXPECT_EQ(BossKeyText::normalise(QStringLiteral("ctrl+SHIFT+a")), QStringLiteral("Ctrl+Shift+A"));
    EXPECT_EQ(BossKeyText::normalise(QString()), QString());
}

} // namespace
