#pragma once

#include <QString>
#include <Qt>

namespace mipo::app {

// Modifier flags of a registered hot key, as stored with the combination.
enum BossKeyModifier : int {
    ModAlt = 1,
    ModControl = 2,
    ModShift = 4,
};

// Modifier mask the capture box receives with a key press.
enum CaptureShiftMask : int {
    ShiftMaskShift = 1,
    ShiftMaskCtrl = 2,
    ShiftMaskAlt = 4,
};

// A boss-key combination as registered: modifier flags and a virtual-key code
// (letters and digits are their own upper-case character codes, F1..F12 are
// 112..123).
struct BossKeyCombination {
    int modifiers = 0;
    int keyCode = 0;

    bool operator==(const BossKeyCombination&) const = default;
};

// The text form of a boss key ("Alt+A", "Shift+Ctrl+F5", "Ctrl+Alt+Shift+9"):
// what the capture box shows, what the registry holds and what the title
// carries.
class BossKeyText {
public:
    static constexpr int KeyF1 = 112;
    static constexpr int KeyF12 = 123;
    static constexpr int KeypadFirstLetterLike = 97; // keypad 1
    static constexpr int KeypadLastLetterLike = 111; // keypad divide

    // The capture box's new text for a key press (virtual-key code and the
    // Shift/Ctrl/Alt mask). Keys that cannot be a boss key leave only the
    // modifier words, or nothing. Keypad keys are refused here: their codes
    // overlap the lower-case letters, and reading them as letters would
    // register a different key from the one the user pressed.
    static QString capture(int keyCode, int shiftMask);

    // Text -> flags and key code. Anything the text does not name gives key
    // code 0; use isRegistrable() before handing the result to the system.
    static BossKeyCombination parse(const QString& text);

    // Stored texts may come in any letter case ("alt+f12"); the window shows
    // the modifier words capitalised and the key in upper case.
    static QString normalise(const QString& text);

    // Only a letter, a digit or F1..F12 (with or without modifiers) may be
    // grabbed; key code 0 would mean "any key" to the system.
    static bool isRegistrable(const BossKeyCombination& combination);

    // A letter or a digit without Ctrl or Alt: a key typed in text, which,
    // grabbed for the whole display, no other program receives any more.
    static bool isTypedKey(const BossKeyCombination& combination);

    // The refusal shown when a save is asked for a combination that is not
    // registrable.
    static QString refusalMessage();

    // Qt key press -> virtual-key code and Shift/Ctrl/Alt mask as the
    // capture expects them. Keys with no meaning here give code 0.
    static int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
    // A modifier key pressed on its own counts as held.
    static int shiftMaskFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
};

} // namespace mipo::app
