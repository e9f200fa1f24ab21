#pragma once

#include "web/ServiceReply.h"

#include <QByteArray>
#include <QString>

namespace mipo::site {

// How a service page carries its enciphered payload.
enum class Envelope {
    OneLine,   // the hex text on one line inside the hidden division
    Wrapped76, // the hex text broken into lines of 76 characters with CR LF
    NoDiv,     // the hex text in the page, but no hidden division around it
};

// The page a service answers with: plainText enciphered under key, as the
// cipher's hex text, inside a small HTML page.
QByteArray ServicePage(const QString& plainText, const QString& key, Envelope envelope = Envelope::OneLine);

// The same for one of the three services, with its own key.
QByteArray ServicePage(web::Service service, const QString& plainText, Envelope envelope = Envelope::OneLine);

// Byte i of every generated body the stand-in sends.
inline char GeneratedByte(qint64 i)
{
    return static_cast<char>(i % 251);
}

} // namespace mipo::site
