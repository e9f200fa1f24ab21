// The download tools page in the main window against the stand-in web
// server: the parser applied to the boxes, the address box's auto-start,
// list and Enter, the clipboard watch (the offscreen clipboard), the option
// boxes and the two result lists.
#include "app/window/WindowFixture.h"

#include "app/download/DownloadToolsPage.h"
#include "app/download/frmDnLoad.h"
#include "app/join/frmJoinFlv.h"
#include "platform/AnsiCodec.h"
#include "platform/gui/WindowProc.h"
#include "support/ScriptedFileDialogs.h"
#include "support/SiteTest.h"
#include "support/WaitUntil.h"
#include "web/PageParser.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace mipo;
namespace text = web::parser_text;

namespace {

class DownloadPage : public SiteSuite<WindowFixture> {
protected:
    void SetUp() override
    {
        SiteSuite::SetUp();
        if (HasFatalFailure())
            return;
        // The generic rule alone: the site's "/search" page, addresses in
        // href, the title in <h1>.
        setRules({QStringLiteral(
                      "%1|*|<body>([\\s\\S]*)</body>|*|href=\"([^\"]*)\"|*|skip|*|<h1>([^<]*)</h1>|*||*||*||*||*||*||*||*||*||*|")
                      .arg(site().url(QStringLiteral("/search?kw=[kw]")))});
        servePage(QStringLiteral("/search"), {site().url(QStringLiteral("/1.flv")), site().url(QStringLiteral("/2.flv"))});
        make();
        // The page's clock stands still unless a test moves it on.
        page().setClock([this] { return now; });
    }
    // Time enough for an address done with to count as settled.
    void later() { now += app::AddressTakes::JustEndedFor; }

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
    QStringList searches() const { return site().queried(QStringLiteral("/search"), QStringLiteral("kw")); }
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
    // Until every address handed over has been parsed and its result applied.
    bool settle() const
    {
        return waitUntil([this] { return !page().parsing(); }, 20000);
    }

