#pragma once

#include <QString>
#include <optional>

namespace mipo::app {

// The two timers that start items of the open collection, as decisions:
// the one-shot that plays the item clicked on the strip (TimerLSHJ, 200 ms)
// and the countdown before an opened collection starts by itself (TimerLX,
// one tick a second). The window owns the real timers and asks this class
// what each tick means.
class CollectionPlayTimers {
public:
    // --- TimerLSHJ ---
    // A click on strip element `element`: an item (1 and up) is played on the
    // next tick; the author element (0) cancels an item still waiting.
    void clickElement(int element);
    bool itemPending() const { return itemPending_; }
    // The strip was emptied or rebuilt: an item still waiting is no longer the one clicked.
    void cancelItem() { itemPending_ = false; }
    // The tick: the 1-based item to play, or nothing.
    std::optional<int> TimerLSHJ_Timer();

    // --- TimerLX ---
    // A collection was opened from the library with continuous play ticked.
    // The countdown keeps the collection's path, so that it opens that
    // collection when it runs out, even if the library was rebuilt meanwhile.
    void startCountdown(const QString& collectionPath);
    void stopCountdown() { countdownRunning_ = false; }
    bool countdownRunning() const { return countdownRunning_; }
    int LXCountdown() const { return countdown_; }
    // "9秒": the label text for the current count; empty once the countdown
    // has stopped, so that no number is left behind.
    QString countdownText() const;
    const QString& countdownPath() const { return countdownPath_; }

    enum class Tick { Idle, Counted, Expired };
    // Counted: the label shows countdownText(). Expired: the countdown stopped;
    // show the offline page, select countdownPath() and click item 1.
    Tick TimerLX_Timer();

private:
    bool itemPending_ = false;
    int CollectionItemNo_ = 0;
    bool countdownRunning_ = false;
    int countdown_ = 0;
    QString countdownPath_;
};

} // namespace mipo::app
