/*
 * Converts boss-key presses and texts between their forms. Qt key events become a virtual-key code
 * and a modifier mask through virtualKeyFromQt and shiftMaskFromQt, and capture() turns those into
 * the box's text. parse() turns text into the combination to register, and the two checks decide
 * whether it may be grabbed and whether it needs the typing warning. The two modifier encodings
 * differ: the capture mask has Shift 1 and Alt 4, while the registered flags have Alt 1 and Shift
 * 4.
 */
#include "app/settings/BossKeyText.h"

namespace mipo::app {

QString BossKeyText::capture(int keyCode, int shiftMask)
{
    QString key;
    const bool keypad = keyCode >= KeypadFirstLetterLike && keyCode <= KeypadLastLetterLike;
    // Keypad codes 97..111 share values with 'a'..'o', so those lower-case codes are skipped;
    // 'p'..'z' (112..122) pass here but fall in the F-key range below, which overwrites them.
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= 'a' && keyCode <= 'z' && !keypad))
        key = QStringLiteral("+") + QChar(keyCode).toUpper();
    if (keyCode >= KeyF1 && keyCode <= KeyF12)
        key = QStringLiteral("+F") + QString::number(keyCode - 111);
    if (keyCode >= '0' && keyCode <= '9')
        key = QStringLiteral("+") + QChar(keyCode);

    // Only the low three bits count, so default covers 7 alone. Example: code 116 with mask 3
    // gives Shift+Ctrl+F5, and a lone Ctrl press (code 17, mask 2) leaves key empty and gives
    // Ctrl.
    switch (shiftMask & 7) {
    // Without modifiers the leading + is dropped, so code 'a' alone gives A.
    case 0: return key.remove(QLatin1Char('+'));
    case 1: return QStringLiteral("Shift") + key;
    case 2: return QStringLiteral("Ctrl") + key;
    case 3: return QStringLiteral("Shift+Ctrl") + key;
    case 4: return QStringLiteral("Alt") + key;
    case 5: return QStringLiteral("Shift+Alt") + key;
    case 6: return QStringLiteral("Ctrl+Alt") + key;
    default: return QStringLiteral("Ctrl+Alt+Shift") + key;
    }
}

BossKeyCombination BossKeyText::parse(const QString& text)
{
    // Matching is done on upper case, and the modifier words may stand anywhere, in any order.
    const QString upper = text.toUpper();
    BossKeyCombination result;
    if (upper.contains(QLatin1String("ALT")))
        result.modifiers |= ModAlt;
    if (upper.contains(QLatin1String("CTRL")))
        result.modifiers |= ModControl;
    if (upper.contains(QLatin1String("SHIFT")))
        result.modifiers |= ModShift;

    // Example: Shift+Ctrl+F5 gives modifiers ModControl | ModShift = 6 and leaves F5, hence
    // keyCode 116.
    QString rest = upper;
    rest.remove(QLatin1String("ALT"));
    rest.remove(QLatin1String("CTRL"));
    rest.remove(QLatin1String("SHIFT"));
    rest.remove(QLatin1Char('+'));
    rest = rest.trimmed();

    for (int n = 1; n <= 12; ++n) {
        // Exact comparison, so F1 does not match the start of F10.
        if (rest == QStringLiteral("F") + QString::number(n)) {
            result.keyCode = KeyF1 + n - 1;
            return result;
        }
    }
    if (!rest.isEmpty())
        result.keyCode = rest.at(0).unicode();
    return result;
}

QString BossKeyText::normalise(const QString& text)
{
    QString result = text.toUpper();
    // Words are replaced wherever they occur after upper-casing, so alt+f12 becomes Alt+F12.
    result.replace(QLatin1String("ALT"), QLatin1String("Alt"));
    result.replace(QLatin1String("CTRL"), QLatin1String("Ctrl"));
    result.replace(QLatin1String("SHIFT"), QLatin1String("Shift"));
    return result;
}

bool BossKeyText::isRegistrable(const BossKeyCombination& combination)
{
    const int code = combination.keyCode;
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || (code >= KeyF1 && code <= KeyF12);
}

bool BossKeyText::isTypedKey(const BossKeyCombination& combination)
{
    const int code = combination.keyCode;
    const bool letterOrDigit = (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
    // Shift is not among the modifiers tested, so Shift+A still counts as a typed key.
    return letterOrDigit && (combination.modifiers & (ModControl | ModAlt)) == 0;
}

QString BossKeyText::refusalMessage()
{
    return QStringLiteral("老板键必须含有一个字母键、数字键或F1～F12功能键（可同时按住Ctrl、Alt、Shift），"
                          "不能只按功能组合键，也不能使用小键盘按键！");
}

int BossKeyText::virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Qt's codes for A..Z and 0..9 equal their ASCII characters, which are also the key codes used
    // here.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return KeyF1 + (qtKey - Qt::Key_F1);

    // The keypad test must come first: Key_Asterisk means 106 on the keypad but Shift+8 in the
    // branch below.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    } else {
        // With Shift held the key event names the shifted symbol; the boss
        // key wants the digit key underneath (US layout).
        switch (qtKey) {
        case Qt::Key_ParenRight: return '0';
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_Asterisk: return '8';
        case Qt::Key_ParenLeft: return '9';
        default: break;
        }
    }

    // The remaining keys get fixed codes that capture() does not turn into a key; Shift, Control
    // and Alt still show as modifier words through shiftMaskFromQt.
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

int BossKeyText::shiftMaskFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    // The key being pressed counts too, so pressing Shift alone gives mask 1 even when the event's
    // modifiers lack it.
    if (modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Shift)
        mask |= ShiftMaskShift;
    if (modifiers.testFlag(Qt::ControlModifier) || qtKey == Qt::Key_Control)
        mask |= ShiftMaskCtrl;
    if (modifiers.testFlag(Qt::AltModifier) || qtKey == Qt::Key_Alt)
        mask |= ShiftMaskAlt;
    return mask;
}

} // namespace mipo::app
