/*
 * Serves one HTTP request per TCP connection on the local host. SiteServer accepts sockets and
 * hands each to a Connection that owns it. The Connection reads the head and body, logs the
 * request through SiteServer::log, then picks an answer: a stall, a close, a status forced by a
 * file in the root, one of the built-in /_/ paths or a file under the root. begin writes the
 * status line and headers, and send streams the body in slices, resuming on bytesWritten or a
 * timer, until length_ bytes are out. The connection then closes unless told to hold.
 */
#include "site_standin/SiteServer.h"

#include "site_standin/ServicePage.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>

namespace mipo::site {
namespace {

// A request head longer than this with no blank line yet gets 431.
constexpr qsizetype MaxHead = 64 * 1024;
// A Content-Length above this is refused with 413 before any body is read.
constexpr qint64 MaxRequestBody = 64 * 1024 * 1024;
constexpr qint64 Slice = 64 * 1024;        // bytes made ready at a time
// send stops filling while this much is still unwritten, so a slow reader does not make a large
// body pile up in memory.
constexpr qint64 QueueLimit = 1024 * 1024; // what may wait in the socket's buffer

// Reason phrase for the status line; codes not listed still get a phrase, the word Status, so the
// line stays well formed.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Content type by file suffix, case-insensitive; asp pages count as HTML and anything unknown is
// sent as plain bytes.
QByteArray contentTypeFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("asp"))
        return "text/html";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    if (suffix == QLatin1String("swf"))
        return "application/x-shockwave-flash";
    if (suffix == QLatin1String("flv"))
        return "video/x-flv";
    return "application/octet-stream";
}

// One connection: reads one request, answers it, closes.
class Connection : public QObject {
public:
    // The Connection is parented to the server and the socket to the Connection, so deleteLater on
    // disconnect frees both. read runs at once so that data already buffered before readyRead was
    // connected is not missed.
    Connection(QTcpSocket* socket, SiteServer* server)
        : QObject(server)
        , socket_(socket)
        , server_(server)
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket_, &QTcpSocket::bytesWritten, this, &Connection::send);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        read();
    }

