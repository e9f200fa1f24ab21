// The download tools page in the main window against the stand-in web
// server: the parser applied to the boxes, the address box's auto-start,
// list and Enter, the clipboard watch (the offscreen clipboard), the option
// boxes and the two result lists.
#include "app/window/WindowFixture.h"

#include "app/download/DownloadToolsPage.h"
#include "platform/AnsiCodec.h"
#include "platform/gui/WindowProc.h"
#include "support/SiteFixture.h"
#include "web/PageParser.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace mipo;
namespace text = web::parser_text;

namespace {

class DownloadPage : public WindowFixture {
protected:
    static void SetUpTestSuite() { site_ = std::make_unique<SiteFixture>(); }
    static void TearDownTestSuite() { site_.reset(); }
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(site_->running());
        site().clearRequests();
        // The generic rule alone: the site's "/search" page, addresses in
        // href, the title in <h1>.
        setRules({QStringLiteral(
                      "%1|*|<body>([\\s\\S]*)</body>|*|href=\"([^\"]*)\"|*|skip|*|<h1>([^<]*)</h1>|*||*||*||*||*||*||*||*||*||*|")
                      .arg(site().url(QStringLiteral("/search?kw=[kw]")))});
        servePage(QStringLiteral("/search"), {site().url(QStringLiteral("/1.flv")), site().url(QStringLiteral("/2.flv"))});
        make();
    }
    static SiteFixture& site() { return *site_; }

    void setRules(const QStringList& records) const
    {
        site().writeServiceReply(web::Service::ParseRules, records.join(QStringLiteral("|#|")));
    }
    void servePage(const QString& path, const QStringList& addresses, const QString& title = QStringLiteral("片名")) const
    {
        QString html = QStringLiteral("<body><h1>%1</h1>").arg(title);
        for (const QString& a : addresses)
            html += QStringLiteral("<a href=\"%1\">").arg(a);
        site().writeFile(path, platform::AnsiCodec::toAnsi(html + QStringLiteral("</body>")));
    }

    app::DownloadToolsPage& page() const { return window->downloadTools(); }
    QComboBox* box() const { return part<QComboBox>(*window, "txtPlayUrl"); }
    QListWidget* list(const char* name) const { return part<QListWidget>(*window, name); }
    QCheckBox* check(const char* name) const { return part<QCheckBox>(*window, name); }
    QString chosen() const { return part<QPlainTextEdit>(*window, "txtFlvUrlTD")->toPlainText(); }
    QString name() const { return part<QLineEdit>(*window, "txtFlvName")->text(); }
    static QStringList entries(const QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The page addresses the parses asked for, in order ([kw] of each search).
    QStringList searches() const
    {
        QStringList out;
        for (const SiteFixture::Request& r : site().requests()) {
            const QUrl url(QString::fromLatin1(r.target));
            if (url.path() == QLatin1String("/search"))
                out << QUrlQuery(url).queryItemValue(QStringLiteral("kw"), QUrl::FullyDecoded);
        }
        return out;
    }
    int parses() const
    {
        int n = 0;
        for (const SiteFixture::Request& r : site().requests())
            n += r.target == "/zodirezo/getQor.html";
        return n;
    }
    void focusBox() const
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box(), &in);
    }

private:
    static inline std::unique_ptr<SiteFixture> site_;
};

} // namespace

