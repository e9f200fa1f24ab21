#include "support/SiteFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Turns the percent-encoded fields of a log line back into raw bytes.
QByteArray unescape(const QByteArray& text)
{
    return QByteArray::fromPercentEncoding(text);
}

// Encodes every reserved character, so a location or file name holding '&' or '=' stays inside one
// query item.
QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

SiteFixture::SiteFixture()
{
    // Both the old value and whether it was set at all are kept, so the destructor can tell an
    // empty value from an unset one. Port 0 lets the server pick a free port, and the variable
    // changes only when a port came back.
    previousRoot_ = qgetenv("MIPO_SITE_ROOT");
    hadRoot_ = qEnvironmentVariableIsSet("MIPO_SITE_ROOT");
    if (start(0))
        qputenv("MIPO_SITE_ROOT", root().toUtf8());
}

SiteFixture::~SiteFixture()
{
    // The environment is restored before the server stops, so nothing reads MIPO_SITE_ROOT while
    // it points at a dead server.
    if (hadRoot_)
        qputenv("MIPO_SITE_ROOT", previousRoot_);
    else
        qunsetenv("MIPO_SITE_ROOT");
    stop();
}

bool SiteFixture::start(quint16 port)
{
    // Standard error goes straight to the test's output, and standard output stays readable for
    // the port line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(MIPO_SITE_STANDIN),
                   {QStringLiteral("--root"), dir_.path(), QStringLiteral("--log"),
                    logDir_.filePath(QStringLiteral("requests.log")), QStringLiteral("--port"), QString::number(port)});
    if (!process_.waitForStarted(5000))
        return false;
    // Reads until a whole first line has come, waiting up to 10 s for each piece. With no newline
    // at all, indexOf gives -1 and left keeps everything, so the "port " check below decides.
    QByteArray out;
    while (!out.contains('\n') && process_.waitForReadyRead(10000))
        out += process_.readAllStandardOutput();
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("port "))
        return false;
    // For "port 41234", mid(5) gives "41234". Text that does not parse yields 0, which start
    // reports as failure.
    port_ = static_cast<quint16>(line.mid(5).toUInt());
    return port_ != 0;
}