    app::AddressTakes::Clock::time_point now = app::AddressTakes::Clock::now();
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
    ASSERT_TRUE(settle());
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
        ASSERT_TRUE(settle());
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
    ASSERT_TRUE(settle());
    EXPECT_EQ(list("txtFlvUrlT")->count(), 2) << "parsed";
    EXPECT_TRUE(box()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("l"));
    EXPECT_EQ(box()->currentText(), QStringLiteral("http://v.test/a.html"));
    EXPECT_EQ(part<QLineEdit>(*window, "txtPsd")->text(), QStringLiteral("默认值"));
}

// Typing starts the parse of a plain http page by itself; Enter parses
// what typing did not, and what it did once that parse has settled.
TEST_F(DownloadPage, AddressBoxStartsTheParserOnPlainHttpPagesAndEnterTheRest)
{
    const struct {
        const char* typed;
        int parsesTyped; // while typing letter by letter
        int parsesWithEnter;
    } cases[] = {
        {"http://v.test/a.html", 2, 2}, // at ".htm", again at ".html"; Enter just after is the same request
        {"  HTTP://V.TEST/A.HTM", 1, 1},  {"https://v.test/a.htm", 0, 1},
        {"http://v.test/play.asp", 0, 1}, {"http://v.test/dir/", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box()->clearEditText();
        site().clearRequests();
        // Letter by letter, each after the parse the one before started.
        for (const char letter : std::string(c.typed)) {
            QTest::keyClick(box(), letter);
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(box()->currentText(), QString::fromLatin1(c.typed));
        EXPECT_EQ(parses(), c.parsesTyped);
        QTest::keyClick(box(), Qt::Key_Return);
        ASSERT_TRUE(settle());
        EXPECT_EQ(parses(), c.parsesWithEnter);
        // Pressed again once the parse has settled: asked for on purpose.
        later();
        QTest::keyClick(box(), Qt::Key_Return);
        ASSERT_TRUE(settle());
        EXPECT_EQ(parses(), c.parsesWithEnter + 1);
        EXPECT_EQ(box()->count(), 0) << "typed text never joins the list";
        later();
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
    ASSERT_TRUE(waitUntil([&] { return box()->count() > 0; }, 20000));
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
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches(), QStringList{QStringLiteral("http://v.test/2.htm")}) << "one parse, of the address alone";
}

TEST_F(DownloadPage, AddressesHandedOverDuringAParseAreEachParsedInTurnOnce)
{
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    EXPECT_TRUE(page().parsing());
    EXPECT_FALSE(box()->isEnabled());
    // The clipboard, the online page and Enter while the first is on its
    // way; neither the address being parsed nor one waiting, the first or
    // the last, is taken again.
    QTest::keyClick(box(), Qt::Key_Return);
    page().setPlayUrl(QStringLiteral("http://v.test/b.htm"));
    page().setPlayUrl(QStringLiteral("  http://v.test/b.htm "));
    page().setPlayUrl(QStringLiteral("http://v.test/c.htm"));
    QTest::keyClick(box(), Qt::Key_Return);
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    page().setPlayUrl(QStringLiteral("http://v.test/b.htm"));
    page().setPlayUrl(QStringLiteral("http://v.test/d.htm"));
    page().setPlayUrl(QStringLiteral("http://v.test/c.htm "));
    EXPECT_EQ(page().waitingParses(),
              (QStringList{QStringLiteral("http://v.test/b.htm"), QStringLiteral("http://v.test/c.htm"),
                           QStringLiteral("http://v.test/d.htm")}));
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches(),
              (QStringList{QStringLiteral("http://v.test/a.htm"), QStringLiteral("http://v.test/b.htm"),
                           QStringLiteral("http://v.test/c.htm"), QStringLiteral("http://v.test/d.htm")}));
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_EQ(list("txtFlvUrlT")->count(), 2);
    EXPECT_TRUE(boxes->shown().empty());
    // Once its parse has settled, the same address is parsed again.
    later();
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches().size(), 5);
}

TEST_F(DownloadPage, TheWaitingAddressesHaveABoundAndOneBoxNamesEveryAddressRefusedWhileItIsOpen)
{
    page().setPlayUrl(QStringLiteral("http://v.test/first.htm"));
    ASSERT_TRUE(page().parsing());
    const int bound = app::DownloadToolsPage::MaxWaitingParses;
    for (int i = 0; i < bound; ++i)
        page().setPlayUrl(QStringLiteral("http://v.test/%1.htm").arg(i));
    EXPECT_EQ(page().waitingParses().size(), bound);
    EXPECT_TRUE(boxes->shown().empty());
    const QString refused = QStringLiteral("已有 %1 个网址在等待解析，").arg(bound);

    // One more: refused, and named.
    page().setPlayUrl(QStringLiteral("http://v.test/one-too-many.htm"));
    EXPECT_EQ(page().waitingParses().size(), bound);
    EXPECT_EQ(boxes->texts(), QStringList{refused + QStringLiteral("这个网址没有加入：\nhttp://v.test/one-too-many.htm")});

    // A burst: what comes while the box is open joins the list it shows,
    // each address once; one already waiting is no refusal.
    boxes->clear();
    boxes->whileOpen([&] {
        for (const char* more : {"http://v.test/y.htm", "http://v.test/x.htm ", "http://v.test/3.htm", "http://v.test/z.htm"})
            page().setPlayUrl(QString::fromLatin1(more));
    });
    page().setPlayUrl(QStringLiteral("http://v.test/x.htm"));
    ASSERT_EQ(boxes->shown().size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes->shown()[0].text,
              refused + QStringLiteral("这些网址没有加入：\nhttp://v.test/x.htm\nhttp://v.test/y.htm\nhttp://v.test/z.htm"));
    EXPECT_EQ(boxes->shown()[0].window, window.get());

    // The next box names only what it refuses.
    page().setPlayUrl(QStringLiteral("http://v.test/y.htm"));
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].text, refused + QStringLiteral("这个网址没有加入：\nhttp://v.test/y.htm"));

    ASSERT_TRUE(settle());
    EXPECT_EQ(searches().size(), bound + 1);
    for (const char* gone : {"one-too-many", "x", "y", "z"})
        EXPECT_FALSE(searches().contains(QStringLiteral("http://v.test/%1.htm").arg(QLatin1String(gone)))) << gone;
}

