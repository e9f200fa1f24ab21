#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

namespace mipo::site {

// A small HTTP/1.1 server for the tests: serves the files of a folder and a
// few built-in answers that real servers give only by accident. One request
// per connection (every answer says "Connection: close"); any number of
// connections at once, all on the one event loop, bodies streamed as the
// socket drains.
class SiteServer : public QObject {
    Q_OBJECT
public:
    SiteServer(const QString& root, const QString& logPath, QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

    // Appends one line for a request: the method and target, each header as
    // "Name: value", then "body=" and the body, then "at=" and the moment the
    // request was read (milliseconds of the system's steady clock, which
    // every process on the machine shares); fields joined by tabs, and every
    // byte below 0x20 or above 0x7E and every "%" written as %XX.
    void log(const QByteArray& method, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
             const QByteArray& body);

    const QString& root() const { return root_; }

private:
    void accept();

    QTcpServer server_;
    QString root_;
    QFile log_;
};

// Escapes a byte text for the log.
QByteArray LogEscape(const QByteArray& bytes);

} // namespace mipo::site