TEST_F(DownloadPage, ParseFillsTheResultBoxesAndARefusalOrFailureEmptiesThem)
{
    // What the page shows while the parse lets events run.
    QList<QPair<QString, bool>> during;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { during << qMakePair(part<QLabel>(*window, "lblRead")->text(), box()->isEnabled()); });
    watch.start();
    check("chkAll")->setChecked(false);
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    watch.stop();
    EXPECT_TRUE(during.contains(qMakePair(text::Busy, false)));
    EXPECT_EQ(entries(list("txtFlvUrl")),
              (QStringList{site().url(QStringLiteral("/1.flv")), site().url(QStringLiteral("/2.flv"))}));
    EXPECT_EQ(entries(list("txtFlvUrlT")), entries(list("txtFlvUrl")));
    EXPECT_EQ(list("txtFlvUrl")->currentRow(), 0);
    EXPECT_EQ(list("txtFlvUrlT")->currentRow(), 0);
    EXPECT_EQ(chosen(), site().url(QStringLiteral("/1.flv")));
    EXPECT_EQ(name(), QStringLiteral("片名"));
    EXPECT_TRUE(check("chkAll")->isChecked()) << "two segments tick download-all";
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_TRUE(part<QLabel>(*window, "lblRead")->text().isEmpty());
    EXPECT_TRUE(boxes->texts().isEmpty());

    // A refused multi-file game and a failed parse leave no stale result.
    const QString multiFile = QStringLiteral("127.0.0.1|*||*||*|(http://[^\"]*)|*|1|*||*|(x)");
    for (const QStringList& rules : {QStringList{multiFile, QStringLiteral("x")}, QStringList{QStringLiteral("x")}}) {
        setRules(rules);
        servePage(QStringLiteral("/search"), {});
        site().writeFile(QStringLiteral("/b.htm"), "<a href=\"http://cdn/x.swf\">");
        boxes->clear();
        page().setPlayUrl(rules.size() == 2 ? site().url(QStringLiteral("/b.htm")) : QStringLiteral("http://v.test/c.htm"));
        EXPECT_EQ(boxes->texts(), QStringList{rules.size() == 2 ? text::MultiFile : text::Failed});
        EXPECT_EQ(list("txtFlvUrl")->count() + list("txtFlvUrlT")->count(), 0);
        EXPECT_TRUE(chosen().isEmpty());
        EXPECT_TRUE(name().isEmpty());
        EXPECT_TRUE(box()->isEnabled());
    }
}

