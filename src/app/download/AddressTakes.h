#pragma once

#include <QHash>
#include <QString>
#include <chrono>

namespace mipo::app {

// Whether a page address handed to the parser is a new request or one the
// download tools page is dealing with already. One wish often hands the same
// address over more than once: the typing that starts its parse by itself
// and then Enter, a second Enter, the text copied twice, the site's command
// after a copy. Every way of handing it over is asked here alike:
//
// | What the same address is doing           | Taken again? |
// |------------------------------------------|--------------|
// | its parse waits or runs                  | no           |
// | the download its parse started is queued | no           |
// | or runs                                  |              |
// | both ended less than JustEndedFor ago    | no           |
// | both ended longer ago (settled)          | yes          |
// | never handed over                        | yes          |
class AddressTakes {
public:
    using Clock = std::chrono::steady_clock;
    // Longer than the moment between an address's last letter (which starts
    // its parse) and Enter, or between two copies of one selection; shorter
    // than reading what a parse said and asking again on purpose.
    static constexpr std::chrono::milliseconds JustEndedFor{2000};

    enum class State { Settled, Parsing, Downloading, JustEnded };
    State state(const QString& address, Clock::time_point now) const;

    // The address's parse is asked for (it waits or runs from now on).
    void parseBegins(const QString& address);
    // Its parse has ended, its result applied (and so any download it started queued).
    void parseEnded(const QString& address, Clock::time_point now);
    // A download of what its parse found is queued, or has ended.
    void downloadBegins(const QString& address);
    void downloadEnded(const QString& address, Clock::time_point now);

private:
    struct Entry {
        bool parsing = false;
        int downloads = 0;
        Clock::time_point ended{};
    };
    static QString key(const QString& address);
    void ended(const QString& key, Clock::time_point now);
    // Entries settled by now say nothing any more.
    void forgetSettled(Clock::time_point now);

    QHash<QString, Entry> entries_;
};

} // namespace mipo::app