// The box of refused addresses lists them as every box lists names: each
// address whole (the box cuts what does not fit its screen), the first ten
// of them, then how many more there are.
TEST_F(DownloadPage, TheRefusedAddressesAreListedWholeTheFirstTenOfThem)
{
    page().setPlayUrl(QStringLiteral("http://v.test/first.htm"));
    ASSERT_TRUE(page().parsing());
    for (int i = 0; i < app::DownloadToolsPage::MaxWaitingParses; ++i)
        page().setPlayUrl(QStringLiteral("http://v.test/%1.htm").arg(i));
    const QString longOne = QStringLiteral("http://v.test/") + QString(300, u'a') + QStringLiteral(".htm");
    QStringList refused{longOne};
    for (int i = 1; i <= 12; ++i)
        refused << QStringLiteral("http://v.test/more%1.htm").arg(i);
    boxes->whileOpen([&] {
        for (const QString& more : refused.mid(1))
            page().setPlayUrl(more);
    });
    page().setPlayUrl(longOne);
    ASSERT_EQ(boxes->shown().size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes->shown()[0].text.toStdString(),
              (QStringLiteral("已有 %1 个网址在等待解析，这些网址没有加入：\n").arg(app::DownloadToolsPage::MaxWaitingParses)
               + refused.mid(0, 10).join(u'\n') + QStringLiteral("\n……另有 3 个网址"))
                  .toStdString());
    EXPECT_EQ(boxes->shown()[0].names(), refused.mid(0, 10));
}

