#include "app/online/OnlinePages.h"

#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "app/window/SkinButton.h"
#include "platform/SiteRoot.h"
#include "platform/Twips.h"
#include "platform/media/WebPane.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace mipo::app {

namespace {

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
{
    setObjectName(QStringLiteral("OnlinePages"));
    auto pane = [&panes](const QString& name, QWidget* parent, const QRect& geometry) {
        platform::WebPane* p = panes.create(name, parent);
        p->setGeometry(geometry);
        return p;
    };

    // Under the other online panels, so it is never seen.
    WebBrowser4 = pane(QStringLiteral("WebBrowser4"), window, platform::pxRect(12600, 540, 1515, 435));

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
    Picture1 = makePanel(QStringLiteral("Picture1"), picTop, platform::pxRect(7740, 0, 615, 855), Skin::bandBottom());
    Picture1->hide();

    picCenter = framedPanel(QStringLiteral("picCenter"), window, platform::pxRect(2700, 1395, 11640, 7455));
    WebBrowser2 = pane(QStringLiteral("WebBrowser2"), picCenter, platform::pxRect(0, 0, 11655, 7440));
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

void OnlinePages::connectionBack()
{
    enableButtons(true);
    WebBrowser1->Navigate(siteUrl(kTreePage));
    WebBrowser2->Navigate(siteUrl(kLogoutPage));
    WebBrowser3->Navigate(kBlank);
    WebBrowser4->Navigate(kBlank);
}

void OnlinePages::logOut()
{
    WebBrowser2->Navigate(siteUrl(kLogoutPage));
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