private:
    enum class Source { Text, File, Generated };

    // Collects bytes until the blank line ends the head, parses the head once, then waits until
    // the whole Content-Length body is in; bytes after the body are ignored. Example: headEnd_ 100
    // and bodyLength_ 20 need in_ to hold at least 124 bytes.
    void read()
    {
        if (answered_)
            return; // a stalled or held answer keeps reading nothing
        in_ += socket_->readAll();
        if (headEnd_ < 0) {
            headEnd_ = in_.indexOf("\r\n\r\n");
            if (headEnd_ < 0) {
                if (in_.size() > MaxHead)
                    fail(431);
                return;
            }
            if (!parseHead())
                return;
        }
        if (in_.size() - (headEnd_ + 4) < bodyLength_)
            return;
        const QByteArray body = in_.mid(headEnd_ + 4, bodyLength_);
        server_->log(method_, target_, headers_, body);
        answer();
    }

    // Splits the head on LF and trims each line, so CR LF and bare LF both work. The request line
    // must be exactly three space-separated words ending in an HTTP/1.x version. Header lines
    // without a colon, or with it first, are dropped. Chunked uploads get 411 and a bad or
    // oversized length gets 413; both are logged with an empty body first, since read will not log
    // them.
    bool parseHead()
    {
        const QList<QByteArray> lines = in_.left(headEnd_).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            fail(400);
            return false;
        }
        method_ = requestLine[0];
        target_ = requestLine[1];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        for (const auto& [name, value] : headers_) {
            const QByteArray lower = name.toLower();
            if (lower == "transfer-encoding") {
                server_->log(method_, target_, headers_, {});
                fail(411);
                return false;
            }
            if (lower == "content-length") {
                bool ok = false;
                // With several Content-Length headers the last one wins.
                bodyLength_ = value.toLongLong(&ok);
                if (!ok || bodyLength_ < 0 || bodyLength_ > MaxRequestBody) {
                    server_->log(method_, target_, headers_, {});
                    fail(413);
                    return false;
                }
            }
        }
        // A client that asks before sending a larger body would otherwise
        // wait a second for this.
        for (const auto& [name, value] : headers_) {
            if (name.toLower() == "expect" && value.toLower() == "100-continue" && bodyLength_ > 0)
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return true;
    }

    // Marks the connection answered so read stops, then sends the status with its phrase as a
    // plain text body; 404 gives the 14-byte body "404 Not Found" and a newline.
    void fail(int status)
    {
        answered_ = true;
        text_ = QByteArray::number(status) + " " + reason(status) + "\n";
        begin(status, "text/plain", text_.size(), {});
    }

    // Chooses the answer from the path in this order: stalls, closes, a status forced by the
    // root's _status file, the built-in /_/ paths, then a file. Because the _status check comes
    // after stall and close, those markers and paths win over it. Query numbers that are missing,
    // negative or not numbers fall back to their defaults.
    void answer()
    {
        answered_ = true;
        const QUrl url = QUrl::fromEncoded(target_);
        const QString path = url.path(QUrl::FullyDecoded);
        const QUrlQuery query(url);
        const auto number = [&](const char* name, qint64 fallback) {
            bool ok = false;
            const qint64 n = query.queryItemValue(QLatin1String(name)).toLongLong(&ok);
            return ok && n >= 0 ? n : fallback;
        };
        const auto text = [&](const char* name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };

        if (path == QLatin1String("/_/stall") || QFileInfo::exists(server_->root() + QLatin1String("/_stalling")))
            return; // the request is read and logged; no answer ever comes
        if (path.startsWith(QLatin1String("/_/stall/"))) {
            // Still no answer, but the connection ends after the time the
            // path names, whatever follows it.
            bool ok = false;
            // Section 3 of /_/stall/250/x is 250, since section 0 is the empty part before the
            // first slash. A non-number sets no timer, and the connection stays open.
            const int ms = path.section(QLatin1Char('/'), 3, 3).toInt(&ok);
            if (ok && ms >= 0)
                QTimer::singleShot(ms, this, [this] { socket_->abort(); });
            return;
        }
        if (path.startsWith(QLatin1String("/_/close/")) || QFileInfo::exists(server_->root() + QLatin1String("/_closing"))) {
            // The client gets no status line, only the end of the connection.
            socket_->disconnectFromHost();
            return;
        }
        // A _status file whose trimmed text is a code from 100 to 599 makes every later path
        // answer with that code; anything else in the file is ignored.
        if (QFile status(server_->root() + QLatin1String("/_status")); status.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int code = status.readAll().trimmed().toInt(&ok);
            if (ok && code >= 100 && code <= 599)
                return fail(code);
        }
        // The Location is the target as received, path and query, so the client is sent back to
        // the same URL each time.
        if (path == QLatin1String("/_/loop"))
            return begin(302, "text/html", 0, "Location: " + target_ + "\r\n");
        if (path == QLatin1String("/_/reply")) {
            // delayed_ lets the timer's second call to answer pass this branch. Delays above
            // 600000 ms, ten minutes, are cut to ten minutes.
            if (const qint64 delay = number("delay", 0); delay > 0 && !delayed_) {
                // The same answer, once the time has passed.
                delayed_ = true;
                QTimer::singleShot(int(std::min<qint64>(delay, 600000)), this, [this] { answer(); });
                return;
            }
            const int status = static_cast<int>(number("status", 200));
            QByteArray extra;
            if (query.hasQueryItem(QStringLiteral("location")))
                extra += "Location: " + text("location").toUtf8() + "\r\n";
            // An answer the client may not keep, as a site's answer to a form often is.
            if (text("store") == QLatin1String("0"))
                extra += "Cache-Control: no-store\r\n";
            QByteArray type = text("type").toUtf8();
            if (type.isEmpty())
                type = "text/html";
            // A file that is missing or outside the root turns the answer into 404, whatever
            // status was asked for.
            if (query.hasQueryItem(QStringLiteral("file"))) {
                if (!openFile(text("file")))
                    return fail(404);
                return begin(status, type, file_->size(), extra);
            }
            // Without a file, the body names the status; status=201 gives
            // <html><body>201</body></html> and a newline.
            text_ = "<html><body>" + QByteArray::number(status) + "</body></html>\n";
            return begin(status, type, text_.size(), extra);
        }
        if (path == QLatin1String("/_/cut")) {
            // cutAfter_ caps what begin lets out, so length=1000&send=300 announces 1000 bytes,
            // sends 300 and then finishes. Without send, none of the body is sent.
            source_ = Source::Generated;
            cutAfter_ = number("send", 0);
            hold_ = number("hold", 0) != 0;
            return begin(200, "application/octet-stream", number("length", 0), {});
        }
        if (path == QLatin1String("/_/gate")) {
            // gateAt_ of zero or more makes send hold the body back after that many bytes until a
            // file named by gate appears in the root; send polls for it every 10 ms.
            gateAt_ = number("send", 0);
            gate_ = text("gate");
            if (query.hasQueryItem(QStringLiteral("file"))) {
                if (!openFile(text("file")))
                    return fail(404);
                return begin(200, contentTypeFor(text("file")), file_->size(), {});
            }
            source_ = Source::Generated;
            return begin(200, "application/octet-stream", number("length", 0), {});
        }
        if (path == QLatin1String("/_/chunked")) {
            source_ = Source::Generated;
            // This must be set before begin, which picks Transfer-Encoding over Content-Length
            // from it.
            chunked_ = true;
            return begin(200, "application/octet-stream", number("bytes", 0), {});
        }
        if (path == QLatin1String("/_/generate")) {
            source_ = Source::Generated;
            return begin(200, "application/octet-stream", number("bytes", 0), {});
        }
        // Only plain files get this method check; the built-in paths answer any method.
        if (method_ != "GET" && method_ != "HEAD" && method_ != "POST")
            return fail(405);
        if (!openFile(path))
            return fail(404);
        begin(200, contentTypeFor(path), file_->size(), {});
    }

    // Opens a file below the root; nothing outside it is ever served.
    bool openFile(const QString& relative)
    {
        // Both paths are canonical, so symbolic links and .. parts are resolved before the prefix
        // test. The trailing slash keeps a sibling folder such as root2 from passing. A path that
        // does not exist canonicalizes to empty and fails.
        const QString root = QDir(server_->root()).canonicalPath();
        const QString full = QFileInfo(root + QLatin1Char('/') + relative).canonicalFilePath();
        if (root.isEmpty() || full.isEmpty() || !full.startsWith(root + QLatin1Char('/')) || !QFileInfo(full).isFile())
            return false;
        file_ = std::make_unique<QFile>(full);
        if (!file_->open(QIODevice::ReadOnly))
            return false;
        source_ = Source::File;
        return true;
    }

    // The header always announces the full length. Only length_, what send will let out, is
    // reduced for HEAD or a cut answer.
    void begin(int status, const QByteArray& type, qint64 length, const QByteArray& extraHeaders)
    {
        length_ = length;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\n";
        head += "Content-Type: " + type + "\r\n";
        if (chunked_)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        head += extraHeaders;
        head += "Connection: close\r\n\r\n";
        socket_->write(head);
        if (method_ == "HEAD")
            length_ = 0;
        if (cutAfter_ >= 0)
            length_ = std::min(length_, cutAfter_);
        send();
    }

    // Returns up to count body bytes starting at sent_. Text slices by offset, while File reads
    // onward from the file's position, which moves in step with sent_.
    QByteArray next(qint64 count)
    {
        switch (source_) {
        case Source::Text: return text_.mid(sent_, count);
        case Source::File: return file_->read(count);
        case Source::Generated: {
            // The generated bytes repeat every 251; one long run of them
            // holds every slice.
            static const QByteArray run = [] {
                // Slice plus 251 bytes is enough, since the start offset is below 251 and a slice
                // is at most Slice long. Example: at sent_ 1000 the slice starts at offset 247,
                // because 1000 % 251 is 247, and that byte equals GeneratedByte(1000).
                QByteArray bytes(Slice + 251, Qt::Uninitialized);
                for (qint64 i = 0; i < bytes.size(); ++i)
                    bytes[i] = GeneratedByte(i);
                return bytes;
            }();
            return run.mid(sent_ % 251, count);
        }
        }
        return {};
    }

    // The rest of a gated answer waits while its gate, a file of that name
    // in the root, is not there.
    bool gateShut() const
    {
        // A gate name that is empty or holds a slash never opens, so the gated rest is never sent.
        return gateAt_ >= 0
            && (gate_.isEmpty() || gate_.contains(QLatin1Char('/'))
                || !QFileInfo::exists(server_->root() + QLatin1Char('/') + gate_));
    }

    // Called from begin, on each bytesWritten and from its own timer. It fills the socket up to
    // QueueLimit and up to until, which is the gate or the end. If bytes are still queued, it
    // waits for the next bytesWritten; if the gate holds with nothing queued, it polls again in 10
    // ms; otherwise the answer is finished. A finished chunked body gets its zero-length last
    // chunk.
    void send()
    {
        if (finished_ || !answered_)
            return;
        const qint64 until = gateShut() ? std::min(gateAt_, length_) : length_;
        while (sent_ < until && socket_->bytesToWrite() < QueueLimit) {
            const QByteArray bytes = next(std::min(Slice, until - sent_));
            if (bytes.isEmpty())
                break; // a file that shrank: stop short
            if (chunked_)
                socket_->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
            else
                socket_->write(bytes);
            sent_ += bytes.size();
        }
        if (sent_ < length_ && socket_->bytesToWrite() > 0)
            return; // more once the socket has drained
        if (sent_ < length_ && sent_ >= until) {
            QTimer::singleShot(10, this, [this] { send(); });
            return;
        }
        finished_ = true;
        if (chunked_ && method_ != "HEAD")
            socket_->write("0\r\n\r\n");
        // With hold, the connection stays open and silent after the body until the client closes
        // it.
        if (!hold_)
            socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    SiteServer* server_;
    QByteArray in_;
    // Offset in in_ of the blank line that ends the head, or -1 until it is seen.
    qsizetype headEnd_ = -1;
    qint64 bodyLength_ = 0;
    QByteArray method_;
    QByteArray target_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    bool answered_ = false;
    bool delayed_ = false;
    bool finished_ = false;
    // Text is the default, used by fail and by /_/reply without a file.
    Source source_ = Source::Text;
    QByteArray text_;
    std::unique_ptr<QFile> file_;
    qint64 length_ = 0;
    // Body bytes handed to the socket so far, and also the offset next reads from.
    qint64 sent_ = 0;
    // -1 means no cut; /_/cut sets it to the number of bytes it lets out.
    qint64 cutAfter_ = -1;
    bool hold_ = false;
    qint64 gateAt_ = -1; // a gated answer: sent up to here, the rest once its gate is there
    QString gate_;
    bool chunked_ = false;
};

} // namespace

