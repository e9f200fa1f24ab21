// The clipboard watch on a real X server: another program (xclip) puts text
// or a picture on the clipboard while the download tools page watches, and
// while it does not. The program starts its own Xvfb before the application
// exists, so the application talks to that server.
#include "app/window/WindowFixture.h"

#include "app/download/DownloadToolsPage.h"
#include "support/PrivateXMain.h"
#include "support/WaitUntil.h"
#include "support/RuntimeDir.h"
#include "support/SiteTest.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace mipo;

namespace {

class ClipboardOnX11 : public SiteSuite<WindowFixture> {
protected:
    void SetUp() override
    {
        SiteSuite::SetUp();
        if (HasFatalFailure())
            return;
        site().writeServiceReply(
            web::Service::ParseRules,
            QStringLiteral("%1|*|<body>(.*)</body>|*|href=\"([^\"]*)\"|*|skip|*|<h1>([^<]*)</h1>|*||*||*||*||*||*||*||*||*||*|")
                .arg(site().url(QStringLiteral("/search?kw=[kw]"))));
        site().writeFile(QStringLiteral("/search"), "<body><h1>t</h1><a href=\"http://v.test/1.flv\"></body>");
        start();
        window->show();
    }

    // Puts data on the clipboard from another program, as a user copying in a browser does.
    static void copy(const QByteArray& data, const QString& type = {})
    {
        QStringList args{QStringLiteral("-selection"), QStringLiteral("clipboard")};
        if (!type.isEmpty())
            args << QStringLiteral("-t") << type;
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), args);
        ASSERT_TRUE(xclip.waitForStarted(5000)) << "xclip is missing (scripts/setup installs it)";
        xclip.write(data);
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(5000));
    }
    // Puts data on the clipboard and lets the program act on the change: its
    // notice reaches the test after the program's own handler (connected
    // before, when the box was ticked), and a zero-time timer started then
    // runs after the one that handler starts to take the text.
    static void copyAndLetTheProgramAct(const QByteArray& data, const QString& type = {})
    {
        QTimer after;
        after.setSingleShot(true);
        after.setInterval(0);
        bool acted = false;
        QObject::connect(&after, &QTimer::timeout, [&acted] { acted = true; });
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &after, [&after] { after.start(); });
        copy(data, type);
        EXPECT_TRUE(waitUntil([&] { return acted; }, 10000)) << "the change never reached the program";
    }
    QComboBox* box() const { return part<QComboBox>(*window, "txtPlayUrl"); }
    QCheckBox* chkJS() const { return part<QCheckBox>(*window, "chkJS"); }
    QStringList searches() const { return site().queried(QStringLiteral("/search"), QStringLiteral("kw")); }

};

} // namespace

TEST_F(ClipboardOnX11, TickedTheBoxTakesTextCopiedLaterAndParsesIt)
{
    copyAndLetTheProgramAct("http://v.test/before.htm");
    chkJS()->setChecked(true);

    copy("http://v.test/copied.htm");
    EXPECT_TRUE(waitUntil([&] { return box()->currentText() == QLatin1String("http://v.test/copied.htm"); }, 5000));
    // Text there before the tick is not taken: it would have been parsed before the copied one.
    EXPECT_TRUE(waitUntil([&] { return searches() == QStringList{QStringLiteral("http://v.test/copied.htm")}; }, 5000))
        << searches().join(' ').toStdString();
    EXPECT_EQ(box()->findText(QStringLiteral("http://v.test/before.htm")), -1);
    EXPECT_EQ(boxes->texts(), QStringList()) << "the parse succeeded";
}

TEST_F(ClipboardOnX11, APictureOrAnUntickedWatchChangesNothing)
{
    chkJS()->setChecked(true);
    copy("http://v.test/first.html");
    ASSERT_TRUE(waitUntil([&] { return box()->currentText() == QLatin1String("http://v.test/first.html"); }, 5000));

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    copyAndLetTheProgramAct(png, QStringLiteral("image/png"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/first.html"));

    chkJS()->setChecked(false);
    copyAndLetTheProgramAct("http://v.test/later.htm");
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/first.html"));
    // Nor is either parsed afterwards: the next address copied while the box
    // is ticked is the next one parsed.
    chkJS()->setChecked(true);
    copy("http://v.test/next.htm");
    EXPECT_TRUE(waitUntil([&] { return searches().size() >= 2; }, 5000));
    EXPECT_EQ(searches(), (QStringList{QStringLiteral("http://v.test/first.html"), QStringLiteral("http://v.test/next.htm")}));
}

int main(int argc, char** argv)
{
    return runTestsOnPrivateX(argc, argv);
}
