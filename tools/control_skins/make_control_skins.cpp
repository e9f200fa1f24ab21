// Writes the owner-drawn controls' skins as PNG files into the folder given
// (resources/controls/ in the source tree), which the controls compile in.

#include "control_skins/SkinDrawing.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto& file : mipo::controls::SkinDrawing::skinFiles()) {
        const QString path = out.filePath(file.name);
        if (!file.image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s %dx%d\n", qPrintable(path), file.image.width(), file.image.height());
    }
    return 0;
}