// Percent-escapes control bytes, bytes above 0x7E and the percent sign itself, so each log entry
// stays on one line and can be decoded back. A tab becomes %09 and % becomes %25.
QByteArray LogEscape(const QByteArray& bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E || c == '%') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

SiteServer::SiteServer(const QString& root, const QString& logPath, QObject* parent)
    : QObject(parent)
    , root_(root)
    , log_(logPath)
{
    // Without a log path the file stays closed and log writes nothing; a failure to open is
    // ignored in the same way.
    if (!logPath.isEmpty())
        (void)log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    connect(&server_, &QTcpServer::newConnection, this, &SiteServer::accept);
}

bool SiteServer::listen(quint16 port)
{
    // Up to 1000 connections may wait to be taken by accept, and listening is on the loopback
    // address only.
    server_.setMaxPendingConnections(1000);
    return server_.listen(QHostAddress::LocalHost, port);
}

void SiteServer::accept()
{
    // Takes every pending socket at once, since one newConnection signal can stand for several.
    // Each Connection is owned by the server and deletes itself on disconnect.
    while (QTcpSocket* socket = server_.nextPendingConnection())
        new Connection(socket, this);
}

void SiteServer::log(const QByteArray& method, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
                     const QByteArray& body)
{
    if (!log_.isOpen())
        return;
    QByteArray line = LogEscape(method) + ' ' + LogEscape(target);
    for (const auto& [name, value] : headers)
        line += '\t' + LogEscape(name) + ": " + LogEscape(value);
    line += "\tbody=" + LogEscape(body);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    line += "\tat=" + QByteArray::number(qint64(std::chrono::duration_cast<std::chrono::milliseconds>(now).count())) + '\n';
    log_.write(line);
}

} // namespace mipo::site
