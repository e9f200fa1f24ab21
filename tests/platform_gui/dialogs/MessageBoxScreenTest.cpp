// Message boxes whose texts name long files, on the screen the test runs on
// (screen-*.json, an offscreen screen whose windows have a frame of their
// own): every box fits the screen, frame and buttons included, and shows the
// names in its text whole or cut so that they still tell themselves apart,
// the rest of it whole.
#include "platform/gui/ProgramLook.h"
#include "platform/gui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace mipo::platform;

namespace {

// A text made of the program's own words and names between them.
struct Composed {
    QStringList words; // one more than the names: before, between and after them
    QStringList names;
    NamedText text() const
    {
        NamedText t(words.value(0));
        for (qsizetype i = 0; i < names.size(); ++i)
            t.name(names[i]).say(words.value(i + 1));
        return t;
    }
};

// Whether `shown` is `name` cut so that it still tells itself apart: its
// start and its end with "…" between them ("/home/us…/片名_07.flv"), or the
// start and the end of its last part, the folder before it gone
// ("…/片名…_07.flv").
bool cutToTell(const QString& shown, const QString& name)
{
    const QStringList pieces = shown.split(QStringLiteral("\u2026"));
    if (shown.size() >= name.size() || pieces.last().isEmpty() || !name.endsWith(pieces.last()))
        return false;
    if (pieces.size() == 2)
        return name.startsWith(pieces[0]) && pieces[0].size() + pieces[1].size() < name.size();
    const QString last = name.mid(name.lastIndexOf(u'/', name.size() - 2));
    return pieces.size() == 3 && pieces[0].isEmpty() && pieces[1].size() > 1 && last.startsWith(pieces[1])
        && pieces[1].size() + pieces[2].size() < last.size();
}

// Why the shown text is not the composed one with each name whole or cut to
// tell itself apart; empty when it is. `names` gets the names as shown.
std::string howShownDiffers(const QString& shown, const Composed& c, QStringList* names = nullptr)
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
        if (names)
            names->append(name);
        if (name != c.names[i] && !cutToTell(name, c.names[i]))
            return "the name \"" + name.toStdString() + "\" is neither whole nor cut to tell it apart";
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

// Ten download failures, the files in `folder` named `nameOf` and a number
// after it, or before it.
Composed failures(const QString& nameOf, const QString& folder = QStringLiteral("/home/user/下载/"), bool numberFirst = false)
{
    Composed c{{QStringLiteral("以下文件没有下载成功：\n")}, {}};
    for (int i = 1; i <= 10; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        c.names << folder + (numberFirst ? number + nameOf : nameOf + u'_' + number) + QStringLiteral(".flv");
        c.words << (i < 10 ? QStringLiteral("（无法写入）\n") : QStringLiteral("（无法写入）"));
    }
    return c;
}

// The joiner's summary, each group that failed on a line of its own.
Composed joinFailures(const QString& nameOf, int count)
{
    Composed c{{QStringLiteral("部分视频没有合并成功！\n“")}, {}};
    for (int i = 1; i <= count; ++i) {
        c.names << QStringLiteral("/home/user/下载/") + nameOf + QString::number(i) + QStringLiteral("_01.flv");
        c.words << (i < count ? QStringLiteral("”已损坏或不完整。\n“") : QStringLiteral("”已损坏或不完整。"));
    }
    return c;
}

// The text with its first name also said in its words, before the name.
Composed alsoSaid(Composed c)
{
    c.words[0] = QStringLiteral("“") + c.names[0] + QStringLiteral("”开头的几组分段没有合并成功：\n“");
    return c;
}

// The joiner's summary of fifty segments, each alone in its set, with file
// names of 250 bytes that differ only in their first or their last
// letters, listed as every box lists files.
Composed loneSegments(bool differFirst)
{
    QList<NamedText> lines;
    QStringList names;
    for (int i = 1; i <= 50; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString file = differFirst ? number + QString(244, u'z') + QStringLiteral(".flv")
                                         : QString(244, u'z') + number + QStringLiteral(".flv");
        names << QStringLiteral("/home/user/下载/") + file;
        lines << NamedText::fill(QStringLiteral("“%1”只有一个分段。"), {names.last()});
    }
    Composed c{{QStringLiteral("部分视频没有合并成功！\n“")}, names.mid(0, MaxListedLines)};
    for (qsizetype i = 1; i < MaxListedLines; ++i)
        c.words << QStringLiteral("”只有一个分段。\n“");
    c.words << QStringLiteral("”只有一个分段。\n……另有 40 个文件");
    EXPECT_EQ(c.text(), NamedText(QStringLiteral("部分视频没有合并成功！\n")).add(listLines(lines)));
    return c;
}

// What a box showed of its text, and where it and its buttons were.
struct SeenBox {
    QRect place;
    QList<QRect> buttons;
    QString shown;
    int unbroken = 0; // the widest piece of the text a line cannot break
    int line = 0;     // the width of the text's lines
    QFont font;       // the text's
    int inkLines = 0; // the lines of text the label draws, counted in its picture
};

// The lines of text a label draws, counted in its picture: runs of rows
// that hold ink, a gap of a row or two (between an "i" and its dot) no end
// of a line.
int inkLines(QWidget& label)
{
    const QImage picture = label.grab().toImage();
    const QRgb ground = picture.pixel(0, 0);
    int runs = 0;
    int blank = 3;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < qGray(ground) - 64;
        runs += ink && blank >= 3 ? 1 : 0;
        blank = ink ? 0 : blank + 1;
    }
    return runs;
}