TEST_F(DownloadPage, TypingGoesOnInTheAddressBoxAfterAParse)
{
    window->imgTools_Click(3);
    window->show();
    QApplication::setActiveWindow(window.get());
    box()->setFocus();
    ASSERT_TRUE(box()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("http://v.test/a.htm"));
    EXPECT_EQ(list("txtFlvUrlT")->count(), 2) << "parsed";
    EXPECT_TRUE(box()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("l"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/a.html"));
    EXPECT_EQ(part<QLineEdit>(*window, "txtPsd")->text(), QStringLiteral("默认值"));
}

TEST_F(DownloadPage, AddressBoxStartsTheParserOnPlainHttpPagesAndEnterAlways)
{
    const struct {
        const char* typed;
        int parsesTyped; // while typing letter by letter
        int parsesWithEnter;
    } cases[] = {
        {"http://v.test/a.html", 2, 3}, // at ".htm", again at ".html"
        {"  HTTP://V.TEST/A.HTM", 1, 2},  {"https://v.test/a.htm", 0, 1},
        {"http://v.test/play.asp", 0, 1}, {"http://v.test/dir/", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box()->clearEditText();
        site().clearRequests();
        QTest::keyClicks(box(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box()->currentText(), QString::fromLatin1(c.typed));
        EXPECT_EQ(parses(), c.parsesTyped);
        QTest::keyClick(box(), Qt::Key_Return);
        EXPECT_EQ(parses(), c.parsesWithEnter);
        EXPECT_EQ(box()->count(), 0) << "typed text never joins the list";
    }
}

TEST_F(DownloadPage, PlayListFillsOnceOnFocusWhileOnlineKeepsTheTextAndAChosenEntryLeavesItsAddress)
{
    site().writeServiceReply(
        web::Service::PlayList,
        QStringLiteral("标题一|*|http://v.test/1.asp|#|标题二|*|http://v.test/2.htm|#|三|*|http://v.test/3.asp"));
    // Offline: nothing is fetched.
    focusBox();
    EXPECT_EQ(box()->count(), 0);
    EXPECT_TRUE(site().requests().isEmpty());

    window->settings().setNetOnline(true);
    page().setPlayUrl(QStringLiteral("粘贴的网址"));
    focusBox();
    focusBox();
    EXPECT_EQ(box()->currentText(), QStringLiteral("粘贴的网址"));
    QStringList shown;
    for (int i = 0; i < box()->count(); ++i)
        shown << box()->itemText(i);
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("标题一]：http://v.test/1.asp"), QStringLiteral("[标题二]：http://v.test/2.htm"),
                           QStringLiteral("[三]：http://v.test/3.asp")}));
    ASSERT_EQ(site().requests().size(), 1);
    EXPECT_EQ(site().requests()[0].target, "/zodirezo/getQorList.html");

    // Choosing from the list (the arrow keys choose as the drop-down does).
    site().clearRequests();
    box()->setCurrentIndex(-1);
    QTest::keyClick(box(), Qt::Key_Down);
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/1.asp"));
    EXPECT_EQ(parses(), 0);
    QTest::keyClick(box(), Qt::Key_Down);
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/2.htm"));
    EXPECT_EQ(searches(), QStringList{QStringLiteral("http://v.test/2.htm")}) << "one parse, of the address alone";
}

TEST_F(DownloadPage, ParseAskedForDuringAParseRunsAfterItOnTheNewestText)
{
    int ticks = 0;
    QTimer nested;
    nested.setInterval(0);
    QObject::connect(&nested, &QTimer::timeout, [&] {
        // The second pass of events is the one after the rule list: the
        // first parse has its address by then.
        if (++ticks == 2) {
            page().setPlayUrl(QStringLiteral("http://v.test/b.htm"));
            page().setPlayUrl(QStringLiteral("http://v.test/c.htm"));
            QTest::keyClick(box(), Qt::Key_Return);
            EXPECT_TRUE(page().parsing());
        }
    });
    nested.start();
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    nested.stop();
    EXPECT_FALSE(page().parsing());
    EXPECT_EQ(searches(), (QStringList{QStringLiteral("http://v.test/a.htm"), QStringLiteral("http://v.test/c.htm")}));
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_EQ(list("txtFlvUrlT")->count(), 2);
}

TEST_F(DownloadPage, ClipboardWatchTakesLaterTextOnlyAndOnlyWhileTicked)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("http://v.test/before.htm"));
    QCoreApplication::processEvents();
    check("chkJS")->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box()->currentText().isEmpty()) << "what lay on the clipboard before the tick";

    // The notification itself changes nothing: the text follows once it has been handled.
    clipboard->blockSignals(true);
    clipboard->setText(QStringLiteral("http://v.test/copied.htm"));
    clipboard->blockSignals(false);
    platform::WindowProc::of(window.get()).send(platform::wm::DrawClipboard);
    EXPECT_TRUE(box()->currentText().isEmpty());
    EXPECT_EQ(parses(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/copied.htm"));
    EXPECT_EQ(searches(), QStringList{QStringLiteral("http://v.test/copied.htm")});

    // A picture is no text.
    auto picture = std::make_unique<QMimeData>();
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    clipboard->setMimeData(picture.release());
    QCoreApplication::processEvents();
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/copied.htm"));

    check("chkJS")->setChecked(false);
    clipboard->setText(QStringLiteral("http://v.test/after.htm"));
    QCoreApplication::processEvents();
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/copied.htm"));
    EXPECT_EQ(parses(), 1);
}

TEST_F(DownloadPage, SaveAndDirectDownloadTickDownloadAll)
{
    for (const char* name : {"chkMLSave", "chkZJXZ"}) {
        SCOPED_TRACE(name);
        check("chkAll")->setChecked(false);
        check(name)->setChecked(true);
        EXPECT_TRUE(check("chkAll")->isChecked());
        check("chkAll")->setChecked(false);
        check(name)->setChecked(false);
        EXPECT_FALSE(check("chkAll")->isChecked());
    }
}

TEST_F(DownloadPage, ResultListsSelectTogetherAndTheTipShowsTheEntryUnderTheMouse)
{
    window->imgTools_Click(3);
    window->show();
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    QListWidget* t = list("txtFlvUrlT");
    QListWidget* raw = list("txtFlvUrl");
    ASSERT_EQ(t->count(), 2);
    t->setCurrentRow(1);
    EXPECT_EQ(raw->currentRow(), 1);
    EXPECT_EQ(chosen(), t->item(1)->text());
    raw->setCurrentRow(0);
    EXPECT_EQ(t->currentRow(), 0);
    EXPECT_EQ(chosen(), t->item(0)->text());

    // Lists of different lengths: the raw list names the chosen address itself.
    raw->addItem(QStringLiteral("http://v.test/extra.flv"));
    raw->setCurrentRow(2);
    EXPECT_EQ(chosen(), QStringLiteral("http://v.test/extra.flv"));
    t->setCurrentRow(1);
    EXPECT_EQ(chosen(), QStringLiteral("http://v.test/extra.flv"));

    const QRect first = t->visualItemRect(t->item(0));
    page().txtFlvUrlT_MouseMove(first.center());
    EXPECT_EQ(t->toolTip(), t->item(0)->text());
    page().txtFlvUrlT_MouseMove(QPoint(first.center().x(), t->viewport()->height() - 2));
    EXPECT_EQ(t->toolTip(), t->item(1)->text()) << "below the last entry";
    page().txtFlvUrlT_MouseMove(QPoint(-5, 3));
    EXPECT_EQ(t->toolTip(), t->item(1)->text());
}
