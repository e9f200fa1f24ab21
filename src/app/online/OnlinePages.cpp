#include "app/online/OnlinePages.h"

#include "app/window/PageWidgets.h"
#include "app/window/SkinButton.h"
#include "platform/MessageBox.h"
#include "platform/PaneFailures.h"
#include "platform/SiteRoot.h"
#include "platform/Twips.h"
#include "platform/gui/ScreenSize.h"
#include "platform/media/WebPane.h"
#include "web/OnlineRoutes.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace mipo::app {
namespace {

// How far the full-screen layout lets the window overhang each screen edge.
constexpr int kFullScreenOverhang = 60;

const QString kTreePage = QStringLiteral("/zodirezo/mipotree.htm");
const QString kLogoutPage = QStringLiteral("/user/mmlogout.asp");
const QString kBlank = QStringLiteral("about:blank");

// The online page's own panels: white, with the thin line of the page well.
// Drawn here rather than through the palette, which children would inherit.
class FramedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(150, 200, 152));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QWidget* framedPanel(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* f = new FramedPanel(parent);
    f->setObjectName(name);
    f->setGeometry(geometry);
    return f;
}

SkinButton* commandButton(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry)
{
    auto* b = new SkinButton(SkinButton::Look::Command, caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

} // namespace

OnlinePages::OnlinePages(platform::WebPaneFactory& panes, QWidget* window)
    : QObject(window)
    , window_(window)
{
    setObjectName(QStringLiteral("OnlinePages"));
    auto pane = [&panes](const QString& name, QWidget* parent, const QRect& geometry) {
        platform::WebPane* p = panes.create(name, parent);
        p->setGeometry(geometry);
        return p;
    };

    // Under the other online panels, so it is never seen; the top panel lets
    // the window's band show through, so the pane is hidden as well (a
    // hidden pane still loads its pages and runs their scripts).
    WebBrowser4 = pane(QStringLiteral("WebBrowser4"), window, platform::pxRect(12600, 540, 1515, 435));
    WebBrowser4->hide();

    picLeft = framedPanel(QStringLiteral("picLeft"), window, platform::pxRect(70, 1400, 2640, 7440));
    WebBrowser1 = pane(QStringLiteral("WebBrowser1"), picLeft, platform::pxRect(-30, 0, 2685, 7695));

    picTop = makePanel(QStringLiteral("picTop"), window, platform::pxRect(70, 405, 14200, 660), Qt::transparent);
    picTop->setAutoFillBackground(false);
    makeLabel(QStringLiteral("用户："), picTop, platform::pxRect(480, 240, 540, 255));
    username = makeLineEdit(QStringLiteral("username"), QString(), picTop, platform::pxRect(1020, 180, 1635, 315));
    makeLabel(QStringLiteral("密码："), picTop, platform::pxRect(2940, 240, 540, 255));
    password = makeLineEdit(QStringLiteral("password"), QString(), picTop, platform::pxRect(3480, 180, 1635, 315));
    password->setEchoMode(QLineEdit::Password);
    cmdLogin = commandButton(QStringLiteral("cmdLogin"), QStringLiteral("登 录"), picTop, platform::pxRect(5300, 145, 975, 375));
    cmdReg = commandButton(QStringLiteral("cmdReg"), QStringLiteral("注 册"), picTop, platform::pxRect(6500, 145, 975, 375));
    lblSearch = makeLabel(QStringLiteral("在线游戏搜索："), picTop, platform::pxRect(8460, 240, 1815, 255));
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    skey = makeLineEdit(QStringLiteral("skey"), QString(), picTop, platform::pxRect(9990, 180, 2115, 315));
    cmdSearch =
        commandButton(QStringLiteral("cmdSearch"), QStringLiteral("搜 索"), picTop, platform::pxRect(12330, 135, 975, 375));
    WebBrowser3 = pane(QStringLiteral("WebBrowser3"), picTop, platform::pxRect(-30, -30, 8355, 855));
    WebBrowser3->hide();
    // The user band shows the site's answer to a login: a status, not a
    // page to browse.
    WebBrowser3->setBrowsable(false);
    makeLoginWait();
    // Covers the user pane's right end with the band the pane lies on.
    Picture1 = makeBackdrop(QStringLiteral("Picture1"), picTop, platform::pxRect(7740, 0, 615, 855));
    Picture1->hide();

    picCenter = framedPanel(QStringLiteral("picCenter"), window, platform::pxRect(2700, 1395, 11640, 7455));
    WebBrowser2 = pane(QStringLiteral("WebBrowser2"), picCenter, platform::pxRect(0, 0, 11655, 7440));

    connect(cmdReg, &QAbstractButton::clicked, this, &OnlinePages::cmdReg_Click);
    connect(cmdSearch, &QAbstractButton::clicked, this, &OnlinePages::cmdSearch_Click);
    connect(cmdLogin, &QAbstractButton::clicked, this, &OnlinePages::cmdLogin_Click);
    connectPanes();
}

void OnlinePages::makeLoginWait()
{
    loginWait = makeLabel(QStringLiteral("正在登录，请稍候……"), picTop, platform::pxRect(0, 0, 7740, 660));
    loginWait->setObjectName(QStringLiteral("loginWait"));
    loginWait->setAutoFillBackground(true);
    loginWait->setStyleSheet(QStringLiteral("QLabel#loginWait { background: #ecf6ec; color: #1e4a26; padding-left: 8px; }"));
    loginWait->hide();
    // The band's way back while the login is on its way, as on the band's
    // own pages: after the words, and in the strip's menu.
    loginWaitBack = new QPushButton(QStringLiteral("返回上一页"), loginWait);
    loginWaitBack->setObjectName(QStringLiteral("loginWaitBack"));
    loginWaitBack->setCursor(Qt::PointingHandCursor);
    // Enter presses it as Space does, as on the band's own pages.
    loginWaitBack->setAutoDefault(true);
    loginWaitBack->setStyleSheet(QStringLiteral(
        "QPushButton { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #5cbc5e, stop: 1 #2f8f3c);"
        "  border: 1px solid #26783a; border-radius: 4px; color: #fff; padding: 1px 10px; font-size: 12px; }"
        "QPushButton:hover { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #6fcc70, stop: 1 #379a44); }"
        "QPushButton:focus { border: 2px solid #1e4a26; }"));
    loginWaitBack->adjustSize();
    const int textEnd = 8 + loginWait->fontMetrics().horizontalAdvance(loginWait->text());
    loginWaitBack->move(textEnd + 12, (loginWait->height() - loginWaitBack->height()) / 2);
    connect(loginWaitBack, &QAbstractButton::clicked, this, &OnlinePages::bandWayBack);
    loginWait->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(loginWait, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new QMenu(loginWait);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("返回上一页"), this, &OnlinePages::bandWayBack);
        menu->popup(loginWait->mapToGlobal(at));
    });
}

