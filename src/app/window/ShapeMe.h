#pragma once

#include <QImage>
#include <QRegion>
#include <QtGlobal>
#include <vector>

class QWidget;

namespace mipo::app {

// One horizontal run of key-coloured pixels in row y, columns start to end inclusive.
struct ShapeRun {
    int y, start, end;
    bool operator==(const ShapeRun&) const = default;
};

// The runs of `keyColour` (0x00BBGGRR) in a W x H surface, scanned over
// rows 0..H and columns 0..W inclusive; positions outside the image read as
// no colour, so every run ends within its own row.
std::vector<ShapeRun> ShapeMeRuns(const QImage& surface, qint32 keyColour, int W, int H);

// The rectangle (0, 0)-(W, H) with every run cut out.
QRegion ShapeMeRegion(const std::vector<ShapeRun>& runs, int W, int H);

// Turns the key-coloured pixels of exactly one target, a form or a picture
// box, into holes of its window shape. Both or neither is a misuse, reported
// in a message box, and changes nothing.
void ShapeMe(qint32 keyColour, bool rowScan, QWidget* form, QWidget* pictureBox);

} // namespace mipo::app
