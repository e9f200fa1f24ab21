// Collection files for both readers; see FuzzInputs.h for the input format.
#include "FuzzInputs.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one temporary folder and its work folder, made on the first input, serve every
    // later input of the run.
    static QTemporaryDir dir;
    static const QString work = [] {
        const QString path = dir.filePath(QStringLiteral("work"));
        QDir().mkpath(path);
        return path;
    }();
    // Every input gets the same collection path and work folder inside that one folder.
    mipo::fuzz::readCollection(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                               dir.filePath(QStringLiteral("fuzz.mip")), work);
    return 0;
}
