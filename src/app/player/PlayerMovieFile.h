#pragma once

#include <QString>
#include <memory>

namespace mipo::app {

// The temporary copy of the player movie that every player control loads.
// Its name is the temporary folder followed by a random whole number from 187
// to 100186 (no extension); the file is created exclusively with mode 0600,
// another number being drawn while a name is taken, and it is removed again
// when this object goes away.
class PlayerMovieFile {
public:
    // Creates and fills the file; nothing when no name could be taken or the
    // movie could not be written.
    static std::unique_ptr<PlayerMovieFile> create(const QString& tempFolder);
    // The same in the running program's own folder, which goes with the run
    // even when the program is killed (the next start removes it); in the
    // system's temporary folder only when the run has no folder.
    static std::unique_ptr<PlayerMovieFile> createForThisRun();
    ~PlayerMovieFile();
    PlayerMovieFile(const PlayerMovieFile&) = delete;
    PlayerMovieFile& operator=(const PlayerMovieFile&) = delete;

    const QString& path() const { return path_; }

private:
    explicit PlayerMovieFile(QString path)
        : path_(std::move(path))
    {
    }
    QString path_;
};

} // namespace mipo::app
