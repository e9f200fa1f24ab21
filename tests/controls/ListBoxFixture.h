#pragma once

#include "controls/Bgr.h"
#include "controls/Skins.h"
#include "controls/pcsListBox.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace mipo::controls::test {

// A list box of a given size with every default, laid out and painted.
inline std::unique_ptr<pcsListBox> makeList(int width = 160, int height = 408)
{
    auto list = std::make_unique<pcsListBox>();
    list->resize(width, height);
    list->RedrawAll();
    return list;
}

// The colour of a surface pixel as &HBBGGRR, so it compares with the
// control's own colour properties.
inline qint32 bgrAt(const pcsListBox& list, int x, int y)
{
    return rgbToBgr(list.surfaceImage().pixel(x, y));
}

// Row y of the loaded header skin's column 0 (the bar background) as &HBBGGRR.
inline qint32 headerSkinColumn(int y)
{
    return rgbToBgr(Skins::headerBar().pixel(0, y));
}

// Records the list's events in the order they are raised.
struct EventLog {
    std::vector<QString> events;

    explicit EventLog(pcsListBox& list)
    {
        QObject::connect(&list, &pcsListBox::MouseDown,
                         [this](int b, int, float, float) { add(QStringLiteral("MouseDown %1").arg(b)); });
        QObject::connect(&list, &pcsListBox::MouseUp,
                         [this](int b, int, float, float) { add(QStringLiteral("MouseUp %1").arg(b)); });
        QObject::connect(&list, &pcsListBox::ItemClick,
                         [this](qint32 r, qint32 i) { add(QStringLiteral("ItemClick %1:%2").arg(r).arg(i)); });
        QObject::connect(&list, &pcsListBox::ItemMove,
                         [this](qint32 r, qint32 i) { add(QStringLiteral("ItemMove %1:%2").arg(r).arg(i)); });
        QObject::connect(&list, &pcsListBox::HeaderClick, [this](qint32 i) { add(QStringLiteral("HeaderClick %1").arg(i)); });
        QObject::connect(&list, &pcsListBox::HeaderMove, [this](qint32 i) { add(QStringLiteral("HeaderMove %1").arg(i)); });
        QObject::connect(&list, &pcsListBox::Scroll, [this] { add(QStringLiteral("Scroll")); });
        QObject::connect(&list, &pcsListBox::Change, [this] { add(QStringLiteral("Change")); });
        QObject::connect(&list, &pcsListBox::Click, [this] { add(QStringLiteral("Click")); });
        QObject::connect(&list, &pcsListBox::DblClick, [this] { add(QStringLiteral("DblClick")); });
    }
    void add(const QString& e) { events.push_back(e); }
    void clear() { events.clear(); }
    int count(const QString& e) const { return int(std::count(events.begin(), events.end(), e)); }
    QStringList list() const
    {
        QStringList l;
        for (const QString& e : events)
            l << e;
        return l;
    }
};

} // namespace mipo::controls::test
