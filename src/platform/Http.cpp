#include "platform/Http.h"

#include "platform/AnsiCodec.h"
#include "platform/CurlEasy.h"
#include "platform/FormText.h"
#include "platform/PageText.h"

#include <QList>
#include <QPair>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace mipo::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Request {
    bool followRedirects = false;
    bool headersOnly = false; // stop once the final answer's headers are in
    bool noCache = false;
    const char* userAgent = "Mozilla/4.0 (compatible; mipoview)";
};

struct Answer {
    bool answered = false; // a final status line and its headers arrived
    bool complete = false; // ... and the whole body (always false for headersOnly)
    long status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // of the last answer, names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& lowerName) const
    {
        for (const auto& [name, value] : headers) {
            if (name == lowerName)
                return value;
        }
        return {};
    }
};

// What the callbacks share during one transfer.
struct Transfer {
    Request request;
    Answer answer;
    Clock::duration stallLimit{};
    Clock::time_point lastProgress = Clock::now();
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
};

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    t->lastProgress = Clock::now();
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (an interim 1xx or the next hop of a redirect) replaces the last one.
        t->answer.headers.clear();
        t->answer.status = 0;
        t->answer.answered = false;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 2)
            t->answer.status = parts[1].toLong();
        return length;
    }
    if (line.isEmpty()) {
        if (t->answer.status >= 200) {
            t->answer.answered = true;
            if (t->request.headersOnly) {
                // Ending the transfer here keeps the body unread: returning
                // less than given makes libcurl stop with a write error.
                return 0;
            }
        }
        return length;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        t->answer.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t->request.headersOnly)
        return 0;
    t->answer.body.append(data, static_cast<qsizetype>(length));
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow)
{
    auto* t = static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    if (downNow != t->lastDown || upNow != t->lastUp) {
        t->lastDown = downNow;
        t->lastUp = upNow;
        t->lastProgress = now;
        return 0;
    }
    return now - t->lastProgress > t->stallLimit ? 1 : 0;
}

// Called once the connection stands, before the request goes out: the wait
// for the first byte starts now, not when the name lookup began.
int onConnected(void* user, char*, char*, int, int)
{
    static_cast<Transfer*>(user)->lastProgress = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// One GET, blocking until it ends, a limit runs out or stop is requested.
Answer fetch(const QString& url, const HttpTimeouts& timeouts, const Request& request, const std::stop_token& stop = {})
{
    Transfer transfer;
    transfer.request = request;
    transfer.stallLimit = timeouts.stallLimit();

    const QByteArray encodedUrl = curl::webAddress(url);
    if (encodedUrl.isEmpty())
        return transfer.answer;
    const curl::EasyHandle easy = curl::newWebGet(encodedUrl, request.userAgent);
    if (!easy)
        return transfer.answer;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectLimit().count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.totalLimit().count()));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (request.noCache) {
        for (const char* line : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
            if (curl_slist* grown = curl_slist_append(headers.get(), line)) {
                (void)headers.release();
                headers.reset(grown);
            }
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }

    // Cut off, stalled or timed out: what arrived is kept, but the answer is
    // not complete. Stopping after the headers on purpose is no failure.
    const CURLcode code = curl::perform(h, stop);
    transfer.answer.complete = code == CURLE_OK && transfer.answer.answered;
    return transfer.answer;
}

} // namespace

QString GetHtml(const QString& url, const HttpTimeouts& timeouts, const std::stop_token& stop)
{
    Request request;
    request.followRedirects = true;
    const Answer answer = fetch(url, timeouts, request, stop);
    if (!answer.complete || answer.status != 200)
        return {};
    return PageText(answer.body, answer.header("content-type"));
}

QString GetRedirectUrl(const QString& url, const HttpTimeouts& timeouts, const std::stop_token& stop)
{
    Request request;
    request.headersOnly = true;
    const Answer answer = fetch(url, timeouts, request, stop);
    if (!answer.answered || (answer.status != 200 && answer.status != 302))
        return url;
    const QByteArray location = answer.header("location");
    if (location.isEmpty())
        return url;
    const QUrl target = QUrl::fromEncoded(location, QUrl::TolerantMode);
    if (!target.isValid())
        return url;
    if (!target.isRelative())
        return QString::fromUtf8(location);
    return QUrl(url).resolved(target).toString(QUrl::FullyEncoded);
}

QString GetUrlStr(const QString& url, const HttpTimeouts& timeouts)
{
    Request request;
    request.followRedirects = true;
    request.noCache = true;
    request.userAgent = "Microsoft Internet Explorer 6.0";
    return AnsiCodec::fromAnsi(fetch(url, timeouts, request).body);
}

void StrToPostData(QByteArray& bytes, const QString& text)
{
    if (text.isEmpty())
        return;
    bytes = FormEncode(text, AsciiPass::All);
}

} // namespace mipo::platform
