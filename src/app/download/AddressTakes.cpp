/*
 * Tracks, per trimmed address, a pending-parse flag, a count of running downloads and when the
 * last of them ended. state reports, in that order of precedence, parsing, downloading, or ended
 * within JustEndedFor. An entry is created by a begin call and dropped by forgetSettled once it
 * has been idle for JustEndedFor.
 */
#include "app/download/AddressTakes.h"

namespace mipo::app {

QString AddressTakes::key(const QString& address)
{
    // The box's spaces around an address do not make it another.
    return address.trimmed();
}

AddressTakes::State AddressTakes::state(const QString& address, Clock::time_point now) const
{
    const auto it = entries_.constFind(key(address));
    if (it == entries_.cend())
        return State::Settled;
    if (it->parsing)
        return State::Parsing;
    if (it->downloads > 0)
        return State::Downloading;
    // An entry that ended exactly JustEndedFor ago counts as settled, matching forgetSettled's >=.
    return now - it->ended < JustEndedFor ? State::JustEnded : State::Settled;
}

void AddressTakes::parseBegins(const QString& address)
{
    entries_[key(address)].parsing = true;
}

void AddressTakes::parseEnded(const QString& address, Clock::time_point now)
{
    const auto it = entries_.find(key(address));
    if (it == entries_.end())
        return;
    it->parsing = false;
    ended(it.key(), now);
}

void AddressTakes::downloadBegins(const QString& address)
{
    ++entries_[key(address)].downloads;
}

void AddressTakes::downloadEnded(const QString& address, Clock::time_point now)
{
    const auto it = entries_.find(key(address));
    // An end with no matching begin is ignored, so the count never goes below zero.
    if (it == entries_.end() || it->downloads == 0)
        return;
    --it->downloads;
    ended(it.key(), now);
}

void AddressTakes::ended(const QString& key, Clock::time_point now)
{
    Entry& entry = entries_[key];
    if (entry.parsing || entry.downloads > 0)
        return;
    entry.ended = now;
    // The entry just stamped survives because now − now is zero; only older idle entries are
    // erased.
    forgetSettled(now);
}

void AddressTakes::forgetSettled(Clock::time_point now)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->parsing && it->downloads == 0 && now - it->ended >= JustEndedFor)
            it = entries_.erase(it);
        else
            ++it;
    }
}

} // namespace mipo::app
