// Two copies of the program running at once under one user, each playing
// items of its own collection whose items have the same sizes as the other's.
// Each copy is an item_play_driver process: the real readers and run folder,
// without the window.
#include "CollectionFixture.h"

#include "collections/CollectionWriter.h"
#include "collections/MipReaders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <unistd.h>

using namespace mipo::collections;
using namespace mipo::collections::test;

namespace {

class Driver {
public:
    Driver(const QString& mip, const QString& tmp)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ITEM_PLAY_DRIVER), {mip});
        const QString first = readLine();
        if (first.startsWith(QLatin1String("folder ")))
            folder = first.mid(7);
    }
    ~Driver()
    {
        process.kill();
        process.waitForFinished();
    }

    // Status, reused flag and bytes of the played file, as printed.
    std::string play(int item)
    {
        process.write(QStringLiteral("play %1\n").arg(item).toUtf8());
        return readLine().toStdString();
    }
    bool endNormally()
    {
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QProcess process;
    QString folder;

private:
    QString readLine()
    {
        while (!process.canReadLine() && process.waitForReadyRead(10000)) { }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
};

class TwoRunsTest : public CollectionFixture { };

} // namespace

TEST_F(TwoRunsTest, TwoProgramsAtOncePlayTheirOwnItemsOfEqualSizes)
{
    // Two collections whose items differ only in their bytes.
    const AlbumInfo album = project({40, 60}, {0, 0}, 0, 0);
    const QByteArray itemsA[] = {pattern(40, 100), pattern(60, 101)};
    const QByteArray itemsB[] = {pattern(40, 7), pattern(60, 8)};
    const QString mipA = path(QStringLiteral("a.mip"));
    ASSERT_TRUE(CollectionWriter::Write(album, mipA).ok);
    write(QStringLiteral("单曲0.swf"), itemsB[0]);
    write(QStringLiteral("单曲1.swf"), itemsB[1]);
    const QString mipB = path(QStringLiteral("b.mip"));
    ASSERT_TRUE(CollectionWriter::Write(album, mipB).ok);

    QTemporaryDir tmp;
    Driver a(mipA, tmp.path());
    Driver b(mipB, tmp.path());
    const QString perUser = tmp.path() + QStringLiteral("/mipoview-") + QString::number(getuid());
    ASSERT_FALSE(a.folder.isEmpty());
    ASSERT_FALSE(b.folder.isEmpty());
    EXPECT_NE(a.folder, b.folder);
    EXPECT_EQ(QFileInfo(a.folder).path(), perUser);
    EXPECT_EQ(QFileInfo(b.folder).path(), perUser);

    // In lockstep, each item first extracted and then reused by both: the
    // reuse is where a shared folder would hand over the other's bytes.
    auto expected = [](const QByteArray& bytes, bool reused) {
        return QStringLiteral("%1 %2 %3")
            .arg(static_cast<int>(MipItemPlay::Status::Ready))
            .arg(reused ? 1 : 0)
            .arg(QString::fromLatin1(bytes.toHex()))
            .toStdString();
    };
    for (int item = 1; item <= 2; ++item)
        for (const bool reused : {false, true}) {
            SCOPED_TRACE(QStringLiteral("item %1%2").arg(item).arg(reused ? ", again" : "").toStdString());
            EXPECT_EQ(a.play(item), expected(itemsA[item - 1], reused));
            EXPECT_EQ(b.play(item), expected(itemsB[item - 1], reused));
        }

    EXPECT_TRUE(a.endNormally());
    EXPECT_TRUE(b.endNormally());
    EXPECT_FALSE(QFileInfo::exists(a.folder));
    EXPECT_FALSE(QFileInfo::exists(b.folder));
}
