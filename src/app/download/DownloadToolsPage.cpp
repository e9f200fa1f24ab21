#include "app/download/DownloadToolsPage.h"

#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "platform/Twips.h"
#include "platform/media/WebPane.h"

#include <QCheckBox>
#include <QGroupBox>

namespace mipo::app {

DownloadToolsPage::DownloadToolsPage(platform::WebPaneFactory& panes, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picXZFZGJ"));
    setGeometry(platform::pxRect(0, 0, 11640, 7455));
    paintPageColour(this);

    QGroupBox* f = makeFrame(1, QStringLiteral("游戏/视频地址解析"), this, platform::pxRect(120, 60, 11400, 7260));
    paintPageColour(f);
    const struct {
        const char* name;
        QString caption;
        QRect geometry;
        bool ticked;
    } boxes[] = {
        {"chkMLSave", QStringLiteral("自动以默认名称保存到默认下载目录"), platform::pxRect(240, 1200, 4200, 300), false},
        {"chkJS", QStringLiteral("监视剪贴板，自动粘贴网址"), platform::pxRect(4680, 1200, 3300, 300), false},
        {"chkZJXZ", QStringLiteral("直接下载，无需单击“下载”按钮"), platform::pxRect(240, 1560, 4200, 300), false},
        {"chkAll", QStringLiteral("下载所有视频分段"), platform::pxRect(4680, 1560, 3300, 300), true},
        {"chkJoin", QStringLiteral("合并分段视频"), platform::pxRect(8160, 1560, 2400, 300), true},
    };
    for (const auto& b : boxes)
        paintPageColour(makeCheckBox(QString::fromLatin1(b.name), b.caption, f, b.geometry, b.ticked));
    f->findChild<QCheckBox*>(QStringLiteral("chkJoin"))->hide();

    WebBrowserFLV = panes.create(QStringLiteral("WebBrowserFLV"), f);
    WebBrowserFLV->setGeometry(platform::pxRect(2940, 5640, 825, 285));
}

void DownloadToolsPage::blankPanes()
{
    WebBrowserFLV->Navigate(QStringLiteral("about:blank"));
}

void DownloadToolsPage::setPlayUrl(const QString& text)
{
    playUrl_ = text;
}

} // namespace mipo::app