// Shows the box and notes what it showed before its first button closes it.
SeenBox showBox(QtMessageBoxes& boxes, const NamedText& text, MsgButtons buttons, QWidget& over)
{
    SeenBox seen;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            seen.place = box->frameGeometry();
            for (QAbstractButton* b : box->buttons())
                seen.buttons << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            seen.shown = box->text();
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seen.unbroken = widestUnbroken(seen.shown, label->fontMetrics());
                seen.line = label->contentsRect().width();
                seen.font = label->font();
                seen.inkLines = inkLines(*const_cast<QLabel*>(label));
            }
            box->buttons().value(0)->click();
        }
    });
    boxes.ask({text, QString(), buttons, MsgIcon::Exclamation, MsgDefault::Button1, &over});
    return seen;
}

std::string show(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class MessageBoxOnTheScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        useProgramLook(QIcon());
        main.resize(961, 605);
        main.move(screen.center() - QPoint(480, 302));
        main.show();
    }

    // The box, its frame and every one of its buttons inside the screen, and
    // no piece of its text wider than its lines.
    void expectFits(const SeenBox& seen)
    {
        ASSERT_FALSE(seen.place.isEmpty()) << "no box";
        EXPECT_TRUE(screen.contains(seen.place)) << "box " << show(seen.place) << " on " << show(screen);
        ASSERT_FALSE(seen.buttons.isEmpty());
        for (const QRect& button : seen.buttons)
            EXPECT_TRUE(screen.contains(button)) << "button " << show(button) << " on " << show(screen);
        EXPECT_LE(seen.unbroken, seen.line) << "a word runs past the edge of the box's text";
    }

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    QtMessageBoxes boxes;
};

