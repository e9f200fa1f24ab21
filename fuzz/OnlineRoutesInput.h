#pragma once

// Addresses from web pages through the online page's decisions: the input,
// read as UTF-8, is split at its first newline into the site's root and an
// address (no newline: a fixed root). Every decision runs on the address,
// and on it as a link; nothing may crash, and what the decisions promise
// is checked. Shared by the fuzz target and the test that replays its inputs.

#include "web/OnlineRoutes.h"

#include <QByteArray>
#include <QString>
#include <cstdlib>

namespace mipo::fuzz {

namespace routes {

inline void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace routes

inline void routeAddress(const QByteArray& data)
{
    using namespace web;
    const qsizetype size = data.size();
    const QString input = QString::fromUtf8(data);
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString root = newline >= 0 ? input.left(newline) : QStringLiteral("http://site.test");
    const QString url = newline >= 0 ? input.mid(newline + 1) : input;

    const PaneActions tree = treeNavigation(root, url);
    routes::check(tree.cancel == (url != root + QStringLiteral("/zodirezo/mipotree.htm")));
    treeNewWindow(url);
    treeNewWindow(std::nullopt);
    routes::check(mainNewWindow(root, url).mainNavigations.size() == 1);
    mainNewWindow(root, std::nullopt);
    // A marked link of the user pane is cancelled and goes to the main pane
    // with the "&" form of its mark cut out. (The root is the program's own
    // setting, so a mark inside it stays; cutting may join two halves into a
    // new mark, but never into more marks than there were.)
    const QString mark = QStringLiteral("qorflagmmuser=zodirezo");
    const QString joined = QLatin1Char('&') + mark;
    const PaneActions user = userNavigation(root, url);
    routes::check(user.cancel == url.contains(mark));
    if (user.cancel) {
        routes::check(!user.mainNavigations.isEmpty());
        const QString& to = user.mainNavigations.last();
        routes::check(to.size() <= url.size() && to.count(joined) <= url.count(joined));
        if (url.count(joined) > 0)
            routes::check(to.size() < url.size());
    }
    userNewWindow(url);

    const PageCommand command = readPageCommand(root, url);
    // Only the site's own pages command the window.
    if (command.kind != PageCommand::Kind::None)
        routes::check(url.startsWith(root + QLatin1Char('/')));
    if (command.playUrl)
        routes::check(command.kind == PageCommand::Kind::Download && !command.playUrl->contains(QStringLiteral("?url=")));

    // Encoded form values never split a field.
    const QByteArray body = loginBody(url, root);
    routes::check(body.count('&') == 1 && body.count('=') == 2);
    const QString search = searchAddress(root, url);
    routes::check(search.size() >= root.size());
    handOffBody(url);
    loginRefusal(url, root);
    searchRefusal(url);

    const int a = static_cast<int>(size) * 37 - 20000, b = static_cast<int>(url.size()) * 101 - 5000;
    wideLayout(a, b);
    fullLayout(a, b);
    normalLayout(a, b, b, a, 2640, 660, size % 2 == 0);
}

} // namespace mipo::fuzz
