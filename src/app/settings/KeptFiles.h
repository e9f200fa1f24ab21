#pragma once

#include "platform/NamedText.h"

#include <QString>

namespace mipo::app {

// The two files the program keeps for itself and rewrites as it runs: the
// settings file and the load list. Whatever the user put in the place of
// one (a folder, a FIFO, a device, a link to nothing) is left alone; the
// program goes on without keeping anything there, and says so once, at its
// start, rather than at every write.
class KeptFiles {
public:
    struct Place {
        QString what; // "设置文件"
        QString path; // empty when there is none (no download folder, no load list)
        QString lost; // what the user loses meanwhile: "更改的设置不会被保存"
        // Why what the file holds cannot be taken ("文件已损坏", "没有权限读取");
        // empty when it can, or when there is none.
        QString unreadable = {};
    };
    // One line for each place where nothing can be kept, and what the user
    // loses; empty when every file can be kept (also one missing, to be
    // made, or one that cannot be written only for now: a full disk). What
    // the user may not write stays so for the run, and is said.
    static platform::NamedText unkeptMessage(const QList<Place>& places);
    // The same for the trace: "<path>: <cause>" for each, empty when none.
    static QStringList unkeptCauses(const QList<Place>& places);
};

} // namespace mipo::app