void OnlinePages::bandWayBack()
{
    // The empty page the band started from, as its own pages' way back
    // goes; the band's state sends the logout first where it must.
    WebBrowser3->Navigate(kBlank);
}

void OnlinePages::connectPanes()
{
    using platform::NewWindowRequest;
    using platform::WebPane;
    const auto direct = Qt::DirectConnection;
    // The tree pane keeps only the tree page; everything else opens in the main pane.
    connect(
        WebBrowser1, &WebPane::BeforeNavigate2, this,
        [this](const QString& url, bool& cancel) { apply(web::treeNavigation(platform::SiteRoot(), url), cancel); }, direct);
    connect(
        WebBrowser1, &WebPane::NewWindow2, this,
        [this](NewWindowRequest& request) { answerWindow(web::treeNewWindow(request.href), request); }, direct);
    // A tree page that did not come, the site's error status too: the
    // connection poll asks for it again, as the panes wait.
    connect(WebBrowser1, &WebPane::NavigateError, this, &OnlinePages::treeFailed);
    connect(WebBrowser1, &WebPane::NavigateComplete, this, [this](const QString& url, bool ok) {
        if (ok)
            treeArrived(url);
    });
    connect(
        WebBrowser2, &WebPane::NewWindow2, this,
        [this](NewWindowRequest& request) { answerWindow(web::mainNewWindow(platform::SiteRoot(), request.href), request); },
        direct);
    // A hand-off page that did not arrive is asked for again by the pane:
    // the login it hands over goes once, when it does.
    connect(WebBrowser2, &WebPane::NavigateComplete, this, [this](const QString& url, bool ok) {
        if (ok)
            mainNavigateComplete(url);
    });
    connect(WebBrowser3, &WebPane::BeforeNavigate2, this, &OnlinePages::userNavigates, direct);
    connect(WebBrowser3, &WebPane::NavigateComplete, this, &OnlinePages::userNavigateComplete);
    connect(WebBrowser3, &WebPane::NavigateError, this, [this](const QString&, int status) { userNavigateError(status); });
    connect(WebBrowser3, &WebPane::NavigateEnded, this, &OnlinePages::userNavigateEnded);
    connect(WebBrowser3, &WebPane::FormNotSent, this, [this] { follow(band_.answered(web::UserBand::Answer::NotSent)); });
    connect(WebBrowser3, &WebPane::FormSentAgain, this, [this] { follow(band_.sentAgain()); });
    connect(WebBrowser2, &WebPane::FileNotShown, this, &OnlinePages::fileNotShown);
    connect(WebBrowser3, &WebPane::FileNotShown, this, &OnlinePages::fileNotShown);
    connect(
        WebBrowser3, &WebPane::NewWindow2, this,
        [this](NewWindowRequest& request) {
            web::PaneActions actions = web::userNewWindow(request.href);
            const bool hides = actions.hideUserPane;
            answerWindow(actions, request);
            // A logout link goes to the main pane, whose answer the band
            // never hears; a window with no link takes the band away.
            if (hides)
                follow(request.href ? band_.logoutElsewhere() : band_.leaves());
        },
        direct);
    connect(WebBrowser4, &WebPane::BeforeNavigate2, this, &OnlinePages::popupNavigates, direct);
}