void SiteFixture::stop()
{
    // Stopping a server that never started, or stopping twice, does nothing.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool SiteFixture::restart()
{
    // The old port is read before stop, and the server is asked to reuse it so addresses already
    // handed out stay valid. Restart fails if there never was a port or if the server came back on
    // another one.
    const quint16 port = port_;
    stop();
    if (port == 0 || !start(port))
        return false;
    return port_ == port;
}

QString SiteFixture::root() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString SiteFixture::url(const QString& pathAndQuery) const
{
    return root() + pathAndQuery;
}

void SiteFixture::writeFile(const QString& path, const QByteArray& bytes) const
{
    // A leading slash is dropped so the path stays under the directory, and missing parent
    // directories are made first. If the open fails, nothing is written and nothing is reported.
    const QString full = dir_.filePath(path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void SiteFixture::writeServiceReply(mipo::web::Service service, const QString& plainText, mipo::site::Envelope envelope) const
{
    writeFile(mipo::web::serviceInfo(service).path, mipo::site::ServicePage(service, plainText, envelope));
}

QString SiteFixture::reply(int status, const std::optional<QString>& location, const QString& contentType,
                           const QString& file) const
{
    // For example, reply(302, "/b", "", "") gives ".../_/reply?status=302&location=%2Fb". An empty
    // location string still adds "&location=", while nullopt leaves it out.
    QString address = url(QStringLiteral("/_/reply?status=%1").arg(status));
    if (location)
        address += QStringLiteral("&location=") + queryValue(*location);
    if (!contentType.isEmpty())
        address += QStringLiteral("&type=") + queryValue(contentType);
    if (!file.isEmpty())
        address += QStringLiteral("&file=") + queryValue(file);
    return address;
}

QString SiteFixture::stall() const
{
    return url(QStringLiteral("/_/stall"));
}

QString SiteFixture::stallingRoot(int ms) const
{
    return url(QStringLiteral("/_/stall/%1").arg(ms));
}

QString SiteFixture::closingRoot() const
{
    return url(QStringLiteral("/_/close"));
}

QString SiteFixture::loop() const
{
    return url(QStringLiteral("/_/loop"));
}

QString SiteFixture::cut(qint64 announced, qint64 sent, bool hold) const
{
    // For example, cut(1000, 400, true) gives ".../_/cut?length=1000&send=400&hold=1".
    return url(
        QStringLiteral("/_/cut?length=%1&send=%2%3").arg(announced).arg(sent).arg(hold ? QStringLiteral("&hold=1") : QString()));
}

QString SiteFixture::gated(qint64 announced, qint64 sent, const QString& gate) const
{
    return url(QStringLiteral("/_/gate?length=%1&send=%2&gate=%3").arg(announced).arg(sent).arg(gate));
}

QString SiteFixture::gatedFile(const QString& path, qint64 sent, const QString& gate) const
{
    // The first arg fills %1 with sent, and the two-string arg fills %2 with gate and %3 with
    // path. The path goes in without percent-encoding.
    return url(QStringLiteral("/_/gate?send=%1&gate=%2&file=%3").arg(sent).arg(gate, path));
}

void SiteFixture::openGate(const QString& gate) const
{
    // Opening a gate writes an empty file under the gate's name in the served directory.
    writeFile(QLatin1Char('/') + gate, {});
}

QString SiteFixture::chunked(qint64 bytes) const
{
    return url(QStringLiteral("/_/chunked?bytes=%1").arg(bytes));
}

QString SiteFixture::generated(qint64 bytes) const
{
    return url(QStringLiteral("/_/generate?bytes=%1").arg(bytes));
}

QByteArray SiteFixture::generatedBytes(qint64 offset, qint64 count)
{
    // Each byte comes from its absolute offset, so any range can be built alone and compared with
    // a slice of a download.
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = mipo::site::GeneratedByte(offset + i);
    return bytes;
}

std::optional<QByteArray> SiteFixture::Request::header(const QByteArray& name) const
{
    // Header names match case-insensitively, and the first match wins.
    for (const auto& [n, value] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QList<SiteFixture::Request> SiteFixture::requests() const
{
    QList<Request> result;
    QFile log(logDir_.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return result;
    // Each line holds "METHOD target", then tab-separated "Name: value" headers, an optional
    // "body=" field and an optional final "at=" time. A missing log gives an empty list.
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        Request request;
        const QByteArray& first = fields.first();
        const qsizetype space = first.indexOf(' ');
        request.method = unescape(first.left(space));
        request.target = unescape(first.mid(space + 1));
        qsizetype count = fields.size();
        // The time is taken off first, so that the body, when present, is the last field left.
        if (count > 1 && fields.last().startsWith("at=")) {
            request.at = fields.last().mid(3).toLongLong();
            --count;
        }
        for (qsizetype i = 1; i < count; ++i) {
            const QByteArray& field = fields[i];
            // "body=" counts only as the last remaining field; anywhere earlier it is parsed as a
            // header.
            if (i == count - 1 && field.startsWith("body=")) {
                request.body = unescape(field.mid(5));
                continue;
            }
            const qsizetype colon = field.indexOf(": ");
            request.headers.append({unescape(field.left(colon)), unescape(field.mid(colon + 2))});
        }
        result.append(request);
    }
    return result;
}

QStringList SiteFixture::queried(const QString& path, const QString& field) const
{
    QStringList values;
    for (const Request& r : requests()) {
        // Each request on that exact path adds one value, which is an empty string when the field
        // is absent.
        const QUrl url(QString::fromLatin1(r.target));
        if (url.path() == path)
            values << QUrlQuery(url).queryItemValue(field, QUrl::FullyDecoded);
    }
    return values;
}

int SiteFixture::requestCount(const QByteArray& method, const QString& address) const
{
    return int(requestTimes(method, address).size());
}

QList<qint64> SiteFixture::requestTimes(const QByteArray& method, const QString& address) const
{
    const QByteArray target = QUrl(address).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    QList<qint64> times;
    for (const Request& r : requests()) {
        if (r.method == method && r.target == target)
            times << r.at;
    }
    return times;
}

void SiteFixture::closeEveryRequest(bool on) const
{
    switchSite(QStringLiteral("_closing"), on ? std::optional<QByteArray>(QByteArray()) : std::nullopt);
}

void SiteFixture::stallEveryRequest(bool on) const
{
    switchSite(QStringLiteral("_stalling"), on ? std::optional<QByteArray>(QByteArray()) : std::nullopt);
}

void SiteFixture::answerEveryRequestWith(int status) const
{
    // The switch file holds the status number; status 0 removes it and turns the switch off.
    switchSite(QStringLiteral("_status"), status != 0 ? std::optional(QByteArray::number(status)) : std::nullopt);
}

void SiteFixture::switchSite(const QString& name, const std::optional<QByteArray>& content) const
{
    if (content)
        writeFile(QLatin1Char('/') + name, *content);
    else
        QFile::remove(dir_.filePath(name));
}

void SiteFixture::clearRequests() const
{
    // The server appends, so emptying the file under it is safe.
    QFile log(logDir_.filePath(QStringLiteral("requests.log")));
    (void)log.open(QIODevice::WriteOnly | QIODevice::Truncate);
}
