// The stand-in web server itself, spoken to over raw sockets, so that what
// the other tests rely on (bytes as stored, lengths, the built-in answers,
// the request log, concurrency, its end) holds.
#include "support/SiteTest.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One parsed reply: head is the raw header block up to the blank line, body is everything after
// it, and status stays 0 when no complete header block arrived.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool closed = false; // the server closed the connection
    // Returns the trimmed value of the first header whose name matches case-insensitively; an
    // absent header and an empty one both give an empty array.
    QByteArray header(const QByteArray& name) const
    {
        // Splitting on newline leaves the carriage return on each line; trimmed removes it
        // together with any spaces around name and value.
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            // colon > 0 skips the status line, which has no colon, and any line that starts with
            // one.
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Sends one raw request and reads until the server closes (or `waitMs` passes).
Answer exchange(quint16 port, const QByteArray& request, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    Answer answer;
    // A failed connect returns the Answer untouched: status 0, empty parts, closed false.
    if (!socket.waitForConnected(2000))
        return answer;
    socket.write(request);
    socket.waitForBytesWritten(2000);
    QByteArray all;
    QElapsedTimer clock;
    clock.start();
    // waitForReadyRead only gets the time that is left, so the whole read stays within waitMs.
    while (clock.elapsed() < waitMs) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            answer.closed = true;
            break;
        }
        // A wait that times out on a socket that is still connected only loops back to the clock
        // check; closed is set only once the socket has left the connected state.
        if (!socket.waitForReadyRead(static_cast<int>(waitMs - clock.elapsed()))
            && socket.state() != QAbstractSocket::ConnectedState) {
            answer.closed = true;
            break;
        }
        all += socket.readAll();
    }
    // Picks up any bytes that arrived together with the close.
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    answer.head = all.left(end);
    answer.body = all.mid(end + 4);
    // The code is the three characters after "HTTP/1.1 ", at offsets 9 to 11, so "HTTP/1.1 404 Not
    // Found" gives 404.
    answer.status = answer.head.mid(9, 3).toInt();
    return answer;
}

// Only a Host header is sent and no Connection: close, so exchange ends on the server's own close
// or when the wait runs out.
QByteArray get(const QByteArray& target, const QByteArray& method = "GET")
{
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Each chunk is a hex size line, CRLF, the data and CRLF, so the next size line starts at lineEnd
// + 2 + size + 2; a size line of 3e8 covers 1000 bytes. Decoding stops at the zero chunk or at a
// size line that does not parse.
QByteArray unchunk(const QByteArray& body)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype lineEnd = body.indexOf("\r\n", at);
        bool ok = false;
        const qsizetype size = body.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || size == 0)
            break;
        out += body.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return out;
}

class SiteStandin : public SiteTest { };

} // namespace

TEST_F(SiteStandin, FilesAndBuiltInBodiesArriveAsAnnounced)
{
    // Byte i is (i * 7) & 0xFF; 7 is odd, so every value from 0 to 255 appears, NUL included, and
    // any byte that is altered or dropped changes the comparison.
    QByteArray stored;
    for (int i = 0; i < 300000; ++i)
        stored += static_cast<char>((i * 7) & 0xFF);
    site().writeFile(QStringLiteral("sub/file.flv"), stored);
    const quint16 port = site().port();

    const Answer file = exchange(port, get("/sub/file.flv"));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.header("Content-Length"), QByteArray::number(stored.size()));
    EXPECT_TRUE(file.body == stored);

    // HEAD must announce the same length as GET while sending no body.
    const Answer head = exchange(port, get("/sub/file.flv", "HEAD"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), QByteArray::number(stored.size()));
    EXPECT_TRUE(head.body.isEmpty());

    // The built-in paths under /_/ make bodies without any file, and generatedBytes(0, n) gives
    // the matching expected bytes.
    const Answer generated = exchange(port, get("/_/generate?bytes=1000000"));
    EXPECT_EQ(generated.header("Content-Length"), "1000000");
    EXPECT_TRUE(generated.body == SiteFixture::generatedBytes(0, 1000000));

    const Answer chunked = exchange(port, get("/_/chunked?bytes=200000"));
    EXPECT_TRUE(chunked.header("Content-Length").isEmpty());
    EXPECT_EQ(chunked.header("Transfer-Encoding"), "chunked");
    EXPECT_TRUE(unchunk(chunked.body) == SiteFixture::generatedBytes(0, 200000));
    // The body must close with the last data chunk's CRLF, then the zero-size chunk and its blank
    // line.
    EXPECT_TRUE(chunked.body.endsWith("\r\n0\r\n\r\n"));

    // cut announces 5000 bytes, sends 1234 and closes, giving a short body with closed set.
    const Answer cut = exchange(port, get("/_/cut?length=5000&send=1234"));
    EXPECT_EQ(cut.header("Content-Length"), "5000");
    EXPECT_TRUE(cut.body == SiteFixture::generatedBytes(0, 1234));
    EXPECT_TRUE(cut.closed);

    // With hold=1 the connection stays open, so the 300 ms wait ends holding 10 bytes while closed
    // is still false.
    const Answer held = exchange(port, get("/_/cut?length=5000&send=10&hold=1"), 300);
    EXPECT_EQ(held.body.size(), 10);
    EXPECT_FALSE(held.closed);

    // The location value is percent-encoded in the query and must come back decoded in the
    // Location header.
    const Answer redirect = exchange(port, get("/_/reply?status=302&location=http%3A%2F%2Fa.example%2Fx%3Fy%3D1"));
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.header("Location"), "http://a.example/x?y=1");
}