void OnlinePages::apply(const web::PaneActions& actions, bool& cancel)
{
    // The user pane's hiding is the band's state to decide (follow).
    if (actions.cancel)
        cancel = true;
    for (const QString& url : actions.mainNavigations)
        WebBrowser2->Navigate(url);
    if (actions.showOnlinePage && hooks_.showOnlinePage)
        hooks_.showOnlinePage();
    if (actions.refreshPopup)
        WebBrowser4->Refresh();
}

void OnlinePages::answerWindow(const web::PaneActions& actions, platform::NewWindowRequest& request)
{
    using Answer = platform::NewWindowRequest::Answer;
    switch (actions.window) {
    case web::PaneActions::Window::Open: request.answer = Answer::Open; break;
    case web::PaneActions::Window::Cancel: request.answer = Answer::Cancel; break;
    case web::PaneActions::Window::IntoPopup:
        request.answer = Answer::Into;
        request.into = WebBrowser4;
        break;
    }
    bool ignored = false;
    apply(actions, ignored);
}

void OnlinePages::showUserPane(bool shown)
{
    if (!shown && WebBrowser3->isVisible()) {
        // What the user was pressing in the band is gone, and the login row
        // lies under the pointer: a key pressed again goes nowhere, and the
        // second press of a double click does not reach the row.
        if (QWidget* focus = window_->window()->focusWidget();
            focus && (WebBrowser3->isAncestorOf(focus) || loginWait->isAncestorOf(focus)))
            picTop->setFocus();
        guardRow();
    }
    WebBrowser3->setVisible(shown);
    Picture1->setVisible(shown);
    // Until the site answers or the pane's own page says it did not, the
    // pane has nothing to show but white.
    loginWait->setVisible(shown && band_.loginWaits());
    if (shown) {
        // Over the login fields, and the picture over the pane's right end.
        WebBrowser3->raise();
        loginWait->raise();
        Picture1->raise();
    }
}

