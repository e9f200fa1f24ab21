#include "app/player/PlayerMovieFile.h"

#include "app/player/qorPlayer.h"
#include "platform/Random.h"
#include "platform/RunFolder.h"
#include "platform/WrittenFile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace mipo::app {

std::unique_ptr<PlayerMovieFile> PlayerMovieFile::create(const QString& tempFolder)
{
    QString folder = tempFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A full range of names taken is not worth waiting for; a few hundred tries
    // find a free one unless someone is filling the folder on purpose.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int number = int(platform::Random::next() * 100000) + 187;
        const QString path = folder + QString::number(number);
        platform::WriteFailure failure;
        const int fd = platform::openForWriting(path, platform::WriteMode::New, &failure, 0600);
        if (fd < 0) {
            if (failure.problem == platform::FileProblem::Taken)
                continue;
            return nullptr;
        }
        ::close(fd);
        std::unique_ptr<PlayerMovieFile> file(new PlayerMovieFile(path));
        if (!qorPlayer::ExtractResFile(101, path))
            return nullptr; // the destructor removes the empty file
        return file;
    }
    return nullptr;
}

std::unique_ptr<PlayerMovieFile> PlayerMovieFile::createForThisRun()
{
    const QString run = platform::RunFolder::current();
    return create(run.isEmpty() ? QDir::tempPath() : run);
}

PlayerMovieFile::~PlayerMovieFile()
{
    QFile::remove(path_);
}

} // namespace mipo::app
