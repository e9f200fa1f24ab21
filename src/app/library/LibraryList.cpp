/*
 * Empties the grouped list and registers the six list pictures before any row, so row picture
 * numbers index them. Then each group becomes a header with its rows, and the list repaints once.
 */
#include "app/library/LibraryList.h"

#include "app/library/LibraryArtwork.h"
#include "controls/pcsListBox.h"

namespace mipo::app {

void LibraryList::fill(controls::pcsListBox& Picasa, const LibraryModel& model)
{
    Picasa.InitializeListBox();
    for (int i = 0; i < 6; ++i)
        Picasa.AddImage(controls::makePicture(LibraryArtwork::listPicture(i)));
    for (int h = 0; h < model.groups.size(); ++h) {
        const LibraryGroup& group = model.groups[h];
        Picasa.AddHeader(group.key, group.caption);
        for (int i = 0; i < group.rows.size(); ++i) {
            const LibraryRow& row = group.rows[i];
            // The item index i also counts separator rows, so it matches the {group, row}
            // addresses that LibrarySelection records.
            Picasa.AddItem(h, row.text, static_cast<qint16>(row.picture), row.separator);
            if (row.separator)
                continue;
            Picasa.setItemData(h, i, row.itemData());
            Picasa.setCustomItemHeight(h, i, 30.0f);
            Picasa.setCustomItemSpacing(h, i, 30.0f);
        }
    }
    Picasa.RedrawAll();
}

} // namespace mipo::app