TEST_F(DownloadPage, AnAddressLongerThanTheParserTakesIsRefusedWhole)
{
    // Typed or pasted into the box, handed over by the clipboard or the site.
    const QString tail = QStringLiteral(".htm");
    const QString longest =
        QStringLiteral("http://v.test/") + QString(app::DownloadToolsPage::MaxAddressLength - 18, QLatin1Char('a')) + tail;
    const QString tooLong = QStringLiteral("http://v.test/") + QString(200000, QLatin1Char('a')) + tail;
    ASSERT_EQ(longest.size(), app::DownloadToolsPage::MaxAddressLength);

    page().setPlayUrl(tooLong);
    EXPECT_EQ(box()->currentText(), tooLong) << "the box holds the text whole";
    EXPECT_FALSE(page().parsing());
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("网址太长（%1 个字符），无法解析：网址最多 %2 个字符。")
                              .arg(tooLong.size())
                              .arg(app::DownloadToolsPage::MaxAddressLength)});
    boxes->clear();
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(boxes->shown().size(), 1u) << "Enter is refused the same way";
    EXPECT_EQ(parses(), 0) << "nothing, and no part of it, is sent";

    // Pasted into the box as the user does.
    boxes->clear();
    box()->clearEditText();
    QGuiApplication::clipboard()->setText(tooLong);
    box()->lineEdit()->paste();
    EXPECT_EQ(box()->currentText(), tooLong);
    EXPECT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(parses(), 0);

    boxes->clear();
    page().setPlayUrl(longest);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(boxes->shown().empty()) << boxes->texts().join(QLatin1Char('|')).left(200).toStdString();
    EXPECT_EQ(parses(), 1) << "an address as long as the box allows is parsed";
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
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches(), QStringList{QStringLiteral("http://v.test/copied.htm")});

    // Any other text takes the place of what the box holds, typed text
    // included, and waits there for Enter.
    for (const QString& text : {QStringLiteral("几个字，不是网址"), QStringLiteral("https://v.test/secure.htm")}) {
        box()->clearEditText();
        QTest::keyClicks(box(), QStringLiteral("typed"));
        clipboard->setText(text);
        QCoreApplication::processEvents();
        EXPECT_EQ(box()->currentText(), text);
        EXPECT_FALSE(page().parsing());
    }
    EXPECT_EQ(parses(), 1);
    // Copied again once its parse has settled: parsed again.
    later();
    clipboard->setText(QStringLiteral("http://v.test/copied.htm"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(settle());
    EXPECT_EQ(parses(), 2);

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
    EXPECT_EQ(parses(), 2);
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
    ASSERT_TRUE(settle());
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

namespace {

// The download button on a filled page: the lists it hands to the download
// window are recorded, the dialogs and boxes scripted, the download folder
// "dl" inside the program folder.
class DownloadButton : public DownloadPage {
protected:
    void SetUp() override
    {
        DownloadPage::SetUp();
        window->settings().setFolderText(app::FolderSettings::XZML, QStringLiteral("{程序所在目录}\\dl"));
        app::DownloadToolsPage::Hooks hooks = page().hooks();
        hooks.showDownLoad = [this](const QString& list, const std::function<void()>& done) {
            EXPECT_EQ(page().qorDI(), 0);
            queued << list;
            done();
        };
        page().setHooks(std::move(hooks));
        boxes->clear();
    }
    QString dl() const { return programFolder() + QStringLiteral("/dl"); }
    // The parse's result as the boxes show it.
    void fill(const QStringList& addresses, const QString& flvName = QStringLiteral("片名"))
    {
        list("txtFlvUrlT")->clear();
        list("txtFlvUrlT")->addItems(addresses);
        part<QPlainTextEdit>(*window, "txtFlvUrlTD")->setPlainText(addresses.value(0));
        part<QLineEdit>(*window, "txtFlvName")->setText(flvName);
    }
    void options(bool all, bool save)
    {
        check("chkMLSave")->setChecked(save);
        check("chkAll")->setChecked(all);
    }
    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static QStringList numbered(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("http://v.test/s%1.flv").arg(i);
        return out;
    }

    platform::ScopedScriptedFileDialogs dialogs;
    QStringList queued;
};

} // namespace

TEST_F(DownloadButton, ListsAreExactForOneFileAndForNumberedSegments)
{
    // One file, saved by default: download-all goes off for a single address.
    fill({QStringLiteral("http://v.test/a.flv")});
    options(true, true);
    page().cmdLoad_Click();
    EXPECT_FALSE(check("chkAll")->isChecked());
    EXPECT_EQ(queued, QStringList{QStringLiteral("http://v.test/a.flv,%1/片名.flv,0").arg(dl())});
    EXPECT_TRUE(QFileInfo(dl()).isDir()) << "the download folder is made";

    // Three segments: three triples, each followed by ",".
    queued.clear();
    fill(numbered(3));
    options(true, true);
    page().cmdLoad_Click();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0],
              QStringLiteral("http://v.test/s1.flv,%1/片名_01.flv,0,http://v.test/s2.flv,%1/片名_02.flv,0,"
                             "http://v.test/s3.flv,%1/片名_03.flv,0,")
                  .arg(dl()));
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_EQ(page().qorDN(), dl() + QStringLiteral("/片名_01.flv"));

    // Twelve: 01 to 09, then 10, 11, 12.
    queued.clear();
    fill(numbered(12));
    page().cmdLoad_Click();
    ASSERT_EQ(queued.size(), 1);
    QString twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += QStringLiteral("http://v.test/s%1.flv,%2/片名_%3.flv,0,").arg(i).arg(dl()).arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(queued[0], twelve);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(DownloadButton, SaveDialogOffersTheTypeOfTheAddressAndItsAnswerIsListed)
{
    const struct {
        const char* address;
        int index;
        const char* defaultName;
    } cases[] = {
        {"http://v.test/A.FLV?x=1", 1, "片名"},
        {"http://v.test/g.swf", 4, "片名"},
        {"http://v.test/p.ogg?a.flv", 6, "片名.ogg"},
        {"http://v.test/dir.flv/play", 6, "片名"}, // a "." before the last segment names no type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const size_t before = dialogs->requests().size();
        fill({QString::fromLatin1(c.address)});
        options(false, false);
        dialogs->answerSave(dl() + QStringLiteral("/a,b.flv"));
        queued.clear();
        page().cmdLoad_Click();
        ASSERT_EQ(dialogs->requests().size(), before + 1);
        const auto& asked = dialogs->requests().back();
        EXPECT_EQ(asked.kind, platform::ScriptedFileDialogs::Request::Save);
        EXPECT_EQ(asked.filterIndex, c.index);
        EXPECT_EQ(asked.filters.size(), 6);
        EXPECT_EQ(asked.defaultName, QString::fromUtf8(c.defaultName));
        EXPECT_EQ(QDir(asked.folder), QDir(dl()));
        // A "," in the chosen path is written full-width; the address keeps its place.
        EXPECT_EQ(queued, QStringList{QString::fromLatin1(c.address) + QStringLiteral(",%1/a，b.flv,0").arg(dl())});
    }

    // Cancelled: a message, nothing queued.
    boxes->clear();
    queued.clear();
    page().cmdLoad_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("请选择要保存文件的位置！")});
    EXPECT_EQ(page().qorDN(), QStringLiteral("qorERROR"));
    EXPECT_TRUE(queued.isEmpty());

    // Replacing a file the dialog agreed to replace: the list says so.
    touch(dl() + QStringLiteral("/old.flv"));
    fill({QStringLiteral("http://v.test/new.flv")});
    dialogs->answerSave(dl() + QStringLiteral("/old.flv"));
    page().cmdLoad_Click();
    EXPECT_EQ(queued, QStringList{QStringLiteral("http://v.test/new.flv,%1/old.flv,2").arg(dl())});

    // Without a download folder there is no default place: the dialog asks
    // even when saving by default, rather than writing at the top of the disk.
    window->settings().setFolderText(app::FolderSettings::XZML, QString());
    options(false, true);
    queued.clear();
    const size_t before = dialogs->requests().size();
    dialogs->answerSave(dl() + QStringLiteral("/chosen.flv"));
    page().cmdLoad_Click();
    ASSERT_EQ(dialogs->requests().size(), before + 1);
    EXPECT_EQ(queued, QStringList{QStringLiteral("http://v.test/new.flv,%1/chosen.flv,0").arg(dl())});
}

