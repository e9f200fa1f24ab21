#pragma once

// What the page fetches and the file download share over libcurl: which
// addresses may be fetched and a handle set up for one web GET.

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <memory>
#include <stop_token>

namespace mipo::platform::curl {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// The address as sent on the wire, or empty when it is no http or https
// address (a page or a list must never lead to a local file).
QByteArray webAddress(const QString& url);

// A handle for one GET of the encoded address, restricted to http and https
// also after a redirect, without signals (transfers run on threads of their
// own, where a signal would hit any thread), and whose end never waits for
// a name lookup still under way.
// Null when libcurl cannot make one.
EasyHandle newWebGet(const QByteArray& encodedUrl, const char* userAgent);

// Runs the transfer to its end, as curl_easy_perform does, but gives up as
// soon as stop is requested (CURLE_ABORTED_BY_CALLBACK), even while the
// transfer waits for the network or for its host name: a stopped transfer
// ends at once, not at its next progress call nor at the lookup's end.
CURLcode perform(CURL* easy, const std::stop_token& stop);

} // namespace mipo::platform::curl