void OnlinePages::guardRow()
{
    QWindow* shown = window_->window()->windowHandle();
    if (!shown)
        return;
    rowGuarded_ = true;
    // Ahead of the widgets, which would take focus from a press before a
    // filter of their own heard of it.
    shown->installEventFilter(this);
}

bool OnlinePages::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press of its own, not the second of a double click: whatever
        // it lands on was meant.
        if (!(static_cast<QMouseEvent*>(event)->flags() & Qt::MouseEventCreatedDoubleClick))
            rowGuarded_ = false;
        break;
    case QEvent::MouseButtonDblClick: {
        // The first press was the band's; the second falls through to the row.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (std::exchange(rowGuarded_, false) && bandArea().contains(at)) {
            swallowRelease_ = true;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (std::exchange(swallowRelease_, false))
            return true;
        break;
    default: break;
    }
    if (!rowGuarded_ && !swallowRelease_)
        watched->removeEventFilter(this);
    return QObject::eventFilter(watched, event);
}

QRect OnlinePages::bandArea() const
{
    const QWidget* top = window_->window();
    const QRect band(WebBrowser3->mapTo(top, QPoint(0, 0)), WebBrowser3->size());
    return band & QRect(picTop->mapTo(top, QPoint(0, 0)), picTop->size());
}

void OnlinePages::userNavigates(const QString& url, bool& cancel)
{
    using Goes = web::UserBand::Goes;
    web::PaneActions actions = web::userNavigation(platform::SiteRoot(), url);
    const bool hides = actions.hideUserPane;
    const bool logout = hides && !actions.cancel;
    if (logout) {
        // The user pane goes on to the site's logout itself, hidden: the
        // main pane says the user is logged out once the site has had it,
        // also when it is away for a while.
        afterLogout_ = actions.mainNavigations;
        actions.mainNavigations.clear();
    }
    apply(actions, cancel);
    if (cancel) {
        // A logout the site marks for the main pane, which carries it.
        if (hides)
            follow(band_.logoutElsewhere());
        return;
    }
    const Goes goes = loginGoes_                        ? Goes::Login
        : logout                                        ? Goes::Logout
        : url.compare(kBlank, Qt::CaseInsensitive) == 0 ? Goes::WayBack
                                                        : Goes::Page;
    const web::UserBand::Steps steps = band_.navigates(goes);
    // The pane's new navigation takes the place of what it carried before.
    if (steps.cancel)
        cancel = true;
    else if (!logout)
        afterLogout_.clear();
    follow(steps);
}

void OnlinePages::userNavigateComplete(const QString& url, bool ok)
{
    // A failure is told apart, or is a try of the pane's own.
    if (!ok)
        return;
    // The band's way back, from its page or its own page, leads to the
    // empty page it started from: the login row is there.
    if (url.compare(kBlank, Qt::CaseInsensitive) == 0)
        follow(band_.blankArrived());
    else
        follow(band_.answered(web::UserBand::Answer::Page));
}

void OnlinePages::userNavigateError(int status)
{
    // No answer: the pane's own page says so, and the pane goes on with it.
    using Answer = web::UserBand::Answer;
    follow(band_.answered(status == 0 ? Answer::NoAnswer : Answer::ErrorStatus), status);
}

void OnlinePages::userNavigateEnded()
{
    follow(band_.answered(web::UserBand::Answer::NoPage));
}

