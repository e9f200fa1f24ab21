#pragma once

#include "app/library/LibraryScanner.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mipo::app {

// A row of the library list: its header and its row number within that header.
struct RowAddress {
    int header = -1;
    int row = -1;
    friend bool operator==(const RowAddress&, const RowAddress&) = default;
};

// The flat view of the library behind the list: the hidden lists (display
// texts and full paths, one entry per file row, in list order), the map from
// list position to row, the highlighted entry and the entry that is shown.
//
// Both the highlighted entry (qorLstSel) and the shown one (PlayingIndex) are
// remembered by what they are, not only by where they were: after a rebuild
// they are looked up again, and they become -1 when their entry is gone, so
// neither can go on naming an entry the user did not choose.
class LibrarySelection {
public:
    QStringList lstMipPath; // "name  "
    QStringList lstMip;     // full paths
    QList<RowAddress> qorLstAry;
    int qorLstSel = -1;
    QString qorLstStr;
    int PlayingIndex = -1;

    int count() const { return lstMip.size(); }
    bool isPosition(int p) const { return p >= 0 && p < count(); }

    // Replaces the lists and the map with a new build and finds the
    // highlighted and the shown entries again. Returns the position the
    // selection goes back to, or -1 when nothing is to be selected.
    int rebuild(const LibraryModel& model);

    // The map row of a list row, or -1.
    int find(RowAddress address) const;

    // The library selection of position p (the selection handler's first
    // steps): false when p is no position or is the entry already shown.
    // Otherwise p becomes the highlighted entry.
    bool choose(int p);
    // p is now the entry shown in the player or the album panel.
    void setPlaying(int p);
    // Nothing is shown any more (the player was removed).
    void clearPlaying();

    // The display name of an entry, without the two spaces the hidden list adds.
    QString name(int p) const;

private:
    struct Identity {
        QString text, path;
        bool operator==(const Identity&) const = default;
    };
    Identity identityAt(int p) const;
    // The position of an entry: at the hint when it is still there, else the first match; -1 when gone.
    int locate(const Identity& who, int hint) const;

    QString selectedPath_;
    Identity playing_;
};

} // namespace mipo::app
