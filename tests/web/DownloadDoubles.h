#pragma once

// Doubles of the download runs' window, fetcher and flags, shared by the
// queue's tests and the fuzz target.

#include "web/DownloadQueue.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

namespace mipo::web::doubles {

// Records what the run shows; a bar that moves runs a hook, as a user sees
// the transfer going and clicks or asks for more meanwhile.
class RecordingWindow : public DownloadWindow {
public:
    void setUp() override
    {
        ++setUps;
        titles << QStringLiteral("检查复制缓存...");
    }
    void showWindow() override
    {
        ++shows;
        shown = true;
    }
    void setTitle(const QString& text) override { titles << text; }
    void setProgress(qint32 max, qint32 value) override
    {
        progress << qMakePair(max, value);
        if (value > max || max < 0 || value < 0)
            ++refusedValues;
        if (value > 0) {
            ++moves;
            if (hook)
                hook();
        }
    }
    void unload() override
    {
        ++unloads;
        shown = false;
    }
    void reportFailures(const QList<FailedFile>& failed) override { reports << failed; }
    void reportUnwritableFolder(const QString& folder, const QString& cause, const QList<FailedFile>& failed) override
    {
        folderReports << qMakePair(folder, failed);
        folderCauses << cause;
    }

    int setUps = 0;
    int shows = 0;
    int unloads = 0;
    int moves = 0; // progress shown with part of a file in
    int refusedValues = 0;
    bool shown = false;
    QStringList titles;
    QList<QPair<qint32, qint32>> progress;
    QList<QList<FailedFile>> reports; // each queue run's failures, as the window was told
    QList<QPair<QString, QList<FailedFile>>> folderReports; // each run stopped by a folder: it and the failures before
    QStringList folderCauses;                               // and why the folder took no file
    std::function<void()> hook;
};

// Answers each address from a script: the body, the progress reports made
// on the way (bytes so far, total), and the outcome. Before the reports the
// first half of the body is in the file, so a stopped transfer leaves a
// partial file as a real one does. An address without a script is not found.
// It writes through the file's descriptor alone, as the real fetcher does.
class ScriptedFetcher : public BlockingFetcher {
public:
    struct Script {
        QByteArray body;
        QList<QPair<qint64, qint64>> reports;
        platform::DownloadResult result = platform::DownloadResult::Done;
        std::function<void()> during; // runs after the first report
    };

    platform::DownloadResult fetch(const QString& url, platform::PartFile& part, const platform::DownloadProgress& progress) override
    {
        fetched << url;
        const Script script = scripts.value(url, Script{{}, {}, platform::DownloadResult::NotFound, {}});
        QFile file;
        if (!file.open(part.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return platform::DownloadResult::CannotWrite;
        file.write(script.body.left(script.body.size() / 2));
        file.flush();
        bool first = true;
        for (const auto& [now, total] : script.reports) {
            const bool goOn = !progress || progress(now, total);
            if (first && script.during)
                script.during();
            first = false;
            if (!goOn)
                return platform::DownloadResult::Cancelled;
        }
        if (script.result == platform::DownloadResult::Done)
            file.write(script.body.mid(script.body.size() / 2));
        file.flush();
        return script.result;
    }
    bool deleteCacheEntry(const QString&) override { return false; }

    QHash<QString, Script> scripts;
    QStringList fetched;
};

class PlainFlags : public DownloadFlags {
public:
    bool netOnline() const override { return online; }
    bool downBusy() const override { return down; }
    void setDownBusy(bool busy) override { down = busy; }
    bool oldDownBusy() const override { return oldDown; }
    void setOldDownBusy(bool busy) override { oldDown = busy; }

    bool online = true;
    bool down = false;
    bool oldDown = false;
};

} // namespace mipo::web::doubles
