#pragma once

// How the page parser fuzz target turns an input into a parse, shared with
// the regression test that replays every input that once crashed.

#include "platform/AnsiCodec.h"
#include "platform/PageText.h"
#include "platform/SiteRoot.h"
#include "site_standin/ServicePage.h"
#include "web/PageParser.h"
#include "web/ServiceReply.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mipo::fuzz {

// The input is parts separated by the byte 0xFF (never part of code page 936
// text): the rule list's plain text, the address, the password, then pages.
// The rule list is enciphered into the parse service's page, so that the
// parser reads the fuzzer's rules; every other fetch, in order, answers
// with the next page (cycling), and so does every redirect lookup.
inline void parsePageAddress(const QByteArray& input)
{
    const QList<QByteArray> parts = input.split('\xFF');
    auto part = [&](qsizetype i) { return i < parts.size() ? parts[i] : QByteArray(); };
    const QString rulesUrl = platform::SiteRoot() + web::serviceInfo(web::Service::ParseRules).path;
    const QString rulesPage =
        QString::fromLatin1(site::ServicePage(web::Service::ParseRules, platform::AnsiCodec::fromAnsi(part(0))));
    QList<QString> pages;
    for (qsizetype i = 3; i < parts.size(); ++i)
        pages << platform::PageText(parts[i], {});
    qsizetype next = 0;
    auto nextPage = [&]() -> QString { return pages.isEmpty() ? QString() : pages[next++ % pages.size()]; };

    web::ParserHooks hooks;
    hooks.fetchPage = [&](const QString& url) { return url == rulesUrl ? rulesPage : nextPage(); };
    hooks.redirectTarget = [&](const QString&) { return nextPage(); };
    const web::ParseResult r =
        web::ParsePageAddress({platform::AnsiCodec::fromAnsi(part(1)), platform::AnsiCodec::fromAnsi(part(2))}, hooks);
    // The generic rule's two lists stay parallel; a success always names an address.
    using Outcome = web::ParseResult::Outcome;
    if (r.outcome == Outcome::GenericRule && (r.rawAddresses.size() != r.downloadAddresses.size() || r.rawAddresses.isEmpty()))
        __builtin_trap();
    if (r.outcome == Outcome::SiteRule && r.downloadAddresses.size() != 1)
        __builtin_trap();
    if ((r.outcome == Outcome::Failed || r.outcome == Outcome::MultiFileRefused) && !r.downloadAddresses.isEmpty())
        __builtin_trap();
}

} // namespace mipo::fuzz
