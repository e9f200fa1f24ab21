#pragma once

// The orders of reports the real web engine gave in a scenario of
// EngineScenarios.h, kept as a text file each beside the test that records
// them (tests/platform_media/web/recorded/<scenario>.txt): every distinct
// order, without times, with how often it was seen, idle and beside busy
// loops.

#include "platform/EngineReports.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace mipo::testing {

// An order as compared: its reports' lines without the time.
QStringList orderLines(const QList<platform::EngineReport>& reports);

struct KeptOrder {
    QStringList lines;
    int idle = 0; // runs that gave it on a quiet machine
    int busy = 0; // and beside busy loops
};

struct KeptOrders {
    QString scenario;
    int idleRuns = 0;
    int busyRuns = 0;
    QList<KeptOrder> orders; // the most often seen first
};

// Adds one run's order.
void count(KeptOrders& kept, const QStringList& lines, bool busy);

QString formatKept(const KeptOrders& kept);
// Nothing when the text is not a kept file (or one of its orders is no
// order of reports).
std::optional<KeptOrders> parseKept(const QString& text);

// The folder of the kept files in the source tree, and one scenario's file.
QString keptFolder();
QString keptFile(const QString& scenario);
std::optional<KeptOrders> readKept(const QString& scenario);

} // namespace mipo::testing
