/*
 * Checks that AuthorLink::open hands the launcher only http and https addresses, each as the
 * single argument to xdg-open. Surrounding spaces are trimmed, the scheme is lower-cased and inner
 * spaces are percent-encoded. Other schemes, bare names, text containing quotes and empty text are
 * refused without any call.
 */
#include "app/collection/AuthorLink.h"

#include <gtest/gtest.h>

using mipo::app::AuthorLink;

namespace {

TEST(AuthorLink, OnlyWebAddressesReachTheOpenerAsOneArgument)
{
    QStringList calls;
    // The launcher in place is kept and put back at the end, so that no other test sees the
    // recording one.
    AuthorLink::Launcher old = AuthorLink::installLauncher([&](const QString& program, const QStringList& args) {
        calls << program + " " + QString::number(args.size()) + " " + args.value(0);
        return true;
    });
    const struct {
        QString text;
        QString opened; // empty: refused
    } cases[] = {
        {"http://example.com/author", "http://example.com/author"},
        {"  HTTPS://example.com/a b  ", "https://example.com/a%20b"},
        {"file:///etc/passwd", ""},
        {"calc.exe", ""},
        {"http://x.com\"; rm -rf ~ #", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_EQ(AuthorLink::open(c.text), !c.opened.isEmpty()) << c.text.toStdString();
        // Each accepted text makes exactly one call.
        EXPECT_EQ(calls, c.opened.isEmpty() ? QStringList{} : QStringList{"xdg-open 1 " + c.opened});
    }
    AuthorLink::installLauncher(std::move(old));
}

} // namespace
