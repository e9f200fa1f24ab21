/*
 * Builds the HTML body of a service answer. The text is enciphered to hex, optionally broken into
 * 76-character CR LF lines, and set in a paragraph or a hidden division. The service overload only
 * looks up that service's key.
 */
#include "site_standin/ServicePage.h"

#include "cipher/qorCLS.h"

namespace mipo::site {

QByteArray ServicePage(const QString& plainText, const QString& key, Envelope envelope)
{
    QByteArray hex = qorCLS().qorEnString(plainText, key).toLatin1();
    if (envelope == Envelope::Wrapped76) {
        QByteArray wrapped;
        // For 200 hex characters this gives lines of 76, 76 and 48, joined by CR LF.
        for (qsizetype at = 0; at < hex.size(); at += 76) {
            if (at > 0)
                wrapped += "\r\n";
            wrapped += hex.mid(at, 76);
        }
        hex = wrapped;
    }
    QByteArray page = "<html>\r\n<head><title>zodirezo</title></head>\r\n<body>\r\n";
    if (envelope == Envelope::NoDiv)
        page += "<p>" + hex + "</p>\r\n";
    else
        page += "<div style=\"display:none;\">" + hex + "</div>\r\n";
    page += "</body>\r\n</html>\r\n";
    return page;
}

QByteArray ServicePage(web::Service service, const QString& plainText, Envelope envelope)
{
    return ServicePage(plainText, web::serviceInfo(service).key, envelope);
}

} // namespace mipo::site
