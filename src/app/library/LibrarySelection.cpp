/*
 * Keeps three parallel lists with one entry per file row of the model: display name, path and
 * {group, row} address. After each rebuild it restores the playing and selected entries by
 * matching name and path.
 */
#include "app/library/LibrarySelection.h"

namespace mipo::app {

int LibrarySelection::rebuild(const LibraryModel& model)
{
    lstMipPath.clear();
    lstMip.clear();
    qorLstAry.clear();
    for (int h = 0; h < model.groups.size(); ++h) {
        const QList<LibraryRow>& rows = model.groups[h].rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].separator)
                continue;
            // The two trailing spaces are chopped back off by name().
            lstMipPath.append(rows[i].name + QStringLiteral("  "));
            lstMip.append(rows[i].path);
            qorLstAry.append({h, i});
        }
    }

    if (PlayingIndex >= 0)
        PlayingIndex = locate(playing_, PlayingIndex);
    // A selection is restored if it had a position or a remembered text; locate tries the old
    // position first, then scans, and gives -1 when the entry is gone.
    if (qorLstSel >= 0 || !qorLstStr.isEmpty())
        qorLstSel = locate({qorLstStr, selectedPath_}, qorLstSel);
    return qorLstSel;
}

int LibrarySelection::find(RowAddress address) const
{
    return static_cast<int>(qorLstAry.indexOf(address));
}

bool LibrarySelection::choose(int p)
{
    // Choosing the entry that plays is refused, so lstMipPath_Click stops at it.
    if (!isPosition(p) || p == PlayingIndex)
        return false;
    qorLstSel = p;
    qorLstStr = lstMipPath[p];
    selectedPath_ = lstMip[p];
    return true;
}

void LibrarySelection::setPlaying(int p)
{
    PlayingIndex = p;
    playing_ = identityAt(p);
}

void LibrarySelection::clearPlaying()
{
    PlayingIndex = -1;
    playing_ = {};
}

QString LibrarySelection::name(int p) const
{
    return isPosition(p) ? lstMipPath[p].chopped(2) : QString();
}

LibrarySelection::Identity LibrarySelection::identityAt(int p) const
{
    return isPosition(p) ? Identity{lstMipPath[p], lstMip[p]} : Identity{};
}

int LibrarySelection::locate(const Identity& who, int hint) const
{
    if (who.text.isEmpty())
        return -1;
    if (identityAt(hint) == who)
        return hint;
    for (int p = 0; p < count(); ++p)
        if (identityAt(p) == who)
            return p;
    return -1;
}

} // namespace mipo::app
