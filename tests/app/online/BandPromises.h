#pragma once

// The user band's promises, checked after every event of its pane once the
// online page has dealt with it; the first one broken is kept, with the
// event it followed.
#include "app/online/OnlinePages.h"
#include "platform/media/WebPane.h"

#include <QObject>
#include <QPointer>
#include <QString>

class BandPromises {
public:
    BandPromises(mipo::app::OnlinePages& online, mipo::platform::WebPane& band)
        : online_(&online)
    {
        using mipo::platform::NewWindowRequest;
        using mipo::platform::WebPane;
        // Connected after the online page's own handlers, so they run after them.
        QObject::connect(
            &band, &WebPane::BeforeNavigate2, &context_,
            [this](const QString& url, bool& cancel) {
                check(QStringLiteral("a navigation to ") + url + (cancel ? QStringLiteral(" (cancelled)") : QString()));
            },
            Qt::DirectConnection);
        QObject::connect(&band, &WebPane::NavigateComplete, &context_, [this](const QString& url, bool ok) {
            check((ok ? QStringLiteral("the arrival of ") : QStringLiteral("the failure of ")) + url);
        });
        QObject::connect(&band, &WebPane::NavigateError, &context_, [this](const QString& url, int status) {
            check(QStringLiteral("error %1 for %2").arg(status).arg(url));
        });
        QObject::connect(&band, &WebPane::NavigateEnded, &context_,
                         [this](const QString& url) { check(QStringLiteral("no page for ") + url); });
        QObject::connect(
            &band, &WebPane::NewWindow2, &context_, [this](NewWindowRequest&) { check(QStringLiteral("a window")); },
            Qt::DirectConnection);
    }

    // Empty while every promise held.
    const QString& broken() const { return broken_; }

private:
    void check(const QString& event)
    {
        // The window goes: its panes may still tell of what they stopped.
        if (!broken_.isEmpty() || !online_)
            return;
        if (const auto promise = online_->userBand().brokenPromise())
            broken_ = QStringLiteral("after %1: %2 (%3)").arg(event, *promise, online_->userBand().describe());
    }

    QPointer<mipo::app::OnlinePages> online_;
    QObject context_;
    QString broken_;
};
