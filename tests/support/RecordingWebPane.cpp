/*
 * A web pane that loads nothing. Every navigation goes through navigate(): those the window asks
 * for (Navigate, NavigatePost) and those the page starts (pageNavigates). navigate() logs the
 * navigation, records it and lets BeforeNavigate2 handlers cancel it. The other methods raise, in
 * a real pane's order, the events that end a load or open a window. The factory gives every pane
 * it makes the same log and navigation list.
 */
#include "support/RecordingWebPane.h"

namespace mipo::platform {

RecordingWebPane::RecordingWebPane(const QString& name, std::shared_ptr<QStringList> log,
                                   std::shared_ptr<std::vector<RecordedNavigation>> navigations, QWidget* parent)
    : WebPane(parent)
    , name_(name)
    , log_(std::move(log))
    , navigations_(std::move(navigations))
{
    setObjectName(name);
}

bool RecordingWebPane::navigate(const QString& url, const QByteArray* postData, const QByteArray& headers)
{
    // Written before the handlers run, so what they start follows it.
    const qsizetype line = log_->size();
    log_->append(name_ + QLatin1Char(' ') + url);
    const size_t entry = navigations_->size();
    // post comes from whether a body was given, so NavigatePost with an empty body still counts as
    // a POST.
    navigations_->push_back({name_, url, postData ? *postData : QByteArray(), headers, postData != nullptr, false});
    bool cancel = false;
    emit BeforeNavigate2(url, cancel);
    if (cancel) {
        (*log_)[line] += QStringLiteral(" (cancelled)");
        (*navigations_)[entry].cancelled = true;
        return false;
    }
    // Only a navigation that went ahead changes LocationURL.
    location_ = url;
    return true;
}

void RecordingWebPane::Navigate(const QString& url)
{
    navigate(url, nullptr, {});
}

void RecordingWebPane::NavigatePost(const QString& url, const QByteArray& postData, const QByteArray& headers)
{
    navigate(url, &postData, headers);
}

bool RecordingWebPane::pageNavigates(const QString& url)
{
    return navigate(url, nullptr, {});
}

NewWindowRequest RecordingWebPane::pageOpensWindow(const QString& url, const std::optional<QString>& href)
{
    NewWindowRequest request;
    request.href = href;
    emit NewWindow2(request);
    switch (request.answer) {
    case NewWindowRequest::Answer::Open: log_->append(name_ + QStringLiteral(" window ") + url); break;
    case NewWindowRequest::Answer::Into:
        // An Into answer without a pane navigates nothing.
        if (request.into)
            request.into->Navigate(url);
        break;
    case NewWindowRequest::Answer::Cancel: break;
    }
    return request;
}

void RecordingWebPane::loadEnds(const QString& url, bool ok, int status)
{
    emit NavigateComplete(url, ok);
    if (!ok)
        emit NavigateError(url, status);
    emit DownloadComplete();
}

void RecordingWebPane::endsWithoutPage(const QString& url, bool file)
{
    emit NavigateEnded(url);
    if (file)
        emit FileNotShown(url);
    emit DownloadComplete();
}

WebPane* RecordingWebPaneFactory::create(const QString& name, QWidget* parent)
{
    return new RecordingWebPane(name, log, navigations, parent);
}

} // namespace mipo::platform