TEST_F(MessageBoxOnTheScreen, ABoxWithLongNamesFitsTheScreenAndShowsTheRestWhole)
{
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
        {"fifty lone segments that differ first", loneSegments(true), MsgButtons::Ok, false},
        {"ten files deep in a folder that differ first",
         failures(QString(240, u'z'), QStringLiteral("/home/user/") + QString(150, u'd') + u'/', true), MsgButtons::Ok, false},
        {"fifty lone segments that differ last", loneSegments(false), MsgButtons::Ok, false},
        {"one long name in a sentence",
         {{QStringLiteral("下载文件已经存在于“"), QStringLiteral("”目录下！")}, {QStringLiteral("/home/user/") + ascii}},
         MsgButtons::Ok,
         false},
        {"a question about a long name",
         {{QStringLiteral("合集文件“"), QStringLiteral("”可能已经被修改，是否要保存修改？（是/否）")},
          {QStringLiteral("/home/user/") + han + ascii + QStringLiteral(".pmi")}},
         MsgButtons::YesNo,
         false},
        // The words say a name's letters too: only the name is cut.
        {"a name that the rest of the text also says", alsoSaid(joinFailures(han, 30)), MsgButtons::Ok, false},
        {"short names stay whole", failures(QStringLiteral("片名")), MsgButtons::Ok, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenBox seen = showBox(boxes, c.text.text(), c.buttons, main);
        expectFits(seen);
        QStringList shownNames;
        EXPECT_EQ(howShownDiffers(seen.shown, c.text, &shownNames), "") << seen.shown.toStdString();
        const QSet<QString> distinct(shownNames.cbegin(), shownNames.cend());
        EXPECT_EQ(distinct.size(), shownNames.size()) << "names cut alike: " << seen.shown.toStdString();
        if (c.whole) {
            EXPECT_EQ(seen.shown.toStdString(), c.text.text().text().toStdString());
        }
    }
}

