#include "control_skins/SkinDrawing.h"
#include "controls/Bgr.h"
#include "controls/Skins.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace mipo::controls;

namespace {

// Empty when the two images match pixel for pixel, else where they part.
std::string difference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected "
            + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

// The committed files are what the generator draws today: a change to the
// drawing without regenerating them (or an edit to a file) shows here.
TEST(ControlSkins, CommittedFilesAreWhatTheGeneratorDraws)
{
    const QDir folder(QStringLiteral(MIPO_SOURCE_DIR "/resources/controls"));
    QStringList expectedNames;
    for (const auto& file : SkinDrawing::skinFiles()) {
        expectedNames << file.name;
        const QImage stored(folder.filePath(file.name));
        ASSERT_FALSE(stored.isNull()) << file.name.toStdString();
        EXPECT_EQ(difference(stored, file.image), "") << file.name.toStdString();
    }
    QStringList present = folder.entryList(QDir::Files);
    present.sort();
    expectedNames.sort();
    EXPECT_EQ(present, expectedNames);
}

// What the controls load at run time (compiled in) has the drawn sizes and
// pixels; the header skin's column 0 holds the bar colours top to bottom.
TEST(ControlSkins, LoadedSkinsMatchTheDrawing)
{
    struct Case {
        const char* name;
        const QImage& loaded;
        QSize size;
        QImage drawn;
    };
    std::vector<Case> cases = {
        {"header bar", Skins::headerBar(), {45, 22}, SkinDrawing::headerBar()},
        {"scroll bar", Skins::scrollBar(), {64, 48}, SkinDrawing::scrollBar()},
        {"progress frame", Skins::progressFrame(), {59, 13}, SkinDrawing::progressFrame()},
        {"progress blank", Skins::progressBlank(), {8, 10}, SkinDrawing::progressBlank()},
    };
    for (int look = 0; look < 8; ++look) {
        const QImage strip = SkinDrawing::progressLookStrip(look);
        for (int k = 0; k < 3; ++k)
            cases.push_back(
                {"progress look", Skins::progressLook(look)[static_cast<size_t>(k)], {8, 10}, strip.copy(8 * k, 0, 8, 10)});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string what = std::string(c.name) + " #" + std::to_string(i);
        EXPECT_EQ(c.loaded.size(), c.size) << what;
        EXPECT_EQ(difference(c.loaded, c.drawn), "") << what;
    }

    const auto& column = SkinDrawing::headerBarColumn();
    for (int y = 0; y < 22; ++y)
        EXPECT_EQ(rgbToBgr(Skins::headerBar().pixel(0, y)), column[static_cast<size_t>(y)]) << y;
}

} // namespace
