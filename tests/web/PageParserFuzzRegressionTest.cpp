// Replays, through the same path as the fuzz target, every input that once
// crashed the page-address parser (tests/web/fuzz-regressions/page_parser/)
// and the target's seed files. Each must run through and keep the parser's
// promises (checked inside the replay).
#include "../../fuzz/PageParserInput.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

TEST(PageParserFuzzRegressions, InputsRunThroughTheParser)
{
    QStringList files;
    for (const QString& root : {QStringLiteral(MIPO_SOURCE_DIR "/tests/web/fuzz-regressions/page_parser"),
                                QStringLiteral(MIPO_SOURCE_DIR "/fuzz/corpus/page_parser")}) {
        QDirIterator it(root, QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    ASSERT_FALSE(files.isEmpty()) << "the seed files are missing";
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        mipo::fuzz::parsePageAddress(file.readAll());
    }
}
