#pragma once

#include "platform/RegularFile.h"

#include <QString>

namespace mipo::platform {

// What keeps a regular file that was read from being played.
enum class MediaFault {
    None,
    Empty,    // a regular file without a byte
    NotAGame, // a regular file that does not start as a Flash movie does
    Cut,      // an FLV video that ends before its first whole frame of sound or picture
};

// What stands at a path handed over for playing, or what the file there
// holds, looked at before a player gets it: players given a folder, an empty
// file or a text file answer with panels and texts of their own, so such
// files are caught here.
using MediaFileState = FileVerdict<MediaFault>;

// Exists, is a regular file (a link to one counts) that can be read and holds
// something; an FLV video (by its signature) also holds one whole frame of
// sound or picture.
//
// *picturesHeld (when given) says, from the same open of the file, whether
// it is an FLV video with pictures, read from its tags: a picture tag among
// its first ones, whole or the one the file ends in. Its header's flags do
// not count: some encoders (and joiners) announce sound and pictures whatever
// the file holds. A video whose first picture comes later than the tags read
// is left to the media player to judge.
MediaFileState checkMediaFile(const QString& path, bool* picturesHeld = nullptr);
// As checkMediaFile, and the file starts with a Flash movie's signature:
// "FWS" (plain), "CWS" (zlib) or "ZWS" (LZMA).
MediaFileState checkGameFile(const QString& path);

// What the player area says of a path that is no file it can read, after
// "无法播放：" (a video or a game) or "无法打开：" (a picture).
QString fileProblemText(FileProblem problem);
// The player area's texts for a file that cannot be played.
QString missingFileText();
QString unplayableFileText();
// The text for a file that cannot be played; empty for one that can.
QString mediaFileText(MediaFileState state);
// The same in plain words for the trace.
QString mediaFileCause(MediaFileState state);
// The text for a game when the program's Flash player part is missing.
QString missingGamePlayerText();

} // namespace mipo::platform
