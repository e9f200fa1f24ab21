/*
 * Turns text taken from a collection into an http or https address with a host, and hands only
 * that to xdg-open as a single argument, through a launcher that tests can swap.
 */
#include "app/collection/AuthorLink.h"

#include "platform/ProgramStart.h"

#include <QUrl>

namespace mipo::app {
namespace {

AuthorLink::Launcher& launcher()
{
    static AuthorLink::Launcher current = [](const QString& program, const QStringList& arguments) {
        return platform::StartProgram(program, arguments);
    };
    return current;
}

} // namespace

QString AuthorLink::webAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool AuthorLink::open(const QString& text)
{
    const QString address = webAddress(text);
    if (address.isEmpty())
        return false;
    return launcher()(QStringLiteral("xdg-open"), {address});
}

AuthorLink::Launcher AuthorLink::installLauncher(Launcher replacement)
{
    // The old launcher is handed back so that a test can put it in place again afterwards.
    Launcher previous = std::move(launcher());
    launcher() = std::move(replacement);
    return previous;
}

} // namespace mipo::app
