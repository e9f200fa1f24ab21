#include "app/diy/DiyPage.h"

#include "app/diy/ProjectList.h"
#include "app/window/PageWidgets.h"
#include "app/window/Skin.h"
#include "platform/AppPaths.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QListWidget>

namespace mipo::app {

DiyPage::DiyPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picDIYYXHJ"));
    setGeometry(platform::pxRect(0, 0, 11640, 7455));
    paintPageColour(this);

    QGroupBox* projects = makeFrame(2, QStringLiteral("合集工程"), this, platform::pxRect(120, 60, 2640, 7260));
    lstZJLB = new QListWidget(projects);
    lstZJLB->setObjectName(QStringLiteral("lstZJLB"));
    lstZJLB->setGeometry(platform::pxRect(120, 300, 2400, 6840));
    connect(lstZJLB, &QListWidget::itemSelectionChanged, this, &DiyPage::lstZJLB_Click);
    makeFrame(3, QStringLiteral("专辑信息"), this, platform::pxRect(2880, 60, 5400, 3540));
    makeFrame(4, QStringLiteral("单曲列表"), this, platform::pxRect(2880, 3720, 5400, 3600));
    makeFrame(10, QStringLiteral("单曲信息"), this, platform::pxRect(8400, 60, 3120, 7260));
    for (QGroupBox* frame : findChildren<QGroupBox*>())
        paintPageColour(frame);
}

void DiyPage::fillProjectList()
{
    const QStringList files = ProjectList::scan(platform::AppPaths::programPath(QStringLiteral("pmi")));
    lstZJLB->clear();
    lstZJLB->addItems(ProjectList::entries(files));
}

void DiyPage::lstZJLB_Click()
{
    const QListWidgetItem* chosen = lstZJLB->currentItem();
    if (!chosen || !chosen->isSelected())
        return;
    // Only the name after the number counts; the number's form does not matter.
    const QString name = chosen->text().section(QStringLiteral("、"), 1);
    qorZJName = ProjectList::fileFor(platform::AppPaths::programPath(QStringLiteral("pmi")), name);
    imgOpen_Click();
}

void DiyPage::imgOpen_Click()
{
    // Opening a project belongs to the DIY editor.
}

} // namespace mipo::app
