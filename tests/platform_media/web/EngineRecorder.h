#pragma once

// Runs the scenarios of support/EngineScenarios.h over the real web engine,
// set up as every web pane's page is (platform/webengine/PaneEngineSetup.h),
// against the stand-in site, and records every report the engine gives, in
// the order it gives them, with the addresses as the scenarios name them.

#include "platform/EngineReports.h"
#include "support/EngineScenarios.h"
#include "support/SiteFixture.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class EngineRecorder {
public:
    // Writes the site's pages into the fixture's folder.
    explicit EngineRecorder(const SiteFixture& site);
    ~EngineRecorder();

    // The reports of one run of a scenario on a fresh page; a run that does
    // not come to rest in time gives what it recorded so far, and says so
    // in `problem`.
    QList<mipo::platform::EngineReport> run(const mipo::testing::Scenario& scenario, QString* problem = nullptr);

    // The real address of one of the site's, and back (an address of no
    // scenario's as it is).
    QUrl realUrl(const QString& path) const;
    QUrl scenarioUrl(const QUrl& real) const;
    // A page of the site that no scenario asks for.
    QUrl sentinelUrl() const { return sentinel_; }

private:
    class Run;
    QHash<QString, QUrl> real_;
    QHash<QString, QString> named_; // the real address, encoded, to the scenario's
    QUrl sentinel_;
};
