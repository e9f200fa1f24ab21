/*
 * Checks four static helpers of qorPlayer and the movie file holder: extracting a numbered
 * resource to a path, creating a private, uniquely named movie file that is deleted with its
 * holder, finding a widget by its exact object name among all descendants, and taking the text
 * after a key on a command line.
 */
#include "app/player/PlayerMovieFile.h"
#include "app/player/qorPlayer.h"
#include "platform/Random.h"
#include "platform/media/PlayerMovieControl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mipo::app;

TEST(qorPlayer, ExtractResFileWritesTheMovieAndCutsALongerFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("movie");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A longer file already stands at the path, so the byte comparison below shows that
        // extraction truncates it rather than overwriting only its start.
        f.write(QByteArray(100000, 'x'));
    }
    ASSERT_TRUE(qorPlayer::ExtractResFile(101, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), qorPlayer::resourceBytes(101));
    EXPECT_TRUE(mipo::platform::PlayerMovieControl::isPlayerMovie(path));

    // An unknown resource number fails and creates nothing.
    EXPECT_FALSE(qorPlayer::ExtractResFile(999, dir.filePath("none")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none")));
}

TEST(qorPlayer, ExtractResFileRefusesALinkPlantedAtThePath)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The path is a symbolic link to another file; extraction must fail and leave that file's
    // bytes untouched.
    ASSERT_TRUE(QFile::link(victim, dir.filePath("movie")));
    EXPECT_FALSE(qorPlayer::ExtractResFile(101, dir.filePath("movie")));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
}

TEST(qorPlayer, MovieFileIsPrivateUniqueAndRemovedAtTheEnd)
{
    QTemporaryDir dir;
    mipo::platform::Random::seed(1234);
    const double first = mipo::platform::Random::next();
    // With seed 1234, this first draw is the one create makes after the reseed below, so this file
    // takes the first name it tries; the test reckons names as int(r * 100000) + 187, so r = 0.5
    // gives 50187, and the range 187..100186 is checked below.
    const QString taken = dir.filePath(QString::number(int(first * 100000) + 187));
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's");
    }
    mipo::platform::Random::seed(1234);
    QString path;
    {
        // The holder lives to the end of this block, and the check after the block shows that its
        // destruction deletes the file.
        auto movie = PlayerMovieFile::create(dir.path());
        ASSERT_TRUE(movie);
        path = movie->path();
        EXPECT_NE(path, taken);
        const int number = QFileInfo(path).fileName().toInt();
        EXPECT_GE(number, 187);
        EXPECT_LE(number, 100186);
        struct stat st { };
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        // Only the owner may read and write the movie.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_TRUE(mipo::platform::PlayerMovieControl::isPlayerMovie(path));
    }
    EXPECT_FALSE(QFile::exists(path));
    QFile other(taken);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "someone else's");
}

TEST(qorPlayer, ControlExistsMatchesTheExactNameAtAnyDepth)
{
    QWidget window;
    auto* area = new QWidget(&window);
    auto* control = new QWidget(area);
    control->setObjectName("flashplayer");
    EXPECT_TRUE(qorPlayer::ControlExists("flashplayer", &window));
    EXPECT_FALSE(qorPlayer::ControlExists("FlashPlayer", &window));
    EXPECT_FALSE(qorPlayer::ControlExists("flashplayer", nullptr));
    delete control;
    EXPECT_FALSE(qorPlayer::ControlExists("flashplayer", &window));
}

TEST(qorPlayer, GetCmdArgAnswersTheRestAfterTheKey)
{
    struct Case {
        const char* key;
        const char* line;
        const char* expected;
    };
    // Each case is key, line and expected answer: the answer is the rest after the key's first
    // occurrence, a missing key or one that differs in case gives an empty answer, and an empty
    // key gives the whole line.
    const Case cases[] = {
        {"-play ", "-play /g/x.swf", "/g/x.swf"},
        {"-play ", "/g/x.swf", ""},
        {"", "\"/g/a b.flv\"", "\"/g/a b.flv\""},
        {"", "", ""},
        {"x", "axbxc", "bxc"},
        {"-Play ", "-play /g/x.swf", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qorPlayer::GetCmdArg(c.key, c.line), c.expected) << c.key << " in " << c.line;
}
