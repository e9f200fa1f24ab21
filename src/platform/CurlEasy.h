#pragma once

// What the page fetches and the file download share over libcurl: which
// addresses may be fetched and a handle set up for one web GET.

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <memory>

namespace mipo::platform::curl {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// The address as sent on the wire, or empty when it is no http or https
// address (a page or a list must never lead to a local file).
QByteArray webAddress(const QString& url);

// A handle for one GET of the encoded address, restricted to http and https
// also after a redirect, without signals (the window thread blocks in it).
// Null when libcurl cannot make one.
EasyHandle newWebGet(const QByteArray& encodedUrl, const char* userAgent);

} // namespace mipo::platform::curl
