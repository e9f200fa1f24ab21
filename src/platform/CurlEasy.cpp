#include "platform/CurlEasy.h"

#include <QUrl>

#include <stop_token>

namespace mipo::platform::curl {

QByteArray webAddress(const QString& url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return parsed.toEncoded();
}

EasyHandle newWebGet(const QByteArray& encodedUrl, const char* userAgent)
{
    // curl_global_init is not thread-safe; a function-local static runs it
    // exactly once, before the first handle exists.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return easy;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, encodedUrl.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // A transfer given up while its host name is still being looked up
    // leaves the lookup to end on its own thread: otherwise removing the
    // transfer waits for the lookup, which a slow name server stretches to
    // many seconds, and every stop (the program's end among them) with it.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    return easy;
}

namespace {

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// The easy handle inside a multi handle for the length of one transfer.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy)
        : multi_(multi)
        , easy_(easy)
        , ok_(curl_multi_add_handle(multi, easy) == CURLM_OK)
    {
    }
    ~Attached()
    {
        if (ok_)
            curl_multi_remove_handle(multi_, easy_);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    bool ok() const { return ok_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool ok_;
};

} // namespace

CURLcode perform(CURL* easy, const std::stop_token& stop)
{
    if (!stop.stop_possible())
        return curl_easy_perform(easy);
    if (stop.stop_requested())
        return CURLE_ABORTED_BY_CALLBACK;
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    const Attached attached(multi.get(), easy);
    if (!attached.ok())
        return CURLE_FAILED_INIT;
    // Wakes the wait below from the thread that asks to stop; the callback
    // is gone (and done) before the multi handle is.
    const std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
    int running = 1;
    while (!stop.stop_requested()) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        if (running == 0)
            break;
        if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
    if (running != 0)
        return CURLE_ABORTED_BY_CALLBACK;
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            return message->data.result;
    }
    return CURLE_FAILED_INIT;
}

} // namespace mipo::platform::curl
