// Message boxes whose texts name long files, on the screen the test runs on
// (screen-*.json, an offscreen screen whose windows have a frame of their
// own): every box fits the screen, frame and buttons included, and shows the
// names in its text whole or cut in their middle, the rest of it whole.
#include "platform/gui/ProgramLook.h"
#include "platform/gui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QLabel>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// A text made of the program's own words and names between them.
struct Composed {
    QStringList words; // one more than the names: before, between and after them
    QStringList names;
    QString text() const
    {
        QString t = words.value(0);
        for (qsizetype i = 0; i < names.size(); ++i)
            t += names[i] + words.value(i + 1);
        return t;
    }
};

// Why the shown text is not the composed one with each name whole or cut in
// its middle ("…" between a beginning and an end of it); empty when it is.
std::string howShownDiffers(const QString& shown, const Composed& c)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i <= c.names.size(); ++i) {
        const QString& word = c.words.value(i);
        if (shown.mid(at, word.size()) != word)
            return "the words \"" + word.toStdString() + "\" are not whole at " + std::to_string(at);
        at += word.size();
        if (i == c.names.size())
            return at == shown.size() ? std::string() : "more text than composed";
        const QString& next = c.words.value(i + 1);
        const qsizetype end = next.isEmpty() ? shown.size() : shown.indexOf(next, at);
        if (end < 0)
            return "the words \"" + next.toStdString() + "\" are missing";
        const QString name = shown.mid(at, end - at);
        at = end;
        if (name == c.names[i])
            continue;
        const qsizetype dot = name.indexOf(QStringLiteral("\u2026"));
        const QString head = name.left(dot), tail = name.mid(dot + 1);
        if (dot <= 0 || tail.isEmpty() || !c.names[i].startsWith(head) || !c.names[i].endsWith(tail)
            || head.size() + tail.size() >= c.names[i].size())
            return "the name \"" + name.toStdString() + "\" is neither whole nor cut in its middle";
    }
    return {};
}

// The widest piece of the text that a line cannot break.
int widestUnbroken(const QString& text, const QFontMetrics& metrics)
{
    int widest = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype from = 0, to = breaks.toNextBoundary(); to > 0; from = to, to = breaks.toNextBoundary())
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(from, to - from).trimmed()));
    return widest;
}

Composed failures(const QString& nameOf)
{
    Composed c{{QStringLiteral("以下文件没有下载成功：\n")}, {}};
    for (int i = 1; i <= 10; ++i) {
        c.names << QStringLiteral("/home/user/下载/") + nameOf + QStringLiteral("_%1.flv").arg(i, 2, 10, QLatin1Char('0'));
        c.words << (i < 10 ? QStringLiteral("（无法写入）\n") : QStringLiteral("（无法写入）"));
    }
    return c;
}

// The joiner's summary names every group that failed, however many.
Composed joinFailures(const QString& nameOf, int count)
{
    Composed c{{QStringLiteral("部分视频没有合并成功！\n“")}, {}};
    for (int i = 1; i <= count; ++i) {
        c.names << QStringLiteral("/home/user/下载/") + nameOf + QString::number(i) + QStringLiteral("_01.flv");
        c.words << (i < count ? QStringLiteral("”已损坏或不完整。\n“") : QStringLiteral("”已损坏或不完整。"));
    }
    return c;
}

TEST(MessageBoxOnTheScreen, ABoxWithLongNamesFitsTheScreenAndShowsTheRestWhole)
{
    useProgramLook(QIcon());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.resize(961, 605);
    main.move(screen.center() - QPoint(480, 302));
    main.show();

    const QString ascii(243, u'a');
    const QString han = QStringLiteral("汉").repeated(81);
    const struct {
        const char* what;
        Composed text;
        MsgButtons buttons;
        bool whole; // every name fits whole
    } cases[] = {
        {"ten failures, 300 ASCII characters each", failures(ascii), MsgButtons::Ok, false},
        {"ten failures, 90 Chinese characters each", failures(han), MsgButtons::Ok, false},
        {"twenty join failures, 90 Chinese characters each", joinFailures(han, 20), MsgButtons::Ok, false},
        {"one long name in a sentence",
         {{QStringLiteral("下载文件已经存在于“"), QStringLiteral("”目录下！")}, {QStringLiteral("/home/user/") + ascii}},
         MsgButtons::Ok,
         false},
        {"a question about a long name",
         {{QStringLiteral("合集文件“"), QStringLiteral("”可能已经被修改，是否要保存修改？（是/否）")},
          {QStringLiteral("/home/user/") + han + ascii + QStringLiteral(".pmi")}},
         MsgButtons::YesNo,
         false},
        {"short names stay whole", failures(QStringLiteral("片名")), MsgButtons::Ok, true},
    };
    QtMessageBoxes boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QRect place;
        QString shown;
        int unbroken = 0, line = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                place = box->frameGeometry();
                shown = box->text();
                if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                    unbroken = widestUnbroken(shown, label->fontMetrics());
                    line = label->contentsRect().width();
                }
                box->buttons().value(0)->click();
            }
        });
        MsgRequest request{c.text.text(), QString(), c.buttons, MsgIcon::Exclamation, MsgDefault::Button1, &main};
        request.names = c.text.names;
        boxes.ask(request);
        ASSERT_FALSE(place.isEmpty()) << "no box";
        EXPECT_TRUE(screen.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
                                            << " on " << screen.width() << "x" << screen.height();
        EXPECT_LE(unbroken, line) << "a name runs past the edge of the box's text";
        EXPECT_EQ(howShownDiffers(shown, c.text), "") << shown.toStdString();
        if (c.whole) {
            EXPECT_EQ(shown.toStdString(), c.text.text().toStdString());
        }
    }
}

} // namespace
