/*
 * Builds media files for tests by running ffmpeg on its generated lavfi sources. Each maker fills
 * in source and codec arguments and hands them to make, which returns the output path or an empty
 * string on any failure.
 */
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace TestMedia {

QString make(const QString& folder, const QString& name, const QStringList& args)
{
    // The file is written at folder/name; with -y ffmpeg replaces any file already there instead
    // of stopping to ask.
    const QString out = QDir(folder).filePath(name);
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-loglevel", "error"} + args + QStringList{out});
    // A run that does not finish within 60 seconds, crashes or exits non-zero gives an empty
    // string, and so does an output of zero bytes.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QFileInfo(out).size() > 0 ? out : QString();
}

QString flv(const QString& folder, const QString& name, const QString& codec, double seconds)
{
    const QString d = QString::number(seconds);
    // Video and tone share the same duration text, so both streams end together; 1.5 seconds gives
    // duration=1.5 to each source.
    QStringList args{"-f",   "lavfi", "-i", "testsrc=duration=" + d + ":size=320x240:rate=10",
                     "-f",   "lavfi", "-i", "sine=duration=" + d,
                     "-c:v", codec};
    // Only libx264 is given -pix_fmt yuv420p; flv1 keeps ffmpeg's default pixel format.
    if (codec == QLatin1String("libx264"))
        args << "-pix_fmt"
             << "yuv420p";
    // Audio is always MP3 at 44100 Hz, whatever the video codec.
    args << "-c:a"
         << "libmp3lame"
         << "-ar"
         << "44100";
    return make(folder, name, args);
}

QString mp3(const QString& folder, const QString& name, double seconds)
{
    return make(folder, name, {"-f", "lavfi", "-i", "sine=duration=" + QString::number(seconds), "-c:a", "libmp3lame"});
}

QString soundFlv(const QString& folder, const QString& name, const QString& codec, double seconds, char flags)
{
    const QString out = make(folder, name, {"-f", "lavfi", "-i", "sine=duration=" + QString::number(seconds), "-c:a", codec});
    QFile file(out);
    // Byte 4 is replaced in place with flags. An empty string is returned if ffmpeg failed, or if
    // the file cannot be opened, sought or written, though a file already made stays on disk.
    if (out.isEmpty() || !file.open(QIODevice::ReadWrite) || !file.seek(4) || file.write(&flags, 1) != 1)
        return {};
    return out;
}

QString jpg(const QString& folder, const QString& name, const QString& colour)
{
    return make(folder, name, {"-f", "lavfi", "-i", "color=c=" + colour + ":s=64x48", "-frames:v", "1", "-q:v", "2"});
}

QString gif(const QString& folder, const QString& name)
{
    // Two 0.2-second clips of different colours are joined and written at 10 frames a second,
    // about two frames of each; -loop 0 makes the GIF repeat.
    return make(folder, name,
                {"-f", "lavfi", "-i", "color=c=0x00ff00:s=64x48:d=0.2", "-f", "lavfi", "-i", "color=c=0xff00ff:s=64x48:d=0.2",
                 "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-r", "10", "-loop", "0"});
}

} // namespace TestMedia
