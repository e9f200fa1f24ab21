#pragma once

// How the FLV fuzz target turns one input into the files the reader, the
// joiner and the player's media check see, shared with the test that replays
// every input that once crashed.

#include "platform/MediaFile.h"
#include "web/qorFlv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace mipo::fuzz {

// Input: one byte whose value modulo 3, plus 1, is the number of files, two
// bytes per further file giving (modulo what is left) the length of each file
// but the last, then the bytes of the files one after the other. A single
// file is joined with itself.
inline QStringList splitFlvInput(const QByteArray& input, const QString& folder)
{
    const auto* u = reinterpret_cast<const uchar*>(input.constData());
    const int files = input.isEmpty() ? 1 : u[0] % 3 + 1;
    qsizetype at = qMin<qsizetype>(input.size(), 1 + 2 * (files - 1));
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        qsizetype length = input.size() - at;
        if (i < files - 1 && 2 + 2 * i < input.size()) {
            const qsizetype stated = (u[1 + 2 * i] << 8) | u[2 + 2 * i];
            length = stated % (length + 1);
        }
        const QString path = QDir(folder).filePath(QStringLiteral("in_%1.flv").arg(i + 1));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(input.constData() + at, length);
        paths << path;
        at += length;
    }
    if (paths.size() == 1)
        paths << paths.first();
    return paths;
}

// The player's look at a file before it plays it: the check for a frame and
// the walk that tells whether it holds pictures, each over its own bounded
// run of tags.
inline void checkBeforePlaying(const QString& file)
{
    bool pictures = false;
    platform::checkMediaFile(file, &pictures);
}

// Every reader over each file, then the join of them all.
inline void readAndJoinFlv(const QByteArray& input, const QString& folder)
{
    using namespace mipo::web::qorFlv;
    const QStringList files = splitFlvInput(input, folder);
    for (const QString& file : files) {
        for (int n = 0; n <= 4; ++n)
            GetFlvTagInfo(file, n);
        GetFlvMetaValue(file, QStringLiteral("duration"));
        GetFlvMetaValue(file, QStringLiteral("number"));
        GetFlvMetaValue(file, QStringLiteral("title"));
        isJoinable(file);
        checkBeforePlaying(file);
    }
    const QString output = QDir(folder).filePath(QStringLiteral("joined.flv"));
    if (JoinFlvFiles(files, output)) {
        // A join that succeeded reads back as a file that can be joined again.
        GetFlvTagInfo(output, 0);
        GetFlvMetaValue(output, QStringLiteral("duration"));
        if (!isJoinable(output))
            __builtin_trap();
        checkBeforePlaying(output);
    }
}

} // namespace mipo::fuzz
