#pragma once

#include <QString>

namespace mipo::platform {

// The program's own folder and name, and the one way stored folder texts
// become local paths. Stored texts may come from Windows: "\" separators
// and the placeholder "{程序所在目录}" for the program folder.
class AppPaths {
public:
    // The folder of the program file, without a trailing separator.
    static QString programFolder();
    // The program file's name without its extension.
    static QString executableName();
    // The program file's full path.
    static QString executableFile();

    // Tests pretend the program lives elsewhere or is named otherwise; an
    // empty text goes back to the real one.
    static void setExecutableFile(const QString& path);

    static QString placeholder(); // "{程序所在目录}"

    // A setting or stored path made usable: the placeholder replaced by the
    // program folder, "\" turned into "/", doubled separators collapsed.
    static QString expand(const QString& stored);
    // The same for a program that lives in programFolder.
    static QString expand(const QString& stored, const QString& programFolder);
    // A path inside the program folder, given as stored ("update\x.exe").
    static QString programPath(const QString& relative);
    // "\" and "/" both separate; runs of separators become one.
    static QString toLocal(const QString& path);
};

} // namespace mipo::platform
