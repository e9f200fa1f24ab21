/*
 * Checks the imgList strip control, which lays its pictures side by side in square cells whose
 * side is the image size (16 by default). Each picture is cropped to its top-left square, and
 * changing the size redraws the strip at the new cell size. It also checks the reads that give no
 * picture, and the property-bag round trip.
 */
#include "controls/imgList.h"

#include <gtest/gtest.h>

using namespace mipo::controls;

namespace {

PictureRef solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return makePicture(image);
}

TEST(ImageStrip, PicturesSitSideBySideInSquares)
{
    imgList strip;
    EXPECT_EQ(strip.ImageCount(), 0);
    EXPECT_EQ(strip.width(), 0);
    EXPECT_EQ(strip.height(), 16);

    strip.setImage(solid(16, 16, qRgb(255, 0, 0)));
    strip.setImage(solid(16, 16, qRgb(0, 255, 0)));
    // The big picture is blue only in its left 16 columns, so any yellow in the strip would mean
    // more than the top-left 16 by 16 square was used.
    QImage big(40, 40, QImage::Format_RGB32);
    big.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 40; ++y)
        for (int x = 16; x < 40; ++x)
            big.setPixel(x, y, qRgb(255, 255, 0)); // only the top-left square may show
    strip.setImage(makePicture(big));

    EXPECT_EQ(strip.ImageCount(), 3);
    // Three cells of 16 give 48 by 16. The pixel at x 47 is column 15 of the third picture, which
    // is still blue.
    EXPECT_EQ(strip.size(), QSize(48, 16));
    EXPECT_EQ(strip.image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(strip.image().pixel(16, 15), qRgb(0, 255, 0));
    EXPECT_EQ(strip.image().pixel(32, 0), qRgb(0, 0, 255));
    EXPECT_EQ(strip.image().pixel(47, 15), qRgb(0, 0, 255));

    // At size 8 each cell is 8 wide, so the third picture now starts at x 16.
    strip.setImageSize(8);
    EXPECT_EQ(strip.size(), QSize(24, 8));
    EXPECT_EQ(strip.image().pixel(16, 0), qRgb(0, 0, 255));
}

TEST(ImageStrip, ReadsThatGiveNoPicture)
{
    imgList strip;
    const PictureRef second = solid(4, 4, qRgb(1, 2, 3));
    strip.setImage(solid(4, 4, 0));
    strip.setImage(second);
    strip.setImage(solid(4, 4, 0));
    EXPECT_EQ(strip.Image(), nullptr);
    // Setting the count to 10 leaves the three stored pictures as they are.
    strip.setImageCount(10);
    EXPECT_EQ(strip.ImageCount(), 3);
    EXPECT_EQ(strip.ImageData(1), second);
    // A numeric string is accepted as an index. Out-of-range numbers and non-numeric strings give
    // nullptr.
    EXPECT_EQ(strip.ImageData(QStringLiteral("1")), second);
    EXPECT_EQ(strip.ImageData(5), nullptr);
    EXPECT_EQ(strip.ImageData(-1), nullptr);
    EXPECT_EQ(strip.ImageData(QStringLiteral("x")), nullptr);
}

TEST(ImageStrip, PropertiesKeepTheLastIndexAndThePictures)
{
    imgList one;
    one.setImage(solid(16, 16, qRgb(9, 9, 9)));
    PropertyBag bag;
    one.UserControl_WriteProperties(bag);
    // ImageCount is stored as the last index, count − 1, so a single picture stores 0, which is
    // the default and is left out of the bag.
    EXPECT_FALSE(bag.contains(QStringLiteral("ImageCount"))); // last index 0 is the default
    EXPECT_TRUE(bag.contains(QStringLiteral("Image0")));

    imgList loaded;
    loaded.UserControl_ReadProperties(bag);
    EXPECT_EQ(loaded.ImageCount(), 1);
    EXPECT_EQ(loaded.ImageData(0), one.ImageData(0));
    EXPECT_EQ(loaded.ImageSize(), 16.0f);

    PropertyBag empty;
    imgList fresh;
    fresh.UserControl_WriteProperties(empty);
    // An empty strip writes a last index of −1, and reading that back gives a count of 0.
    EXPECT_EQ(empty.ReadProperty(QStringLiteral("ImageCount")).toInt(), -1);
    imgList emptyLoaded;
    emptyLoaded.UserControl_ReadProperties(empty);
    EXPECT_EQ(emptyLoaded.ImageCount(), 0);

    PropertyBag noSize;
    noSize.WriteProperty(QStringLiteral("ImageCount"), -1);
    imgList sized;
    sized.UserControl_ReadProperties(noSize);
    // This bag holds no image size, so the loaded size is 0, not the default of 16.
    EXPECT_EQ(sized.ImageSize(), 0.0f);
}

} // namespace