TEST_F(DownloadButton, ANameChosenWithoutExtensionGetsTheTypeOfTheAddress)
{
    // Under "所有文件" the dialog adds no extension: a video saved as "name"
    // or "name_01" would not play from the library or join.
    const struct {
        QStringList addresses;
        const char* answer;
        QString expected;
    } cases[] = {
        {{QStringLiteral("http://v.test/a.FLV?x=1")}, "/视频", QStringLiteral("http://v.test/a.FLV?x=1,%1/视频.flv,0")},
        {{QStringLiteral("http://v.test/a.flv")}, "/typed.mp4", QStringLiteral("http://v.test/a.flv,%1/typed.mp4,0")},
        {{QStringLiteral("http://v.test/dir.flv/play")}, "/plain", QStringLiteral("http://v.test/dir.flv/play,%1/plain,0")},
        {numbered(2), "/视频_01",
         QStringLiteral("http://v.test/s1.flv,%1/视频_01.flv,0,http://v.test/s2.flv,%1/视频_02.flv,0,")},
        // A set saved under a short name lands in the chosen folder under that name.
        {numbered(2), "/ab", QStringLiteral("http://v.test/s1.flv,%1/ab_01.flv,0,http://v.test/s2.flv,%1/ab_02.flv,0,")},
        {numbered(2), "/myset.flv",
         QStringLiteral("http://v.test/s1.flv,%1/myset_01.flv,0,http://v.test/s2.flv,%1/myset_02.flv,0,")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fill(c.addresses);
        options(true, false);
        dialogs->answerSave(dl() + QString::fromUtf8(c.answer));
        queued.clear();
        page().cmdLoad_Click();
        EXPECT_EQ(queued, QStringList{c.expected.arg(dl())});
    }

    // The dialog agreed to replace "old", not "old.flv": that file stays and
    // nothing is fetched.
    touch(dl() + QStringLiteral("/old"));
    touch(dl() + QStringLiteral("/old.flv"));
    fill({QStringLiteral("http://v.test/new.flv")});
    options(false, false);
    dialogs->answerSave(dl() + QStringLiteral("/old"));
    boxes->clear();
    queued.clear();
    page().cmdLoad_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("下载文件已经存在于“%1”目录下！").arg(dl())});
    EXPECT_TRUE(queued.isEmpty());
}

