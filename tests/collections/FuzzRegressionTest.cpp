// Replays, through the same paths as the fuzz targets, every input that once
// crashed a reader (tests/collections/fuzz-regressions/<target>/) and the
// fuzz targets' seed files. Each must simply run through.
#include "../../fuzz/FuzzInputs.h"
#include "support/FuzzReplay.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList inputs(const QString& kind)
{
    return keptFuzzInputs(QStringLiteral("tests/collections/fuzz-regressions/") + kind, kind);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FuzzRegressions, CollectionInputsRunThroughBothReaders)
{
    const QStringList files = inputs(QStringLiteral("collection"));
    ASSERT_FALSE(files.isEmpty()) << "the seed files are missing";
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("work")));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        mipo::fuzz::readCollection(contents(file), dir.filePath(QStringLiteral("fuzz.mip")),
                                   dir.filePath(QStringLiteral("work")));
    }
}

TEST(FuzzRegressions, ProjectInputsRunThroughTheReader)
{
    const QStringList files = inputs(QStringLiteral("project"));
    ASSERT_FALSE(files.isEmpty()) << "the seed files are missing";
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        mipo::fuzz::readProject(contents(file));
    }
}