// A name that the screen has room for is shown whole and on one line,
// however much wider than Qt's own boxes are that makes the box: on a large
// screen too a box takes the whole screen before it cuts a name, and a list
// of names broken at their slashes would seem to list more of them.
TEST_F(MessageBoxOnTheScreen, ANameTheScreenHasRoomForIsShownWholeOnOneLine)
{
    const QFontMetrics metrics(QApplication::font());
    // Wider than Qt's boxes are on a large screen, with room for the words
    // around it, the box's icon, margins and frame.
    QString name = QStringLiteral("/home/user/下载/");
    while (metrics.horizontalAdvance(name + QStringLiteral("a.flv")) < screen.width() - 400)
        name += u'a';
    name += QStringLiteral(".flv");
    const QString sentence = QStringLiteral("The rest of the text, in words that its lines break between. ");
    const struct {
        const char* what;
        Composed text;
    } cases[] = {
        {"one name in a sentence", {{QStringLiteral("下载文件已经存在于“"), QStringLiteral("”目录下！")}, {name}}},
        {"a list of names and a paragraph after it",
         {{QStringLiteral("以下文件没有下载成功：\n"), QStringLiteral("\n"), QStringLiteral("\n") + sentence.repeated(8)},
          {name, name.left(name.size() - 5) + QStringLiteral("b.flv")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenBox seen = showBox(boxes, c.text.text(), MsgButtons::Ok, main);
        expectFits(seen);
        EXPECT_EQ(seen.shown.toStdString(), c.text.text().text().toStdString())
            << "the box is " << seen.place.width() << " wide on a screen of " << screen.width();
        for (const QString& line : seen.shown.split(u'\n')) {
            if (line.contains(name.left(20))) {
                EXPECT_LE(QFontMetrics(seen.font).horizontalAdvance(line), seen.line)
                    << "a line that names a file breaks: " << line.toStdString();
            }
        }
    }
}

// A text too large for the screen even with its names cut, or one that says
// no name at all, still leaves the box on the screen with its buttons.
TEST_F(MessageBoxOnTheScreen, ABoxWithAnyTextFitsTheScreen)
{
    const QString path = QStringLiteral("/home/user/") + QString(300, u'a') + QStringLiteral(".mip");
    const QString sentence = QStringLiteral("合集的名称、介绍和单曲信息文字太多，无法生成！");
    const struct {
        const char* what;
        NamedText text;
        MsgButtons buttons;
    } cases[] = {
        {"fifty failures, not listed as boxes list files", joinFailures(QString(240, u'z'), 50).text(), MsgButtons::Ok},
        {"a path in a text that does not say it is one",
         QStringLiteral("无法写入合集文件：") + path + QStringLiteral("\n没有访问权限"), MsgButtons::Ok},
        {"three hundred lines", (sentence + u'\n').repeated(299) + sentence, MsgButtons::Ok},
        {"one paragraph of ten thousand characters, and a question",
         sentence.repeated(400) + QStringLiteral("\n是否继续？（是/否）"), MsgButtons::YesNo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectFits(showBox(boxes, c.text, c.buttons, main));
    }
}

// The causes in brackets that a line break splits ("（这不是普通文" / "件）").
QStringList brokenCauses(const SeenBox& seen)
{
    QStringList broken;
    const QList<qsizetype> starts = QtMessageBoxes::lineStarts(seen.shown, seen.font, seen.line);
    for (qsizetype open = seen.shown.indexOf(u'（'); open >= 0; open = seen.shown.indexOf(u'（', open + 1)) {
        const qsizetype close = seen.shown.indexOf(u'）', open);
        if (close < 0)
            break;
        if (std::any_of(starts.cbegin(), starts.cend(), [&](qsizetype at) { return at > open && at <= close; }))
            broken << seen.shown.mid(open, close + 1 - open);
    }
    return broken;
}

// A cause in brackets after a name, "（这不是普通文件）", reads as one: while
// the screen has room, the box is wider or its lines break elsewhere, with
// names of every length before it, in a text that says where they are and
// in one that does not.
TEST_F(MessageBoxOnTheScreen, ACauseInBracketsIsNeverBrokenWhileTheScreenHasRoom)
{
    const QString cause = QStringLiteral("（这不是普通文件）");
    for (int length = 20; length <= 300; length += 7) {
        for (const QString& letter : {QStringLiteral("a"), QStringLiteral("汉")}) {
            const QString name = QStringLiteral("/home/user/")
                + letter.repeated(letter == QLatin1String("a") ? length : length / 3) + QStringLiteral(".pmi");
            const struct {
                const char* what;
                NamedText text;
            } cases[] = {
                {"the name on a line of its own", NamedText(QStringLiteral("保存失败！\n")).name(name).say(cause)},
                {"the name in a sentence",
                 NamedText(QStringLiteral("老板键设置失败：无法写入设置文件 "))
                     .name(name)
                     .say(cause + QStringLiteral("，原来的老板键仍然有效！"))},
                {"a name nobody said was one", QStringLiteral("无法写入合集文件：") + name + cause},
                {"a save that asks for another place",
                 NamedText(QStringLiteral("保存失败！\n")).name(name).say(cause + QStringLiteral("\n请另选一个保存位置。"))},
                {"the start-up box",
                 NamedText(QStringLiteral("无法保存到以下位置，程序不会改动那里原有的东西：\n设置文件"))
                     .say(cause + QStringLiteral("：\n"))
                     .name(name)
                     .say(QStringLiteral("\n程序照常运行，但设置文件中的设置不会被使用，更改的设置不会被保存。"))},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(length) + " " + letter.toStdString());
                const SeenBox seen = showBox(boxes, c.text, MsgButtons::Ok, main);
                expectFits(seen);
                EXPECT_EQ(brokenCauses(seen), QStringList()) << seen.shown.toStdString();
                EXPECT_TRUE(seen.shown.contains(cause)) << seen.shown.toStdString();
                // The lines the box is told of are the lines it draws.
                EXPECT_EQ(seen.inkLines, QtMessageBoxes::lineStarts(seen.shown, seen.font, seen.line).size() + 1)
                    << seen.shown.toStdString();
            }
        }
    }
    // A folder of ten thousand characters typed into the settings page: its
    // name is cut, the field and the cause stay whole.
    const Composed tooLong{{QStringLiteral("无法创建“下载保存目录”："), QStringLiteral("（文件名太长），原来的目录保持不变！")},
                           {QStringLiteral("/home/user/") + QString(10000, u'a')}};
    const SeenBox seen = showBox(boxes, tooLong.text(), MsgButtons::Ok, main);
    expectFits(seen);
    EXPECT_EQ(brokenCauses(seen), QStringList()) << seen.shown.toStdString();
    QStringList shownNames;
    EXPECT_EQ(howShownDiffers(seen.shown, tooLong, &shownNames), "") << seen.shown.toStdString();
    EXPECT_TRUE(shownNames.value(0).contains(QStringLiteral("\u2026"))) << "not cut";
}

// Whether `text` may be cut at `at` and show no piece of a character as
// the user sees it: a letter keeps its accents, an emoji its halves and
// what joins it to the next.
bool wholeCharactersAt(const QString& text, qsizetype at)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(at);
    return characters.isAtBoundary();
}

// Where the pieces of a name shown cut ("head…tail" or "…/head…tail") were
// taken from it; empty when it was shown whole.
QList<qsizetype> cutsOf(const QString& shown, const QString& name)
{
    const QStringList pieces = shown.split(QStringLiteral("\u2026"));
    if (pieces.size() == 2)
        return {pieces[0].size(), name.size() - pieces[1].size()};
    if (pieces.size() == 3) {
        const qsizetype last = name.lastIndexOf(u'/', name.size() - 2);
        return {last + pieces[1].size(), name.size() - pieces[2].size()};
    }
    return {};
}

// Names and texts too long for the box lose whole characters, as the user
// sees them, never a piece of one: an accent left over would sit on the
// "…", half an emoji shows as a box.
TEST_F(MessageBoxOnTheScreen, NamesAndTextsAreCutOnWholeCharacters)
{
    const struct {
        const char* what;
        QString character; // as the user sees it, repeated to make the names
        int count;         // so many in a name: enough to cut it, where lines may break between them enough to fill the screen
        bool paragraph;    // also in a text that loses its middle
    } cases[] = {
        {"a letter and its combining accent", QStringLiteral("e\u0301"), 240, true},
        {"an emoji, two UTF-16 units", QStringLiteral("\U0001F600"), 600, true},
        {"a flag", QStringLiteral("\U0001F1E8\U0001F1F3"), 500, false},
        {"Chinese", QStringLiteral("汉"), 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // File names cut in their middle, and folders cut before a short
        // file name; the character at odd places too, so that a cut falls
        // next to it.
        const QString many = c.character.repeated(c.count / 2) + (c.character + u'd').repeated(c.count / 4);
        for (const Composed& text :
             {failures(many), failures(QStringLiteral("片"), QStringLiteral("/home/user/") + many + u'/')}) {
            const SeenBox seen = showBox(boxes, text.text(), MsgButtons::Ok, main);
            expectFits(seen);
            QStringList shownNames;
            EXPECT_EQ(howShownDiffers(seen.shown, text, &shownNames), "") << seen.shown.toStdString();
            for (qsizetype i = 0; i < shownNames.size(); ++i) {
                const QList<qsizetype> cuts = cutsOf(shownNames[i], text.names[i]);
                EXPECT_FALSE(cuts.isEmpty()) << "not cut: " << shownNames[i].toStdString();
                for (const qsizetype at : cuts)
                    EXPECT_TRUE(wholeCharactersAt(text.names[i], at)) << "cut at " << at << ": " << shownNames[i].toStdString();
            }
        }
        if (!c.paragraph)
            continue;
        // A text that even so is too long loses its middle.
        const QString paragraph = (QStringLiteral("合集") + c.character).repeated(2500);
        const SeenBox seen = showBox(boxes, paragraph, MsgButtons::Ok, main);
        expectFits(seen);
        const QStringList parts = seen.shown.split(QStringLiteral("\n……\n"));
        ASSERT_EQ(parts.size(), 2) << seen.shown.toStdString();
        EXPECT_TRUE(paragraph.startsWith(parts[0]) && wholeCharactersAt(paragraph, parts[0].size()));
        EXPECT_TRUE(paragraph.endsWith(parts[1]) && wholeCharactersAt(paragraph, paragraph.size() - parts[1].size()));
    }
}

} // namespace
