/*
 * Keeps the orders in which the real engine gave its reports for a scenario, as a text file in the
 * source tree. count folds one run's report lines into a tally of distinct orders, formatKept
 * writes the tally and parseKept reads it back. Each order is counted apart for quiet and busy
 * runs; the order numbers and totals in the file are recomputed on writing and ignored on reading.
 */
#include "support/RecordedOrders.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace mipo::testing {

QStringList orderLines(const QList<platform::EngineReport>& reports)
{
    QStringList lines;
    for (const platform::EngineReport& r : reports)
        lines << platform::formatReport(r, {}, false);
    return lines;
}

void count(KeptOrders& kept, const QStringList& lines, bool busy)
{
    ++(busy ? kept.busyRuns : kept.idleRuns);
    // Orders match only when all their lines are equal; an unseen one is appended at the end.
    auto it = std::find_if(kept.orders.begin(), kept.orders.end(), [&](const KeptOrder& o) { return o.lines == lines; });
    if (it == kept.orders.end())
        it = kept.orders.insert(kept.orders.end(), KeptOrder{lines});
    ++(busy ? it->busy : it->idle);
    // The sort is stable, so orders seen equally often keep their place: a new order seen once
    // stays behind an older one also seen once.
    std::stable_sort(kept.orders.begin(), kept.orders.end(),
                     [](const KeptOrder& a, const KeptOrder& b) { return a.idle + a.busy > b.idle + b.busy; });
}

QString formatKept(const KeptOrders& kept)
{
    QString text = QStringLiteral("# The orders of reports the real engine gave in the scenario %1: %2 runs on a quiet machine, "
                                  "%3 beside busy loops.\n# Written by EngineRecording.RecordAgain (see docs/testing.md); "
                                  "times left out.\n")
                       .arg(kept.scenario)
                       .arg(kept.idleRuns)
                       .arg(kept.busyRuns);
    for (qsizetype i = 0; i < kept.orders.size(); ++i) {
        const KeptOrder& o = kept.orders[i];
        // Orders are numbered from 1; with 3 quiet and 1 busy run this reads "seen 4 times, 3
        // quiet, 1 busy".
        text += QStringLiteral("\n# order %1: seen %2 times, %3 quiet, %4 busy\n")
                    .arg(i + 1)
                    .arg(o.idle + o.busy)
                    .arg(o.idle)
                    .arg(o.busy);
        text += o.lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

std::optional<KeptOrders> parseKept(const QString& text)
{
    static const QRegularExpression head(QStringLiteral("^# The orders of reports the real engine gave in the scenario (\\S+): "
                                                        "(\\d+) runs on a quiet machine, (\\d+) beside busy loops\\.$"));
    static const QRegularExpression orderHead(QStringLiteral("^# order \\d+: seen \\d+ times, (\\d+) quiet, (\\d+) busy$"));
    KeptOrders kept;
    bool headed = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = head.match(line); m.hasMatch()) {
            kept.scenario = m.captured(1);
            kept.idleRuns = m.captured(2).toInt();
            kept.busyRuns = m.captured(3).toInt();
            headed = true;
        } else if (const QRegularExpressionMatch o = orderHead.match(line); o.hasMatch()) {
            // Only the quiet and busy counts are taken; the number and total come back from
            // formatKept.
            kept.orders.append({{}, o.captured(1).toInt(), o.captured(2).toInt()});
        } else if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (kept.orders.isEmpty() || !platform::parseReport(line)) {
            return std::nullopt;
        } else {
            kept.orders.last().lines << line;
        }
    }
    // Text without the header line, empty text included, is refused.
    if (!headed)
        return std::nullopt;
    return kept;
}

QString keptFolder()
{
    return QStringLiteral(MIPO_SOURCE_DIR "/tests/platform_media/web/recorded");
}

QString keptFile(const QString& scenario)
{
    return keptFolder() + QLatin1Char('/') + scenario + QStringLiteral(".txt");
}

std::optional<KeptOrders> readKept(const QString& scenario)
{
    QFile file(keptFile(scenario));
    // A scenario with no readable file gives no orders, as does one whose file fails to parse.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseKept(QString::fromUtf8(file.readAll()));
}

} // namespace mipo::testing
