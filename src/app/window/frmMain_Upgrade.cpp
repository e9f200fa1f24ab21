// The upgrade page: the check against the version service, and the download
// and start of the updater.
#include "app/window/frmMain.h"

#include "app/download/DownloadToolsPage.h"
#include "app/download/frmDnLoad.h"
#include "app/settings/AppSettings.h"
#include "app/window/SkinButton.h"
#include "platform/AppPaths.h"
#include "platform/BackgroundJob.h"
#include "platform/MessageBox.h"
#include "platform/SiteRoot.h"
#include "platform/WrittenFile.h"
#include "web/DownloadList.h"
#include "web/DownloadFailures.h"
#include "web/ServiceReply.h"
#include "web/Upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <utility>

namespace mipo::app {
namespace {

const QString CheckCaption = QStringLiteral("升级检测");
const QString DownloadCaption = QStringLiteral("在线升级");
const QString UpdaterName = QStringLiteral("zizazoreZizova.exe");

} // namespace

frmDnLoad& frmMain::downloadWindow()
{
    if (!dnLoad_) {
        dnLoad_ = new frmDnLoad(*settings_, this);
        // The log goes to the download tools page's hidden box.
        dnLoad_->setLog([this](const QString& line) { download_->appendLog(line); });
    }
    return *dnLoad_;
}

void frmMain::lblUpdate_Click()
{
    cmdUpdate_Click();
}

void frmMain::TimerUpdate_Timer()
{
    TimerUpdate->stop();
    cmdUpdate_Click();
}

void frmMain::cmdUpdate_Click()
{
    checkVersion(true);
}

void frmMain::checkVersion(bool askedByUser)
{
    if (!settings_->netOnline())
        return;
    // The service is asked off the window's thread; a click while it has not
    // answered yet is the same click, but one the user waits for an answer to.
    versionAsked_ = versionAsked_ || askedByUser;
    if (versionJob_->running())
        return;
    versionJob_->start([this](const platform::BackgroundJob::Context& c) {
        std::optional<web::ServiceRecords> reply = web::FetchServiceReply(web::Service::Version, platform::PageTimeouts, c.stop);
        c.deliver([this, reply = std::move(reply)] { versionReplied(reply); });
    });
}

bool frmMain::checkingVersion() const
{
    return versionJob_->running();
}

void frmMain::versionReplied(const std::optional<web::ServiceRecords>& reply)
{
    using namespace platform;
    const bool asked = std::exchange(versionAsked_, false);
    // A service that cannot be reached (or answers nothing readable) leaves
    // the page as it was, so a later click can try again; a click is told so.
    if (!reply) {
        if (asked)
            msgBox(this, QStringLiteral("无法连接升级服务，请检查网络连接后再试！"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    const web::Release release = web::ChooseRelease(*reply);

    // One folder, "update", as the start-up's updater check uses.
    const QString folder = AppPaths::programPath(QStringLiteral("update"));
    QDir().mkpath(folder);

    if (lblUpdate->text() == CheckCaption) {
        lblNewVersion->setText(release.version);
        lblNewTime->setText(release.date);
        if (web::IsNewerRelease(release, lblLocalVersion->text(), lblFBTime->text())) {
            cmdUpdate->setEnabled(true);
            lblUpdate->setEnabled(true);
            lblUpdate->setText(DownloadCaption);
            if (msgBox(this, QStringLiteral("最新的版本为“") + release.version + QStringLiteral("”，是否在线升级？（是/否）"),
                       MsgButtons::YesNo, MsgIcon::Question)
                == MsgResult::Yes)
                TimerUpdate->start();
        } else {
            cmdUpdate->setEnabled(false);
            lblUpdate->setEnabled(false);
        }
        return;
    }

    const std::optional<QString> packageName = web::PackageFileName(release.package);
    if (!packageName) {
        msgBox(this, QStringLiteral("升级包的文件名无效，无法下载升级包！"));
        return;
    }
    const QString updater = folder + QLatin1Char('/') + UpdaterName;
    const QString package = folder + QLatin1Char('/') + *packageName;
    // No field of the list may hold a ",": in an address it is escaped.
    QString packageAddress = release.package;
    packageAddress.replace(QLatin1Char(','), QStringLiteral("%2C"));
    const QString list = SiteRoot() + QStringLiteral("/soft/zizazoreZizova/") + UpdaterName + QLatin1Char(',') + updater
        + QLatin1Char(',') + web::ClearCacheFlag + QLatin1Char(',') + packageAddress + QLatin1Char(',') + package
        + QLatin1Char(',') + web::ClearCacheFlag;

    if (!web::IsBlank(downloadWindow().DownQueue())) {
        msgBox(this, QStringLiteral("有文件正在下载，请下载完毕后再进行升级！"));
        return;
    }
    downloadWindow().ShowDownLoadOld(list, [this, updater, folder](std::optional<bool> lastArrived,
                                                                  const QList<web::FailedFile>& failed) {
        // The updater starts only with both files here: one from an earlier
        // upgrade must not meet a package it was not made for, nor run when
        // the package did not come.
        qorUpdate = lastArrived.value_or(false) && failed.isEmpty();
        if (!failed.isEmpty()) {
            msgBox(this, platform::NamedText(QStringLiteral("升级文件下载失败，无法升级：\n")).add(web::FailureLines(failed)),
                   MsgButtons::Ok, MsgIcon::Exclamation);
            return;
        }
        if (!qorUpdate)
            return;
        // Started on its own, without arguments, as the user would start it;
        // the program does not wait for it. Executable for its owner first:
        // only a regular file, so that a link put in its place never lends
        // the mode to a device or a FIFO.
        if (!platform::letOwnerRun(updater) || !services_.startProgram || !services_.startProgram(updater, {}, folder))
            msgBox(this,
                   platform::NamedText::fill(QStringLiteral("无法在本系统上运行升级程序，升级包已下载到文件夹：%1"),
                                             {QDir::toNativeSeparators(folder)}));
    });
}

} // namespace mipo::app