void OnlinePages::follow(const web::UserBand::Steps& steps, int status)
{
    using Tell = web::UserBand::Tell;
    // The site has the login, or the login row is back: the password typed
    // for it has done its work (the user name stays).
    if (steps.emptyPassword)
        password->clear();
    showUserPane(!band_.rowShown());
    if (steps.saidLoggedOut)
        showLoggedOut();
    // The site's error status, or (negative) the engine's code of an answer
    // it could not show, such as a page that sends the browser to itself.
    const QString error = status > 0 ? QStringLiteral("网站出错了（错误 %1）").arg(status) : QStringLiteral("网站的回应无法显示");
    switch (steps.tell) {
    case Tell::Nothing: break;
    case Tell::LoginFailed:
        tell(QStringLiteral("登录没有完成：%1，请稍后再试。").arg(error), platform::MsgIcon::Exclamation);
        break;
    case Tell::LoginGaveNoPage:
        tell(QStringLiteral("登录没有完成：网站没有给出页面，请稍后再试。"), platform::MsgIcon::Exclamation);
        break;
    case Tell::LogoutFailed:
        afterLogout_.clear();
        tell(QStringLiteral("退出登录没有完成：%1。程序关闭时会再退出一次。").arg(error), platform::MsgIcon::Exclamation);
        break;
    }
    if (steps.sendLogout) {
        // The site may hold the login the band showed: the band, hidden,
        // logs out first, as 退出 does. Not from inside the band's own
        // navigation, which the logout takes the place of.
        QTimer::singleShot(0, this, [this] {
            if (band_.logoutQueued())
                WebBrowser3->Navigate(web::logoutAddress(platform::SiteRoot()));
        });
    }
}

void OnlinePages::showLoggedOut()
{
    for (const QString& page : std::exchange(afterLogout_, {}))
        WebBrowser2->Navigate(page);
}

void OnlinePages::fileNotShown(const QString& url)
{
    // The file's name as the address gives it, else the address.
    const QString path = QUrl(url).path();
    QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    if (name.isEmpty())
        name = url;
    tell(platform::NamedText::fill(QStringLiteral("“%1”是一个文件，在线页面只显示网页，不保存文件。"), {name}),
         platform::MsgIcon::Information);
}

void OnlinePages::tell(const platform::NamedText& message, platform::MsgIcon icon)
{
    // Not from inside the pane's signal: the box waits for the user.
    QTimer::singleShot(0, this, [this, message, icon] { platform::msgBox(this, message, platform::MsgButtons::Ok, icon); });
}

void OnlinePages::sendLogin(const QString& url, const QByteArray& body)
{
    loginGoes_ = true;
    WebBrowser3->NavigatePost(url, body, web::loginHeaders());
    loginGoes_ = false;
    if (WebBrowser2->LocationURL() == siteUrl(kLogoutPage))
        WebBrowser2->Navigate(kBlank);
}

void OnlinePages::mainNavigateComplete(const QString& url)
{
    const std::optional<QByteArray> body = web::handOffBody(url);
    if (!body)
        return;
    sendLogin(web::handOffAddress(platform::SiteRoot()), *body);
}

void OnlinePages::popupNavigates(const QString& url, bool& cancel)
{
    using Kind = web::PageCommand::Kind;
    const web::PageCommand command = web::readPageCommand(platform::SiteRoot(), url);
    if (command.cancel)
        cancel = true;
    const QSize screen = platform::ScreenTwips(*window_);
    switch (command.kind) {
    case Kind::Wide:
        layout_ = Layout::Wide;
        applyLayout(web::wideLayout(platform::twips(window_->width()), platform::twips(window_->height())));
        break;
    case Kind::Full:
        if (!sizeLimits_)
            beforeFullScreen_ = layout_;
        layout_ = Layout::Full;
        applyLayout(web::fullLayout(screen.width(), screen.height()));
        break;
    case Kind::Normal: restoreWindow(); break;
    case Kind::Download:
        if (hooks_.download)
            hooks_.download(command.playUrl);
        break;
    case Kind::Favourite:
    case Kind::None: break;
    }
}

