/*
 * Builds a sample collection for tests: item names and colours come first, then PNG pictures and
 * one-frame SWF movies are written into the work folder, and an album describing them goes to the
 * collection writer, which writes the target. Each returned item carries the movie path written
 * for it. Picture and file writes report nothing; only the writer's result sets ok and message.
 */
#include "SampleCollection.h"

#include "collections/AlbumInfo.h"
#include "collections/CollectionWriter.h"
#include "collections/ItemEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <vector>

namespace mipo::fixtures {
namespace {

QString writePicture(const QString& path, QColor colour, const QString& text)
{
    // A 100 by 64 picture of the plain colour with the text centred in white bold 22-pixel
    // letters.
    QImage image(100, 64, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    // The folder is made first so that saving into a fresh work folder has somewhere to go; the
    // path is returned whether or not the save worked.
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
    return path;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

} // namespace

QByteArray tinySwf(QRgb colour)
{
    QByteArray body;
    // The frame, 0..6000 x 0..4500 twips, as a RECT of 15-bit fields: 5 + 4 x 15 bits, first bit highest.
    std::vector<bool> bits;
    // Appends the low `count` bits of value, highest first; put(15, 5) gives 01111, the width of
    // each of the four fields.
    auto put = [&bits](quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    };
    put(15, 5);
    for (quint32 v : {0u, 6000u, 0u, 4500u})
        put(v, 15);
    // Rounds the bits up to whole bytes: 5 + 4 x 15 = 65 bits become 9 bytes, the last 7 bits
    // zero.
    QByteArray rect((int(bits.size()) + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            rect[int(i / 8)] = char(rect[int(i / 8)] | (0x80 >> (i % 8)));
    body += rect;
    body += QByteArray("\x00\x0C\x01\x00", 4); // 12 frames a second, one frame
    body += QByteArray("\x43\x02", 2);         // SetBackgroundColor, 3 bytes
    body += char(qRed(colour));
    body += char(qGreen(colour));
    body += char(qBlue(colour));
    body += QByteArray("\x40\x00\x00\x00", 4); // ShowFrame, End
    QByteArray swf("FWS\x08", 4);
    // The length counts the 8 header bytes too and is written lowest byte first.
    const quint32 length = 8 + body.size();
    for (int i = 0; i < 4; ++i)
        swf += char(length >> (8 * i));
    return swf + body;
}

SampleCollection SampleCollection::write(const QString& target, const QString& workFolder, int itemCount)
{
    SampleCollection sample;
    sample.avatarColour = QColor(0x55, 0x55, 0x55);
    sample.albumColour = QColor(0x2e, 0x7d, 0x32);
    const Item colours[] = {{QStringLiteral("红色"), QColor(0xc6, 0x28, 0x28), {}},
                            {QStringLiteral("绿色"), QColor(0x2e, 0x7d, 0x32), {}},
                            {QStringLiteral("蓝色"), QColor(0x15, 0x65, 0xc0), {}}};
    // A count of zero or less gives no items. From k = 3 on a round number is added: k = 4 gives
    // 绿色2, lightened to 120.
    for (int k = 0; k < itemCount; ++k) {
        Item item = colours[k % 3];
        if (k >= 3) {
            item.name += QString::number(k / 3 + 1);
            item.colour = item.colour.lighter(100 + 20 * (k / 3));
        }
        sample.items << item;
    }

    collections::AlbumInfo album;
    album.name = QStringLiteral("示例合集");
    album.author = QStringLiteral("mipoview");
    album.url = "https://example.org/";
    album.urlLabel = QStringLiteral("作者主页");
    album.introduction = QStringLiteral("三个单色小动画：红、绿、蓝。");
    album.avatarFile = writePicture(workFolder + "/pics/avatar.png", sample.avatarColour, QStringLiteral("作者"));
    album.albumThumbFile = writePicture(workFolder + "/pics/album.png", sample.albumColour, QStringLiteral("合集"));
    // k starts at 1, so files are named demo1.swf and 1.png.
    for (int k = 1; k <= sample.items.size(); ++k) {
        Item& item = sample.items[k - 1];
        item.movie = workFolder + QStringLiteral("/src/demo%1.swf").arg(k);
        writeFile(item.movie, tinySwf(item.colour.rgb()));
        // The second item has no thumbnail: its element keeps the placeholder.
        const QString thumb =
            k == 2 ? QString() : writePicture(workFolder + QStringLiteral("/pics/%1.png").arg(k), item.colour, item.name);
        album.items << collections::ItemEntry{item.name, item.movie, item.name + QStringLiteral("的单色画面"), thumb}.join();
    }
    // The target's folder is made so that a fresh build folder can take the collection.
    QDir().mkpath(QFileInfo(target).path());
    const collections::CollectionWriter::Result written = collections::CollectionWriter::Write(album, target);
    sample.ok = written.ok;
    sample.message = written.message;
    return sample;
}

} // namespace mipo::fixtures
