#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mipo::web {

// The messages of the page-address parser.
namespace parser_text {
inline const QString Busy = QStringLiteral("正在解析，请稍候……");
inline const QString EmptyAddress = QStringLiteral("播放地址不能为空，请重新输入！");
inline const QString WrongPage = QStringLiteral("请定位到介绍页面或播放页面！");
inline const QString MultiFile = QStringLiteral("本游戏为多文件游戏，不支持本地下载！");
inline const QString Failed = QStringLiteral("很抱歉，暂时无法解析你输入的网址！");
} // namespace parser_text

// The text of TmpBody between the first Str1 and the next Str2 after it;
// empty when either is missing. An empty Str1 stands at the start.
QString GetStr(const QString& TmpBody, const QString& Str1, const QString& Str2);

// Text in lower case, character for character, so that a position in the
// result is the same position in the text.
QString LowerInPlace(const QString& text);

// Text as a form value: its code page 936 bytes, letters, digits and "*-._"
// as they are, a space as "+", every other byte as %XX.
QString FormValue(const QString& text);

// A page's text as a browser shows it: the character references in it
// (&amp; &lt; &#38; &#x26; ...) replaced by the characters they stand for,
// &nbsp; by a plain space. A reference a browser does not know stays as
// written.
QString DecodeReferences(const QString& text);

// What the parser needs from outside: the page at an address (empty when
// the fetch failed), where an address redirects to (empty for no target),
// and a message shown while the parse goes on.
struct ParserHooks {
    std::function<QString(const QString& url)> fetchPage;
    std::function<QString(const QString& url)> redirectTarget;
    std::function<void(const QString& text)> notice;
};

// What the user asked: the address box's text and the password box's text.
struct ParseRequest {
    QString address;
    QString password;
};

struct ParseResult {
    enum class Outcome {
        EmptyAddress,     // nothing fetched; the result boxes keep what they hold
        MultiFileRefused, // the result boxes are emptied
        SiteRule,         // one download address, name and chosen address set
        GenericRule,      // raw and download addresses (parallel), name set
        Failed,           // the result boxes are emptied
    };
    Outcome outcome = Outcome::Failed;
    // Shown once the window has applied the result; empty for a success.
    QString message;
    QStringList rawAddresses;      // generic rule only
    QStringList downloadAddresses; // site rule: the one address; generic: one per raw address, maybe empty
    QString chosenAddress;         // site rule only
    QString name;
};

// Turns a page address into its files' addresses: fetches the rule list
// from the site's parse service, applies the first site rule that fits the
// address or else the generic rule. Never throws; every failure (a fetch
// that gave nothing, a page or rule that does not fit, a pattern that does
// not compile or runs out of matching steps) is a Failed outcome.
ParseResult ParsePageAddress(const ParseRequest& request, const ParserHooks& hooks);

} // namespace mipo::web
