#pragma once

// A later moment to check that something did not happen: a web pane of its
// own that fails against an address nobody answers and asks again after
// the plain waits, as every pane of a test does. Once it has tried again, a
// pane that failed before it would have tried again too.
#include "platform/webengine/WebEnginePane.h"
#include "support/WaitUntil.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

class PaneClock {
public:
    PaneClock()
        : pane_(std::make_unique<mipo::platform::WebEnginePane>(QStringLiteral("clock"), nullptr, [] { return 0.5; }))
    {
        // A port nobody listens on.
        pane_->Navigate(QStringLiteral("http://127.0.0.1:9/clock.htm"));
        QObject::connect(pane_->view()->page(), &QWebEnginePage::loadingChanged, [this](const QWebEngineLoadingInfo& i) {
            failures_ += i.status() == QWebEngineLoadingInfo::LoadFailedStatus;
        });
        waitUntil([&] { return failures_ > 0; }, 45000);
    }
    // Waits for the clock pane's next try, the first 5 s after it started.
    bool tick()
    {
        const int before = failures_;
        return waitUntil([&] { return failures_ > before; }, 70000);
    }

private:
    // Before the pane: its page still tells as it goes.
    int failures_ = 0;
    std::unique_ptr<mipo::platform::WebEnginePane> pane_;
};