// A gated answer sends its first part, holds the rest while another request
// is answered, and sends it once the gate is there.
TEST_F(SiteStandin, AGatedAnswerHoldsItsRestUntilTheGateOpens)
{
    QByteArray stored;
    for (int i = 0; i < 200000; ++i)
        stored += static_cast<char>((i * 7) & 0xFF);
    site().writeFile(QStringLiteral("p/page.htm"), stored);
    // gate sends the first send bytes and holds the rest until the named gate opens; length
    // generates the body, while file sends a stored file instead.
    const struct {
        const char* what;
        QByteArray target;
        QByteArray body;
    } cases[] = {
        {"generated", "/_/gate?length=300000&send=100000&gate=g1", SiteFixture::generatedBytes(0, 300000)},
        {"a file", "/_/gate?send=100000&gate=g2&file=p/page.htm", stored},
    };
    // Counts the cases so openGate names g1 and then g2, matching the gate parameter of each row
    // in order.
    int gate = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, site().port());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(get(c.target));
        QByteArray all;
        // Bytes after the header block, or -1 while the headers are still incomplete.
        const auto bodySize = [&all] {
            const qsizetype end = all.indexOf("\r\n\r\n");
            return end < 0 ? qsizetype(-1) : all.size() - end - 4;
        };
        // Each read waits at most 20 ms, so the waitUntil loops poll instead of blocking.
        const auto read = [&] {
            socket.waitForReadyRead(20);
            all += socket.readAll();
        };
        ASSERT_TRUE(waitUntil([&] { return read(), bodySize() >= 100000; }, 10000));
        // A second request is answered while this one is held, and a read afterwards shows the
        // held body has not grown past 100000 bytes.
        EXPECT_EQ(exchange(site().port(), get("/_/generate?bytes=10")).body.size(), 10);
        read();
        EXPECT_EQ(bodySize(), 100000) << "held at the gate";
        EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);

        site().openGate(QStringLiteral("g%1").arg(++gate));
        // Once the gate opens, the rest arrives and the server closes, which ends this wait.
        EXPECT_TRUE(waitUntil([&] { return read(), socket.state() != QAbstractSocket::ConnectedState; }, 10000));
        all += socket.readAll();
        EXPECT_TRUE(all.contains("Content-Length: " + QByteArray::number(c.body.size())));
        EXPECT_TRUE(all.mid(all.indexOf("\r\n\r\n") + 4) == c.body);
    }
}

TEST_F(SiteStandin, NothingOutsideTheServedFolder)
{
    // The file lies outside the served folder, so the relative path from that folder to it begins
    // with .. steps.
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    const QByteArray relative = QDir(site().folder()).relativeFilePath(secret).toUtf8();
    const quint16 port = site().port();
    // Each target must give 404 and never the file's text: the plain relative path, the same path
    // with its dots percent-encoded, the file parameter of /_/reply, the bare root and a page that
    // does not exist.
    for (const QByteArray& target : {"/" + relative, "/" + QByteArray(relative).replace("..", "%2e%2e"),
                                     "/_/reply?file=" + relative, QByteArray("/"), QByteArray("/missing.html")}) {
        const Answer answer = exchange(port, get(target));
        EXPECT_EQ(answer.status, 404) << target.toStdString();
        EXPECT_FALSE(answer.body.contains("secret")) << target.toStdString();
    }
}

