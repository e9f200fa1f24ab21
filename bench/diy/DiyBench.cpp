// The batch import's "load them all" on a folder of 10,000 .flv files, 5,000
// of them in the chosen file's series: from the dialog's answer to both item
// lists filled, next to `find DIR -name '*.flv'` on the same folder in the
// same run.
#include "app/diy/DiyPage.h"
#include "app/settings/AppSettings.h"
#include "common/RatioReporter.h"
#include "platform/MessageBox.h"
#include "platform/gui/FileDialogs.h"
#include "support/RuntimeDir.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kFiles = 10000;

struct Folder {
    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("ep_0000.flv"));

    Folder()
    {
        for (int i = 0; i < kFiles / 2; ++i) {
            for (const char* prefix : {"ep_", "clip"}) {
                QFile file(dir.filePath(QString::fromLatin1(prefix) + QStringLiteral("%1.flv").arg(i, 4, 10, QLatin1Char('0'))));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

// The open dialog answers the chosen file; every question is answered Yes.
class ChosenFile : public mipo::platform::FileDialogs {
public:
    std::optional<QStringList> openFiles(QWidget*, const QString&, const QStringList&, const QString&) override
    {
        return QStringList{folder().chosen};
    }
    std::optional<QString> saveFile(QWidget*, const QString&, const QStringList&, int, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> browseFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
};

class Yes : public mipo::platform::MessageBoxes {
public:
    mipo::platform::MsgResult ask(const mipo::platform::MsgRequest&) override
    {
        return mipo::platform::MsgResult::Yes;
    }
};

void BM_DiyImportSeries(benchmark::State& state)
{
    mipo::app::AppSettings settings;
    QWidget host;
    mipo::app::DiyPage page(settings, {}, &host, &host);
    auto* records = page.findChild<QListWidget*>(QStringLiteral("lstZJList"));
    auto* entries = page.findChild<QListWidget*>(QStringLiteral("lstDSLB"));
    // Warmed up as the user's second import is: the folder in the cache.
    page.imgPLDR_Click();
    int items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.imgNew_Click();
        state.ResumeTiming();
        page.imgPLDR_Click();
        items = entries->count();
    }
    if (items != kFiles / 2 || records->count() != items)
        state.SkipWithError("the series was not imported whole");
    state.counters["items"] = items;
}

void BM_FindSameFolder(benchmark::State& state)
{
    const QByteArray command = "find '" + folder().dir.path().toUtf8() + "' -name '*.flv'";
    auto list = [&command] {
        FILE* pipe = popen(command.constData(), "r");
        char buffer[4096];
        long lines = 0;
        while (fgets(buffer, sizeof buffer, pipe))
            ++lines;
        pclose(pipe);
        return lines;
    };
    long lines = list(); // warmed up as the import is
    for (auto _ : state)
        lines = list();
    state.counters["files"] = lines;
}

} // namespace

BENCHMARK(BM_DiyImportSeries)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindSameFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    useHeadlessBenchEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    mipo::platform::FileDialogs::install(std::make_unique<ChosenFile>());
    mipo::platform::MessageBoxes::install(std::make_unique<Yes>());
    folder();
    mipo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_DiyImportSeries/real_time", "BM_FindSameFolder/real_time", 3.0);
    benchmark::Shutdown();
    return 0;
}
