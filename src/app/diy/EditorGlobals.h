#pragma once

#include <QString>

namespace mipo::app {

// The DIY editor's values that its choosers, the project commands, the
// collection build and the screenshot and webcam windows share. All empty at
// start.
struct EditorGlobals {
    QString AvatarFile;     // the author avatar picture; album field 5
    QString AlbumThumbFile; // the album picture; album field 6
    QString ItemThumbFile;  // the thumbnail the next Add or Modify stores
    QString ShotFile;       // the movie the screenshot window opens
    QString ThumbMode;      // what the screenshot window makes: "DXSLT" item thumbnail, "ZJSLT" album picture
};

} // namespace mipo::app