void OnlinePages::restoreWindow()
{
    // Full screen is the window manager's state: leaving it gives back
    // whatever the desktop's panels covered.
    if (window_->windowState() & Qt::WindowFullScreen)
        window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
    if (sizeLimits_) {
        window_->setMinimumSize(sizeLimits_->first);
        window_->setMaximumSize(sizeLimits_->second);
        sizeLimits_.reset();
    }
    const QSize screen = platform::ScreenTwips(*window_);
    layout_ = Layout::Normal;
    applyLayout(web::normalLayout(screen.width(), screen.height(), platform::twips(window_->width()),
                                  platform::twips(window_->height()), platform::twips(picLeft->width()),
                                  platform::twips(picTop->height()), flagSkin));
}

bool OnlinePages::leaveFullScreen()
{
    // Full screen, or the wide layout laid over the full-screen window.
    if (!sizeLimits_)
        return false;
    restoreWindow();
    if (beforeFullScreen_ == Layout::Wide) {
        layout_ = Layout::Wide;
        applyLayout(web::wideLayout(platform::twips(window_->width()), platform::twips(window_->height())));
    }
    return true;
}

void OnlinePages::applyLayout(const web::OnlineLayout& l)
{
    QWidget& w = *window_;
    if (l.fullScreen && !sizeLimits_) {
        // The window keeps one size of its own; the screen's is another.
        sizeLimits_ = std::pair(w.minimumSize(), w.maximumSize());
        w.setMinimumSize(0, 0);
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (l.fullScreen) {
        // The window manager's own full-screen state covers the desktop's
        // panels and gives them back by itself, even should the program end
        // without leaving it.
        // Without a window manager nobody acts on that state: the window
        // covers the screen first (a move or resize clears the state, so the
        // state is asked for after it).
        if (const QScreen* s = w.screen(); s && w.isVisible() && w.geometry() != s->geometry())
            w.setGeometry(s->geometry());
        if (!(w.windowState() & Qt::WindowFullScreen))
            w.setWindowState(w.windowState() | Qt::WindowFullScreen);
    } else if (l.window) {
        w.setGeometry(platform::pxRect(l.window->left, l.window->top, l.window->width, l.window->height));
    }
    picLeft->setVisible(l.sidePanels);
    picTop->setVisible(l.sidePanels);
    web::TwipBox centre = l.picCenter;
    if (l.fullScreen) {
        // The full-screen layout counts from a window that overhangs every
        // screen edge by 60 twips; the window manager's full screen puts
        // the window at the screen's corner instead, so the page moves by
        // that overhang and covers the screen up to its edges, with no
        // sliver of the window's own colour beside it.
        centre.left -= kFullScreenOverhang;
        centre.top -= kFullScreenOverhang;
    }
    picCenter->setGeometry(platform::pxRect(centre.left, centre.top, centre.width, centre.height));
    WebBrowser2->setGeometry(platform::pxRect(0, 0, l.mainWidth, l.mainHeight));
    if (hooks_.layoutChanged)
        hooks_.layoutChanged();
}

void OnlinePages::cmdReg_Click()
{
    if (hooks_.showOnlinePage)
        hooks_.showOnlinePage();
    WebBrowser2->Navigate(web::registrationAddress(platform::SiteRoot()));
}

void OnlinePages::cmdSearch_Click()
{
    if (const auto refusal = web::searchRefusal(skey->text())) {
        platform::msgBox(this, *refusal);
        return;
    }
    if (!(hooks_.onlinePageShown && hooks_.onlinePageShown()) && hooks_.showOnlinePage)
        hooks_.showOnlinePage();
    WebBrowser2->Navigate(web::searchAddress(platform::SiteRoot(), skey->text()));
}

void OnlinePages::cmdLogin_Click()
{
    if (const auto refusal = web::loginRefusal(username->text(), password->text())) {
        platform::msgBox(this, *refusal);
        return;
    }
    sendLogin(web::loginAddress(platform::SiteRoot()), web::loginBody(username->text(), password->text()));
}

QString OnlinePages::siteUrl(const QString& path) const
{
    return platform::SiteRoot() + path;
}

void OnlinePages::enableButtons(bool enabled)
{
    cmdSearch->setEnabled(enabled);
    cmdLogin->setEnabled(enabled);
    cmdReg->setEnabled(enabled);
}

void OnlinePages::onlineSetUp(bool startFileGiven)
{
    enableButtons(true);
    WebBrowser1->Navigate(startFileGiven ? kBlank : siteUrl(kTreePage));
    WebBrowser2->Navigate(siteUrl(kLogoutPage));
    WebBrowser3->Navigate(kBlank);
    WebBrowser4->Navigate(kBlank);
    WebBrowser2->Navigate(kBlank);
}

void OnlinePages::offlineSetUp()
{
    WebBrowser1->Navigate(kBlank);
    WebBrowser2->Navigate(kBlank);
    WebBrowser3->Navigate(kBlank);
    WebBrowser4->Navigate(kBlank);
    enableButtons(false);
}

void OnlinePages::treeFailed()
{
    // Each failure told is a request of its own (the poll's, the user's
    // reload from the menu): the site answered it, with an error status, or
    // the connection may be gone. The waits grow with them, as a pane's own
    // tries' do, so a site in trouble is not asked more often.
    pollForTree_ = true;
    if (hooks_.startPoll)
        hooks_.startPoll(platform::PaneFailures::plainWaitMs(treeFailures_++));
}

void OnlinePages::treeArrived(const QString& url)
{
    if (url != siteUrl(kTreePage))
        return;
    treeFailures_ = 0;
    // It came by itself (the pane's own try): nothing is left to ask for.
    if (std::exchange(pollForTree_, false) && hooks_.stopPoll)
        hooks_.stopPoll();
}

void OnlinePages::connectionBack()
{
    pollForTree_ = false;
    enableButtons(true);
    WebBrowser1->Navigate(siteUrl(kTreePage));
    // A game page or a user page stays where it is: one the site did not
    // answer is asked for again by its pane. Logging out loses nothing only
    // while nobody is logged in and the main pane shows none of the site.
    if (!loggedIn()) {
        const QString main = WebBrowser2->LocationURL();
        if (main.compare(kBlank, Qt::CaseInsensitive) == 0 || main == siteUrl(kLogoutPage))
            WebBrowser2->Navigate(siteUrl(kLogoutPage));
        // A logout the user pane still carries stays with it.
        if (!band_.logoutOnItsWay())
            WebBrowser3->Navigate(kBlank);
    }
    WebBrowser4->Navigate(kBlank);
}

bool OnlinePages::loggedIn() const
{
    return !WebBrowser3->isHidden();
}

void OnlinePages::logOut()
{
    // Also while the band shows: a login it never sent left nothing at the site.
    if (!band_.closeLogsOut())
        return;
    // The program ends once this returns, and the page's load with it: the
    // site gets a moment to answer, no more.
    const QString logout = siteUrl(kLogoutPage);
    QEventLoop wait;
    QTimer::singleShot(kLogoutWaitMs, &wait, &QEventLoop::quit);
    connect(WebBrowser2, &platform::WebPane::NavigateComplete, &wait, [&wait, &logout](const QString& url) {
        if (url == logout)
            wait.quit();
    });
    WebBrowser2->Navigate(logout);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void OnlinePages::showPage(bool loadTreeNow)
{
    lblSearch->setText(QStringLiteral("在线游戏搜索："));
    WebBrowser2->setVisible(true);
    if (loadTreeNow)
        WebBrowser1->Navigate(siteUrl(kTreePage));
}

void OnlinePages::hideMainPane()
{
    WebBrowser2->setVisible(false);
}

void OnlinePages::focusSearchBox()
{
    skey->setFocus();
}

} // namespace mipo::app
