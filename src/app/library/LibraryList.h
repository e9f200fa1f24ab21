#pragma once

#include "app/library/LibraryScanner.h"

namespace mipo::controls {
class pcsListBox;
}

namespace mipo::app {

// Puts a built library into the grouped list: the six pictures, one header
// per group, its rows with their data, and the file rows' own height and
// spacing. The list is emptied first and repainted once at the end.
class LibraryList {
public:
    static void fill(controls::pcsListBox& Picasa, const LibraryModel& model);
};

} // namespace mipo::app