TEST_F(SiteStandin, LogsEachRequestOnOneLineWithItsBody)
{
    // The body holds two high bytes, a plus sign, a percent escape, a tab and CRLF, and X-Note
    // carries a tab, so the log has to hand back bytes that could otherwise break a one-line
    // entry.
    const QByteArray body = QByteArrayLiteral("user=\xD0\xA1+a&x=%41\tb\r\nc");
    const QByteArray request = "POST /user/login.asp?a=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: one\ttwo\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    exchange(site().port(), request);
    exchange(site().port(), get("/_/reply?status=404", "HEAD"));
    const auto requests = site().requests();
    // Exactly the two exchanges sent here are expected in the log, in the order they were sent.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/user/login.asp?a=1");
    // Header lookup on a logged request ignores letter case, so x-note finds X-Note.
    EXPECT_EQ(requests[0].header("x-note"), QByteArray("one\ttwo"));
    EXPECT_EQ(requests[0].header("Content-Length"), QByteArray::number(body.size()));
    EXPECT_TRUE(requests[0].body == body);
    EXPECT_EQ(requests[1].method, "HEAD");
    EXPECT_TRUE(requests[1].body.isEmpty());
}

TEST_F(SiteStandin, AnswersWhileOtherConnectionsStall)
{
    site().writeFile(QStringLiteral("a.html"), "hello");
    // Eight connections each ask for /_/stall and are kept open; the test later checks that none
    // of them has received a byte.
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 8; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, site().port());
        ASSERT_TRUE(socket->waitForConnected(2000));
        socket->write(get("/_/stall"));
        socket->waitForBytesWritten(2000);
        stalled.push_back(std::move(socket));
    }
    // A connection that never finishes its request does not block either.
    QTcpSocket half;
    half.connectToHost(QHostAddress::LocalHost, site().port());
    ASSERT_TRUE(half.waitForConnected(2000));
    // The request stops partway through a header name and is never completed.
    half.write("GET /a.html HTTP/1.1\r\nHo");
    half.waitForBytesWritten(2000);

    QElapsedTimer clock;
    clock.start();
    const Answer answer = exchange(site().port(), get("/a.html"));
    EXPECT_EQ(answer.body, "hello");
    // The answer must come within 2000 ms despite nine open, unfinished connections.
    EXPECT_LT(clock.elapsed(), 2000);
    for (const auto& socket : stalled)
        EXPECT_EQ(socket->bytesAvailable(), 0);
}

TEST(SiteStandinProcess, StopsOnSigtermAndWithItsParent)
{
    QTemporaryDir root;
    QProcess direct;
    // On startup the server prints a line beginning with "port "; terminate sends SIGTERM, and the
    // server must exit within 3 s.
    direct.start(QStringLiteral(MIPO_SITE_STANDIN_PATH), {QStringLiteral("--root"), root.path()});
    ASSERT_TRUE(direct.waitForReadyRead(5000));
    EXPECT_TRUE(direct.readLine().startsWith("port "));
    direct.terminate();
    EXPECT_TRUE(direct.waitForFinished(3000));

    // Started by a shell that exits: the server goes with it.
    QProcess shell;
    // $0 and $1 receive the server path and the root; the shell starts the server in the
    // background, prints its pid, sleeps 0.3 s and exits.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" --root \"$1\" >/dev/null & echo $!; sleep 0.3"),
                 QStringLiteral(MIPO_SITE_STANDIN_PATH), root.path()});
    ASSERT_TRUE(shell.waitForFinished(5000));
    const pid_t pid = shell.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(pid, 0);
    // The state letter in /proc/<pid>/stat follows the ") " that ends the command name, and the
    // last ')' is searched for because the name may itself contain one; a zombie state Z or a
    // missing entry counts as gone.
    const auto alive = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && text.mid(close + 2, 1) != "Z";
    };
    EXPECT_TRUE(waitUntil([&] { return !alive(); }, 3000));
    // Kills the server if it outlived the shell, so a failing run leaves no process behind.
    if (alive())
        ::kill(pid, SIGKILL);
}
