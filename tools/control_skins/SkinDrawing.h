#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <vector>

// Draws the owner-drawn controls' skins. The controls do not draw them: they
// load the PNG files make_control_skins writes from these into
// resources/controls/. Sizes and layouts are those the controls cut their
// pieces from (see controls/Skins.h).
namespace mipo::controls::SkinDrawing {

// The 22 colours of the header skin's column 0, top to bottom, as &HBBGGRR.
const std::array<qint32, 22>& headerBarColumn();

QImage headerBar();     // 45 x 22
QImage scrollBar();     // 64 x 48
QImage progressFrame(); // 59 x 13
QImage progressBlank(); // 8 x 10
// The three 8 x 10 blocks of look 0-7 side by side, palest first: 24 x 10.
QImage progressLookStrip(int look);

struct SkinFile {
    QString name; // file name inside resources/controls/
    QImage image;
};
// Every skin under the name it is stored as.
std::vector<SkinFile> skinFiles();

} // namespace mipo::controls::SkinDrawing
