#pragma once

#include <QString>
#include <QStringList>

// Media files made for a test by ffmpeg in a folder of the test's own.
namespace TestMedia {

// Runs ffmpeg with these arguments (after -y -loglevel error) and answers the
// output path, or an empty text when ffmpeg failed.
QString make(const QString& folder, const QString& name, const QStringList& args);

// A video of `seconds` with test pattern and tone: "flv1" (Sorenson H.263) or "libx264".
QString flv(const QString& folder, const QString& name, const QString& codec, double seconds = 1.0);
QString mp3(const QString& folder, const QString& name, double seconds = 1.0);
// An FLV of a tone alone ("libmp3lame" or "aac") whose header's flags byte
// says `flags`: 0x04 for sound, or 0x05 for sound and pictures, as some
// encoders write it whatever the file holds.
QString soundFlv(const QString& folder, const QString& name, const QString& codec, double seconds = 1.0, char flags = 0x05);
// A picture filled with one colour (#rrggbb) at 64x48.
QString jpg(const QString& folder, const QString& name, const QString& colour);
// An animated GIF of two differently coloured frames.
QString gif(const QString& folder, const QString& name);

} // namespace TestMedia
