#pragma once

#include <QByteArray>
#include <QUrl>

namespace mipo::platform {

// An address in the one spelling the web engine writes it in, encoded: the
// scheme and host in small letters, no default port, no dot segments, "/"
// for an empty path; and without its fragment, which names no request.
QByteArray plainAddress(const QUrl& url);

// Whether two spellings of an address name the same request: the letter
// case of scheme and host, a default port, dot segments, an empty path and
// a fragment make no difference.
bool sameAddress(const QUrl& a, const QUrl& b);

} // namespace mipo::platform
