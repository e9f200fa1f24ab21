#pragma once

#include "platform/Http.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace mipo::web {

// The maker's three services. Each answers a plain GET at the site root
// followed by its path with an HTML page; somewhere in it a hidden division
//   <div style="display:none;">PAYLOAD</div>
// holds the enciphered reply as the cipher's hex text, possibly broken into
// lines. Deciphered, the reply is records joined by "|#|", each of fields
// joined by "|*|".
enum class Service {
    ParseRules, // the page-address rules
    Version,    // the newest release
    PlayList,   // the play-address list
};

struct ServiceInfo {
    QString path; // below the site root
    QString key;
};
ServiceInfo serviceInfo(Service service);

// Records of fields, in the order the reply gives them.
using ServiceRecords = QList<QStringList>;

// The text between the first hidden division's tags (letter case ignored),
// or nothing when the page has none.
std::optional<QString> HiddenDivPayload(const QString& page);

// The payload's plain text: line breaks removed (they would shift the hex
// groups), deciphered with key, the cipher's zero padding cut off so that no
// NUL ever reaches a control.
QString DecipherPayload(const QString& payload, const QString& key);

// Records at "|#|", fields at "|*|", empty parts kept; an empty text has no
// records.
ServiceRecords SplitRecords(const QString& text);

// A fetched page read as the service's reply; nothing when the page holds no
// hidden division (a failed fetch gives an empty page, so nothing too).
std::optional<ServiceRecords> ReadServiceReply(const QString& page, Service service);

// Fetches the service's page from the site root and reads it; blocks until
// the page has come, the fetch failed or stop was requested.
std::optional<ServiceRecords> FetchServiceReply(Service service, const platform::HttpTimeouts& timeouts = platform::PageTimeouts,
                                                const std::stop_token& stop = {});

} // namespace mipo::web
