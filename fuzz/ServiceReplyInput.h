#pragma once

// How the service reply fuzz target turns an input into a fetched page,
// shared with the regression test that replays every input that once crashed.

#include "platform/AnsiCodec.h"
#include "platform/PageText.h"
#include "site_standin/ServicePage.h"
#include "web/ServiceReply.h"

#include <QByteArray>
#include <QString>

namespace mipo::fuzz {

// Random bytes almost never hold a hidden division whose hex text deciphers
// to anything, so three input forms:
//   'P', service byte, envelope byte, plain reply text (code page 936):
//        enciphered here with that service's key into its page, so the
//        record split sees the fuzzer's text;
//   'H', a Content-Type header line, '\n', page bytes;
//   anything else: the page bytes as the server sent them.
// The page's text then goes through every service's reader.
inline void readServiceReply(const QByteArray& input)
{
    const web::Service services[] = {web::Service::ParseRules, web::Service::Version, web::Service::PlayList};
    QByteArray page = input;
    QByteArray contentType;
    if (input.size() >= 3 && input[0] == 'P') {
        const web::Service service = services[static_cast<uint8_t>(input[1]) % 3];
        const auto envelope = static_cast<site::Envelope>(static_cast<uint8_t>(input[2]) % 3);
        page = site::ServicePage(service, platform::AnsiCodec::fromAnsi(input.mid(3)), envelope);
    } else if (input.startsWith('H')) {
        const qsizetype end = input.indexOf('\n');
        contentType = input.mid(1, end < 0 ? -1 : end - 1);
        page = end < 0 ? QByteArray() : input.mid(end + 1);
    }
    const QString text = platform::PageText(page, contentType);
    for (const web::Service service : services) {
        const auto records = web::ReadServiceReply(text, service);
        // The cipher's padding must never reach a caller.
        if (records && !records->isEmpty() && records->last().last().endsWith(QChar(0)))
            __builtin_trap();
    }
}

} // namespace mipo::fuzz