TEST_F(DownloadButton, FilesAlreadyOnDiskAreNotFetchedAgainAndAPartSetAsksToContinue)
{
    // Single file at the default path: a message even when the dialog would come.
    touch(dl() + QStringLiteral("/片名.flv"));
    fill({QStringLiteral("http://v.test/a.flv"), QStringLiteral("http://v.test/b.flv")});
    options(false, false);
    page().cmdLoad_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("下载文件已经存在于“%1”目录下！").arg(dl())});
    EXPECT_TRUE(dialogs->requests().empty());

    // Segments: 01 and the last there but not 02 is no complete set.
    fill(numbered(3));
    options(true, false);
    touch(dl() + QStringLiteral("/片名_01.flv"));
    touch(dl() + QStringLiteral("/片名_03.flv"));
    QListWidget* joined = window->joiner().list();
    const struct {
        bool all;
        platform::MsgResult answer;
        const char* message;
        bool queues;
    } cases[] = {
        {false, platform::MsgResult::No, "部分分段视频还未下载，是否继续下载？（是/否)", false},
        {false, platform::MsgResult::Yes, "部分分段视频还未下载，是否继续下载？（是/否)", true},
        {true, platform::MsgResult::Yes, "全部分段下载文件都已经存在，无需再下载！", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.all)
            touch(dl() + QStringLiteral("/片名_02.flv"));
        joined->clear();
        joined->addItem(QStringLiteral("/v/x_01.flv"));
        boxes->clear();
        boxes->answer(c.answer);
        queued.clear();
        page().cmdLoad_Click();
        ASSERT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(boxes->shown()[0].buttons, c.all ? platform::MsgButtons::Ok : platform::MsgButtons::YesNo);
        EXPECT_EQ(queued.size(), c.queues ? 1 : 0);
        EXPECT_EQ(joined->count(), c.queues ? 0 : 1) << "the joiner's list empties when the set goes on";
        EXPECT_EQ(page().qorDI(), 0);
    }
    EXPECT_TRUE(dialogs->requests().empty());
}

// A page's name never leaves the download folder, and one that leaves no
// name at all gives way to the address's own name or the type's untitled one.
TEST_F(DownloadButton, NamesFromThePageStayInsideTheDownloadFolder)
{
    const QString longExtension = QStringLiteral("http://v.test/a.") + QString(300, u'x');
    const struct {
        const char* name;
        QString address;
        QString file;
    } cases[] = {
        {"../../etc/x", QStringLiteral("http://v.test/a.flv"), QStringLiteral("etcx.flv")},
        {"..\\..\\a:b", QStringLiteral("http://v.test/a.flv"), QStringLiteral("ab.flv")},
        {"\t.hidden", QStringLiteral("http://v.test/a.flv"), QStringLiteral("hidden.flv")},
        {"..", QStringLiteral("http://v.test/a.flv"), QStringLiteral("a.flv")},
        {"/:*?\"<>|\\", QStringLiteral("http://v.test/%E7%89%87.flv"), QStringLiteral("片.flv")},
        {"   ", QStringLiteral("http://v.test/.flv?x=1"), QStringLiteral("未命名视频.flv")},
        {"片名", longExtension, QStringLiteral("片名")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill({c.address}, QString::fromUtf8(c.name));
        options(false, true);
        boxes->clear();
        queued.clear();
        page().cmdLoad_Click();
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'\n').toStdString();
        EXPECT_EQ(queued, QStringList{c.address + QStringLiteral(",%1/%2,0").arg(dl(), c.file)});
    }
    // Nothing parsed yet.
    fill({});
    boxes->clear();
    page().cmdLoad_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("请先解析有效地址！")});
}

