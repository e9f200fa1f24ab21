#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stop_token>

namespace mipo::platform {

// The four waits of a fetch, in milliseconds. libcurl knows no separate
// resolve, send and receive limits, so they are applied as: resolve +
// connect bound the connection, send + receive bound any stretch without a
// byte moving either way, and the sum of all four bounds the whole fetch.
struct HttpTimeouts {
    int resolveMs = 0;
    int connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;

    std::chrono::milliseconds connectLimit() const { return std::chrono::milliseconds(resolveMs + connectMs); }
    std::chrono::milliseconds stallLimit() const { return std::chrono::milliseconds(sendMs + receiveMs); }
    std::chrono::milliseconds totalLimit() const { return connectLimit() + stallLimit(); }
};

// The waits of the page fetch and of the redirect lookup.
inline constexpr HttpTimeouts PageTimeouts{4000, 4000, 4000, 8000};
inline constexpr HttpTimeouts RedirectTimeouts{5000, 5000, 30000, 5000};

// The page at url as text, after following its redirects. Only a complete
// 200 answer gives text, decoded in the character set that the answer's
// Content-Type header or the page's meta element declares, code page 936
// when neither does. Any other status, a cut-off body, no answer or a
// time-out give an empty text. Blocks until done, or until stop is
// requested (an empty text then).
QString GetHtml(const QString& url, const HttpTimeouts& timeouts = PageTimeouts, const std::stop_token& stop = {});

// Where url leads: one GET, redirects not followed, the body never read.
// A 200 or 302 with a Location header gives that Location, resolved against
// url when it is relative; any other answer (301 included), a 200 or 302
// without a Location, no answer, a time-out or a stop give url unchanged.
QString GetRedirectUrl(const QString& url, const HttpTimeouts& timeouts = RedirectTimeouts, const std::stop_token& stop = {});

// The page at url as text, always fetched from the server (no cache) and
// whatever its status, after following its redirects; the bytes that arrived
// are decoded from code page 936 in one piece once the transfer has ended.
// Empty when nothing arrived.
QString GetUrlStr(const QString& url, const HttpTimeouts& timeouts = PageTimeouts);

// A form body from text: a space becomes "+", other ASCII characters pass
// as they are ("&", "=", "%", "+" and line breaks included), and every other
// character becomes its code page 936 bytes written as %XX. An empty text
// leaves bytes as it was.
void StrToPostData(QByteArray& bytes, const QString& text);

} // namespace mipo::platform
