#pragma once

// How the download list fuzz target turns an input into download requests
// and version replies, shared with the regression test that replays every
// input that once crashed.

#include "web/DownloadList.h"
#include "web/DownloadQueue.h"
#include "web/ServiceReply.h"
#include "web/Upgrade.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mipo::fuzz {

namespace download {

// The window of a run: checks that the bar never gets a value it would refuse.
class CheckingWindow : public web::DownloadWindow {
public:
    std::function<void()> hook;
    void setUp() override { }
    void showWindow() override { }
    void setTitle(const QString&) override { }
    // A moving bar is where a user steps in (a double click, another request).
    void setProgress(qint32 max, qint32 value) override
    {
        if (max < 1 || value < 0 || value > max)
            __builtin_trap();
        if (hook && value > 0)
            hook();
    }
    void unload() override { }
    void reportFailures(const QList<web::FailedFile>& failed) override
    {
        if (failed.isEmpty())
            __builtin_trap();
    }
    // The work folder takes every file: a run stopped by it is a fault.
    void reportUnwritableFolder(const QString&, const QString&, const QList<web::FailedFile>&) override { __builtin_trap(); }
};

// Answers from the address's bytes: its first byte picks the outcome and
// the rest are progress reports of (bytes so far, total) taken as two
// signed 16-bit numbers scaled by a shift, so totals beyond 32 bits occur.
class MemoryFetcher : public web::BlockingFetcher {
public:
    std::function<void()> during;
    QString folder; // every file written must lie inside
    platform::DownloadResult fetch(const QString& url, platform::PartFile& part, const platform::DownloadProgress& progress) override
    {
        const QString& path = part.path();
        if (!path.startsWith(folder + QLatin1Char('/')) || path.contains(QChar(0)) || part.descriptor() < 0)
            __builtin_trap();
        const QByteArray bytes = url.toUtf8();
        QFile file;
        if (!file.open(part.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return platform::DownloadResult::CannotWrite;
        file.write(bytes);
        file.flush();
        for (qsizetype i = 1; i + 4 < bytes.size() && i < 40; i += 5) {
            const int shift = static_cast<uint8_t>(bytes[i]) % 40;
            const qint64 now = qint64(static_cast<int16_t>((bytes[i + 1] << 8) | static_cast<uint8_t>(bytes[i + 2]))) << shift;
            const qint64 total = qint64(static_cast<int16_t>((bytes[i + 3] << 8) | static_cast<uint8_t>(bytes[i + 4]))) << shift;
            if (progress && !progress(now, total))
                return platform::DownloadResult::Cancelled;
            if (during)
                during();
        }
        switch (bytes.isEmpty() ? 0 : static_cast<uint8_t>(bytes[0]) % 3) {
        case 0: return platform::DownloadResult::Done;
        case 1: return platform::DownloadResult::CutShort;
        default: return platform::DownloadResult::Done;
        }
    }
    bool deleteCacheEntry(const QString& url) override { return url.size() % 2 == 0; }
};

class Flags : public web::DownloadFlags {
public:
    bool netOnline() const override { return true; }
    bool downBusy() const override { return down; }
    void setDownBusy(bool busy) override { down = busy; }
    bool oldDownBusy() const override { return oldDown; }
    void setOldDownBusy(bool busy) override { oldDown = busy; }
    bool down = false;
    bool oldDown = false;
};

// A path of the input made a name inside the work folder, so nothing
// outside it is ever written; an empty path stays empty.
inline QString confined(const QDir& dir, const QString& path)
{
    if (path.isEmpty())
        return path;
    QString name = path.left(60);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name += QLatin1Char('_');
    return dir.path() + QLatin1Char('/') + name; // not filePath: a name starting with ":" would stay as it is
}

} // namespace download

// Two input forms:
//   'V', a version reply's plain text (UTF-8): through the record choice,
//        the date reading, the newer test and the package-name check;
//   anything else: a download list (UTF-8), its second byte's bits choosing
//        a direct run and an interrupt: through the triple reading and the
//        queue's file steps against an in-memory fetcher, paths confined to
//        a work folder.
inline void readDownloadInput(const QByteArray& input)
{
    using namespace download;
    if (input.startsWith('V')) {
        const web::Release release = web::ChooseRelease(web::SplitRecords(QString::fromUtf8(input.mid(1))));
        web::IsNewerRelease(release, QStringLiteral("dereverV1.1正式版"), QStringLiteral("2011-4-22"));
        if (const auto name = web::PackageFileName(release.package)) {
            if (name->isEmpty() || *name == QLatin1String(".") || *name == QLatin1String("..") || name->contains(QLatin1Char('/'))
                || name->contains(QLatin1Char('\\')) || name->contains(QLatin1Char(',')))
                __builtin_trap();
        }
        return;
    }

    const uint8_t mode = input.size() > 1 ? static_cast<uint8_t>(input[1]) : 0;
    const QString list = QString::fromUtf8(input);
    const QList<web::DownloadTriple> triples = web::ReadDownloadList(list);
    const qsizetype fields = list.count(QLatin1Char(',')) + 1;
    if (triples.size() != web::TripleCount(fields) || triples.size() * 3 > fields + 2)
        __builtin_trap();

    QTemporaryDir work;
    if (!work.isValid())
        return;
    const QDir dir(work.path());
    QStringList confinedFields;
    for (const web::DownloadTriple& t : triples)
        confinedFields << t.address << confined(dir, t.path) << t.flag;
    const QString safeList = confinedFields.join(QLatin1Char(','));

    CheckingWindow window;
    MemoryFetcher fetcher;
    fetcher.folder = dir.path();
    Flags flags;
    web::DownloadQueue queue(window, fetcher, flags);
    int events = 0;
    window.hook = [&] {
        ++events;
        if ((mode & 1) && events == 2)
            queue.ShowDownLoad(safeList); // a second request during a transfer
        if ((mode & 2) && events == 3)
            queue.interrupt();
    };
    int told = 0;
    if (mode & 4)
        queue.ShowDownLoadOld(safeList, [&](std::optional<bool>, const QList<web::FailedFile>&) { ++told; });
    else
        queue.ShowDownLoad(safeList);
    // A direct run tells its caller once, and only then.
    if (told != ((mode & 4) ? 1 : 0))
        __builtin_trap();

    // Every way out clears the flags and empties the queue, and no partial
    // file stays behind.
    if (flags.down || flags.oldDown || !queue.DownQueue().isEmpty())
        __builtin_trap();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(QLatin1String("_mipo")) && !safeList.contains(dir.path() + QLatin1Char('/') + name))
            __builtin_trap();
    }
}

} // namespace mipo::fuzz