// A name typed in the save dialog that leaves no room for the ending its
// file has while it arrives is refused before anything is fetched.
TEST_F(DownloadButton, ANameTypedTooLongForTheDownloadIsRefusedAtOnce)
{
    const struct {
        const char* what;
        QStringList addresses;
        QString answer;
        bool refused;
    } cases[] = {
        {"one file, at the limit", {QStringLiteral("http://v.test/a.flv")}, QString(246, u'a') + QStringLiteral(".flv"), false},
        {"one file, a byte over", {QStringLiteral("http://v.test/a.flv")}, QString(247, u'a') + QStringLiteral(".flv"), true},
        {"one file, its type added", {QStringLiteral("http://v.test/a.flv")}, QString(248, u'a'), true},
        {"segments, at the limit", numbered(2), QString(243, u'b') + QStringLiteral(".flv"), false},
        {"segments, as long as one file may be", numbered(2), QString(246, u'b') + QStringLiteral(".flv"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.addresses);
        options(c.addresses.size() > 1, false);
        dialogs->answerSave(dl() + u'/' + c.answer);
        boxes->clear();
        queued.clear();
        page().cmdLoad_Click();
        if (c.refused) {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("文件名太长，请换一个短一些的文件名后再下载！")});
            EXPECT_TRUE(queued.isEmpty());
        } else {
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'\n').toStdString();
            EXPECT_EQ(queued.size(), 1);
        }
    }
}

TEST_F(DownloadPage, TheSitesDownloadCommandParsesThePageAndFetchesEverySegment)
{
    window->settings().setNetOnline(true);
    window->settings().setFolderText(app::FolderSettings::XZML, QStringLiteral("{程序所在目录}\\dl"));
    check("chkMLSave")->setChecked(true);
    site().writeFile(QStringLiteral("/1.flv"), "first segment");
    site().writeFile(QStringLiteral("/2.flv"), "second segment");
    // The third segment is missing on the server.
    servePage(QStringLiteral("/search"),
              {site().url(QStringLiteral("/1.flv")), site().url(QStringLiteral("/2.flv")), site().url(QStringLiteral("/3.flv"))});

    // A page of the site opens the command in the pop-up pane.
    auto* popup = part<platform::RecordingWebPane>(*window, "WebBrowser4");
    EXPECT_TRUE(popup->pageNavigates(site().url(QStringLiteral("/zodirezo/qorDownload.htm?url=http://v.test/a.htm"))));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return !window->settings().downBusy(); }, 20000));

    EXPECT_TRUE(check("chkZJXZ")->isChecked());
    EXPECT_EQ(searches(), QStringList{QStringLiteral("http://v.test/a.htm")});
    const QString dl = programFolder() + QStringLiteral("/dl/");
    for (const auto& [file, body] : {std::pair{"片名_01.flv", "first segment"}, std::pair{"片名_02.flv", "second segment"}}) {
        QFile f(dl + QString::fromUtf8(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(f.readAll(), QByteArray(body));
    }
    EXPECT_EQ(QDir(dl).entryList(QDir::Files).size(), 2) << "no partial file left";
    EXPECT_TRUE(window->downloadWindow().DownQueue().isEmpty());
    // The download window's log lands in the page's hidden box.
    EXPECT_EQ(part<QPlainTextEdit>(*window, "txtMS")->toPlainText(), QStringLiteral("文件下载失败!\n"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("以下文件没有下载成功：\n%1片名_03.flv（找不到文件）").arg(dl)});
}

TEST_F(DownloadPage, AFailedLoadInTheSmallPaneSelectsThatDownloadAddress)
{
    page().setPlayUrl(QStringLiteral("http://v.test/a.htm"));
    ASSERT_TRUE(settle());
    QListWidget* t = list("txtFlvUrlT");
    ASSERT_EQ(t->count(), 2);
    auto* small = part<platform::RecordingWebPane>(*window, "WebBrowserFLV");
    small->loadEnds(t->item(1)->text(), false);
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_EQ(chosen(), t->item(1)->text());
    // An address the list does not hold changes nothing.
    small->loadEnds(QStringLiteral("http://v.test/other.flv"), false);
    EXPECT_EQ(t->currentRow(), 1);
    EXPECT_EQ(t->count(), 2);
}
