#include "platform/gui/QtMessageBoxes.h"

#include "platform/gui/ShutDown.h"
#include "platform/gui/WindowPlace.h"

#include <QApplication>
#include <QChildEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <utility>

namespace mipo::platform {

namespace {

// The answer of a box closed without a button: its own escape answer.
MsgResult escapeAnswer(MsgButtons buttons)
{
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (buttons == MsgButtons::YesNo)
        return MsgResult::No;
    return MsgResult::Cancel;
}

QWidget* shownWindowOf(const QObject* object)
{
    for (; object; object = object->parent()) {
        if (const auto* widget = qobject_cast<const QWidget*>(object)) {
            QWidget* window = widget->window();
            return window->isVisible() && !window->isMinimized() ? window : nullptr;
        }
    }
    return nullptr;
}

// The box sets its own fixed size from its layout whenever the layout asks,
// on showing and again once its buttons have settled: a size set from
// outside lasts only until then. So a width the box must have goes into the
// layout, as a strut across the whole box.
class WidthStrut : public QSpacerItem {
public:
    explicit WidthStrut(int wide)
        : QSpacerItem(wide, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)
    {
    }
};

// Makes the box at least `width` wide, its frame left out.
void setLeastWidth(QMessageBox& box, int width)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins() + box.contentsMargins();
    const int strutWidth = std::max(0, width - margins.left() - margins.right());
    for (int i = 0; i < grid->count(); ++i) {
        if (auto* strut = dynamic_cast<WidthStrut*>(grid->itemAt(i)->spacerItem())) {
            strut->changeSize(strutWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            grid->invalidate();
            return;
        }
    }
    grid->addItem(new WidthStrut(strutWidth), grid->rowCount(), 0, 1, grid->columnCount());
}

// Qt keeps a box to 800 pixels or so on a screen wider than 1024, however
// wide the screen: names would be cut that the screen has room for. This box
// takes the width its layout asks for (the strut the program set), as much
// of it as its screen holds, each time Qt has sized it.
class ScreenWideBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        // Once wider than Qt would have it, the box is not sized by Qt
        // again when its layout asks (its buttons settle after it is shown):
        // Qt would shrink it to its limit before it grew again, and a window
        // manager may move a shown box that shrinks and grows.
        if (event->type() == QEvent::LayoutRequest && widened_) {
            const bool handled = QDialog::event(event);
            widen();
            return handled;
        }
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            widen();
        return handled;
    }
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        widen();
    }

private:
    void widen()
    {
        QLayout* grid = layout();
        if (!grid || !isVisible())
            return;
        const QSize room = roomOnScreen(*this);
        int wanted = grid->totalMinimumSize().width();
        if (room.isValid())
            wanted = std::min(wanted, room.width());
        if (wanted <= width())
            return;
        grid->activate();
        setFixedSize(wanted, grid->hasHeightForWidth() ? grid->totalHeightForWidth(wanted) : grid->totalMinimumSize().height());
        widened_ = true;
    }

    bool widened_ = false;
};

// The box lays itself out now, so that its size is the one it shows.
void layOut(QMessageBox& box)
{
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&box, &layout);
}

const QString Ellipsis = QStringLiteral("\u2026");

// `at`, or the nearest place before it (or after it, `later`) that lies
// between two characters as the user sees them: a letter keeps its accents,
// an emoji its two halves and whatever joins it to the next.
qsizetype wholeCharacters(QStringView text, qsizetype at, bool later)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(at);
    if (characters.isAtBoundary())
        return at;
    return later ? characters.toNextBoundary() : characters.toPreviousBoundary();
}

// How much of the text's start (or end) fits `width` pixels, a character
// never split.
qsizetype partThatFits(QStringView text, const QFontMetrics& metrics, int width, bool fromEnd = false)
{
    const auto part = [&](qsizetype n) { return (fromEnd ? text.right(n) : text.left(n)).toString(); };
    qsizetype low = 0, high = text.size();
    while (low < high) {
        const qsizetype n = low + (high - low + 1) / 2;
        if (metrics.horizontalAdvance(part(n)) <= width)
            low = n;
        else
            high = n - 1;
    }
    return fromEnd ? text.size() - wholeCharacters(text, text.size() - low, true) : wholeCharacters(text, low, false);
}

// A name cut in its middle to `width` pixels, more of its end kept than of
// its start: a file's number and type, a segment's "_07", are at its end.
QString cutMiddle(const QString& name, const QFontMetrics& metrics, int width)
{
    const int room = std::max(0, width - metrics.horizontalAdvance(Ellipsis));
    const qsizetype head = partThatFits(name, metrics, room * 2 / 5);
    const qsizetype tail =
        partThatFits(QStringView(name).mid(head), metrics, room - metrics.horizontalAdvance(name.left(head)), true);
    return name.left(head) + Ellipsis + name.right(tail);
}

// A name cut to `width` pixels so that it still tells itself from others:
// a path loses its folder before its file name ("/home/us…/片名_07.flv"),
// and a file name too long for the line its middle ("…/片名很长…_07.flv").
QString cutName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // The last part, a folder's own name too (one that ends in "/").
    const qsizetype slash = name.size() > 1 ? name.lastIndexOf(u'/', name.size() - 2) : -1;
    if (slash <= 0)
        return cutMiddle(name, metrics, width);
    const QString last = name.mid(slash);
    const int lastWidth = metrics.horizontalAdvance(last);
    if (lastWidth + metrics.horizontalAdvance(Ellipsis) <= width) {
        const qsizetype head = partThatFits(name, metrics, width - lastWidth - metrics.horizontalAdvance(Ellipsis));
        return name.left(std::min(head, slash)) + Ellipsis + last;
    }
    return Ellipsis + cutMiddle(last, metrics, width - metrics.horizontalAdvance(Ellipsis));
}

// A box's text, shown so that the box fits its screen: the text whole
// while it fits; else the names in it cut, as little as it takes; and when
// even that is not enough (a text with thousands of lines, say), its middle
// gives way to "……", its start and its end shown.
class FittedText {
public:
    explicit FittedText(NamedText text)
        : text_(std::move(text))
    {
    }

    // Shows the text in the box, which is at least `least` wide: whole when
    // the box then fits its screen and shows every word of it, if need be as
    // wide as the screen takes; and no cause in brackets broken over two
    // lines while the screen has room.
    void showIn(QMessageBox& box, int least) const
    {
        const std::optional<Shown> shown = fit(box, least);
        if (shown)
            keepCausesWhole(box, least, *shown);
    }

private:
    // The text as the box shows it, and where the names stand in it.
    struct Shown {
        QString text;
        QList<NamedText::Span> names;
    };

    // The box and everything in it inside the screen, and no word of the
    // text wider than the box: the label would cut it off at its edge.
    static bool fits(QMessageBox& box, const QLabel& label, const QSize& room)
    {
        return (!room.isValid() || (box.width() <= room.width() && box.height() <= room.height()))
            && label.minimumSizeHint().width() <= label.width();
    }

    // The text shown whole, or with its names cut; nothing when even that
    // was too large and its middle gave way.
    std::optional<Shown> fit(QMessageBox& box, int least) const
    {
        setLeastWidth(box, least);
        box.setText(text_.text());
        layOut(box);
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const Shown whole{text_.text(), text_.names()};
        if (!label)
            return whole;
        const QSize room = roomOnScreen(box);
        // A line of a list of names stays one line while the screen has
        // room for it: names broken at their slashes would seem more names.
        if (const int listed = widestListLine(label->fontMetrics()); listed > label->contentsRect().width() - 4) {
            const int wanted = box.width() - label->contentsRect().width() + listed + 4;
            setLeastWidth(box, std::max(least, room.isValid() ? std::min(wanted, room.width()) : wanted));
            layOut(box);
        }
        const auto fits = [&] { return FittedText::fits(box, *label, room); };
        if (fits())
            return whole;
        // As wide as the screen takes, or as the box itself gets at most.
        if (room.isValid()) {
            setLeastWidth(box, std::max(least, room.width()));
            layOut(box);
            if (box.width() < room.width()) {
                setLeastWidth(box, std::max(least, box.width()));
                layOut(box);
            }
            if (fits())
                return whole;
        }
        const QFontMetrics metrics = label->fontMetrics();
        // A few pixels spare: the label's own rounding must not wrap a line cut to fit.
        const int line = label->contentsRect().width() - 4;
        const auto show = [&](const QString& text) {
            box.setText(text);
            layOut(box);
            return fits();
        };

        // The names, and any word too wide for a line (a path or an address
        // that nobody said was one), cut as little as it takes.
        const QList<NamedText::Span> spans = cuttable(metrics, line);
        Shown shown = whole;
        if (!spans.isEmpty()) {
            int low = metrics.horizontalAdvance(Ellipsis) + 8 * metrics.averageCharWidth();
            int high = line;
            int best = low;
            while (low <= high) {
                const int width = low + (high - low) / 2;
                if (show(cut(spans, metrics, line, width).text)) {
                    best = width;
                    low = width + 1;
                } else {
                    high = width - 1;
                }
            }
            shown = cut(spans, metrics, line, best);
            if (show(shown.text))
                return shown;
        }
        show(middleGivenWay(shown.text, show));
        return std::nullopt;
    }

    // The causes in brackets, "（这不是普通文件）", that are no part of a
    // name, where they stand in the text shown.
    static QList<NamedText::Span> causes(const Shown& shown)
    {
        QList<NamedText::Span> found;
        const QString& text = shown.text;
        for (qsizetype open = text.indexOf(u'（'); open >= 0; open = text.indexOf(u'（', open + 1)) {
            const qsizetype close = text.indexOf(u'）', open);
            if (close < 0)
                break;
            const NamedText::Span cause{open, close + 1 - open};
            const bool inName = std::any_of(shown.names.cbegin(), shown.names.cend(), [&](const NamedText::Span& name) {
                return cause.at < name.at + name.length && name.at < cause.at + cause.length;
            });
            if (!inName && !text.mid(open, cause.length).contains(u'\n'))
                found << cause;
        }
        return found;
    }

    // The first cause a line break splits when the lines are `width` wide.
    static std::optional<NamedText::Span> firstBroken(const QString& text, const QList<NamedText::Span>& causes,
                                                      const QFont& font, int width)
    {
        const QList<qsizetype> starts = QtMessageBoxes::lineStarts(text, font, width);
        for (const NamedText::Span& cause : causes)
            if (std::any_of(starts.cbegin(), starts.cend(),
                            [&](qsizetype at) { return at > cause.at && at < cause.at + cause.length; }))
                return cause;
        return std::nullopt;
    }

    // A cause in brackets reads as one: where the label would break a line
    // inside one, the box is made wider, as far as the screen has room, until
    // it does not; where that is not enough, the line breaks before it.
    static void keepCausesWhole(QMessageBox& box, int least, const Shown& shown)
    {
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QList<NamedText::Span> found = causes(shown);
        if (!label || found.isEmpty())
            return;
        const QFont font = label->font();
        const int line = label->contentsRect().width();
        if (!firstBroken(shown.text, found, font, line))
            return;
        const QSize room = roomOnScreen(box);
        const int besides = box.width() - line;
        const int widest = room.isValid() ? room.width() - besides : line;
        const int step = std::max(1, label->fontMetrics().averageCharWidth());
        for (int width = line + step; width <= widest; width = std::min(width + step, widest)) {
            if (!firstBroken(shown.text, found, font, width)) {
                setLeastWidth(box, std::max(least, width + besides));
                layOut(box);
                // The label's own rounding may leave it a pixel short.
                if (!firstBroken(shown.text, found, font, label->contentsRect().width()) && fits(box, *label, room))
                    return;
            }
            if (width == widest)
                break;
        }
        setLeastWidth(box, least);
        layOut(box);
        const int narrow = label->contentsRect().width();
        QString text = shown.text;
        for (qsizetype tries = found.size(); tries > 0; --tries) {
            const std::optional<NamedText::Span> broken = firstBroken(text, found, font, narrow);
            if (!broken)
                break;
            text.insert(broken->at, u'\n');
            for (NamedText::Span& cause : found)
                if (cause.at >= broken->at)
                    ++cause.at;
        }
        box.setText(text);
        layOut(box);
        if (!fits(box, *label, room)) {
            box.setText(shown.text);
            layOut(box);
        }
    }

    // Where the line that holds a name starts and ends.
    std::pair<qsizetype, qsizetype> lineAround(const NamedText::Span& s) const
    {
        const QString& text = text_.text();
        const qsizetype end = text.indexOf(u'\n', s.at + s.length);
        return {text.lastIndexOf(u'\n', s.at) + 1, end < 0 ? text.size() : end};
    }

    // The widest line of a list of names: a line that is more name than words.
    int widestListLine(const QFontMetrics& metrics) const
    {
        int widest = 0;
        for (const NamedText::Span& s : text_.names()) {
            const auto [start, end] = lineAround(s);
            const int line = metrics.horizontalAdvance(text_.text().mid(start, end - start));
            const int name = metrics.horizontalAdvance(text_.text().mid(s.at, s.length));
            if (line - name < name)
                widest = std::max(widest, line);
        }
        return widest;
    }

    // The names, and the words of the rest too wide for a line.
    QList<NamedText::Span> cuttable(const QFontMetrics& metrics, int line) const
    {
        QList<NamedText::Span> spans = text_.names();
        const QString& text = text_.text();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        for (qsizetype from = 0, to = breaks.toNextBoundary(); to > 0; from = to, to = breaks.toNextBoundary()) {
            qsizetype at = from, end = to;
            while (at < end && text[at].isSpace())
                ++at;
            while (end > at && text[end - 1].isSpace())
                --end;
            if (at == end || metrics.horizontalAdvance(text.mid(at, end - at)) <= line)
                continue;
            const bool named = std::any_of(spans.cbegin(), spans.cend(),
                                           [&](const NamedText::Span& s) { return at < s.at + s.length && s.at < end; });
            if (!named)
                spans.append({at, end - at});
        }
        std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
        return spans;
    }

    // The text with the spans cut: each to fit one line of `line` pixels
    // with the rest of its line, and to `widest` pixels.
    Shown cut(const QList<NamedText::Span>& spans, const QFontMetrics& metrics, int line, int widest) const
    {
        const QString& text = text_.text();
        Shown out;
        qsizetype from = 0;
        for (const NamedText::Span& s : spans) {
            if (s.at < from)
                continue;
            const QString name = text.mid(s.at, s.length);
            const auto [start, end] = lineAround(s);
            const int rest = metrics.horizontalAdvance(text.mid(start, end - start)) - metrics.horizontalAdvance(name);
            // A line longer than the box wraps anyway: its name takes one line at most.
            const int room = rest < line / 2 ? line - rest : line;
            out.text += QStringView(text).mid(from, s.at - from);
            const QString shown = cutName(name, metrics, std::min(room, widest));
            out.names.append({out.text.size(), shown.size()});
            out.text += shown;
            from = s.at + s.length;
        }
        out.text += QStringView(text).mid(from);
        return out;
    }

    // The text with as much of its middle as it takes given way to a line
    // "……": whole lines while it has more than its first and its last,
    // else characters.
    template <typename Show> static QString middleGivenWay(const QString& text, const Show& show)
    {
        const QString gap = QStringLiteral("……");
        const QStringList lines = text.split(u'\n');
        // The most that fits of `count` parts, kept half from the start and half from the end.
        const auto most = [&](qsizetype count, const auto& kept) {
            qsizetype low = 0, high = count - 1;
            while (low < high) {
                const qsizetype n = low + (high - low + 1) / 2;
                if (show(kept(n)))
                    low = n;
                else
                    high = n - 1;
            }
            return kept(low);
        };
        if (lines.size() > 2) {
            const auto keptLines = [&](qsizetype n) {
                const qsizetype head = std::max<qsizetype>(1, (n + 1) / 2);
                const qsizetype tail = std::max<qsizetype>(1, n - head);
                return (lines.mid(0, head) + QStringList{gap} + lines.mid(lines.size() - tail)).join(u'\n');
            };
            const QString fewer = most(lines.size() - 1, keptLines);
            if (show(fewer))
                return fewer;
        }
        const auto keptCharacters = [&](qsizetype n) {
            const qsizetype head = wholeCharacters(text, n / 2, false);
            const qsizetype tail = wholeCharacters(text, text.size() - (n - n / 2), true);
            return text.left(head) + u'\n' + gap + u'\n' + text.mid(tail);
        };
        return most(text.size(), keptCharacters);
    }

    NamedText text_;
};

// Opens every message box it watches by the program's rule: wide enough for
// its whole title, no larger than the screen holds, and over its owner's
// window. It watches the boxes of our own, whose text it shows, and, through
// the window that raises them, those of Qt's own dialogs.
class BoxOpener : public QObject {
public:
    using QObject::QObject;

    // The text the box shows from now on.
    void setText(const NamedText& text) { text_.emplace(text); }
    // Shows a new text in the open box, which stays over its window.
    void showNewText(QMessageBox& box, const NamedText& text)
    {
        setText(text);
        text_->showIn(box, leastWidth(box));
        openOverParent(box);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && watched == parent())
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->isWindow())
                open(*box);
        return false;
    }

private:
    static int leastWidth(const QMessageBox& box) { return QtMessageBoxes::widthForTitle(box.windowTitle()); }

    // Called as the box is shown, before the box's own show handling: it
    // opens at its final size, in its place.
    void open(QMessageBox& box)
    {
        if (text_) {
            text_->showIn(box, leastWidth(box));
        } else {
            setLeastWidth(box, leastWidth(box));
            layOut(box);
        }
        openOverParent(box);
    }

    std::optional<FittedText> text_;
};

} // namespace

QWidget* QtMessageBoxes::ownerWindow(const QObject* owner)
{
    if (QWidget* window = shownWindowOf(owner))
        return window;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::Window && w->isVisible() && !w->isMinimized())
            return w;
    return nullptr;
}

int QtMessageBoxes::widthForTitle(const QString& title)
{
    // The title bar shows the title in bold beside an icon and up to three
    // buttons; leave room for those, the bar's own margins, and the
    // application's name after the title, which Qt adds there once the
    // application has a display name: the rule holds with one or without.
    QString shown = title;
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && shown != application)
        shown += QStringLiteral(" \u2014 ") + application;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(shown) + 160;
}

QList<qsizetype> QtMessageBoxes::lineStarts(const QString& text, const QFont& font, int width)
{
    // The box's label lays a plain text out as a document without margins
    // that wraps between words.
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setTextWidth(width);
    document.size(); // lays the text out
    QList<qsizetype> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            if (const qsizetype at = block.position() + block.layout()->lineAt(i).textStart(); at > 0)
                starts << at;
    return starts;
}

void QtMessageBoxes::openBoxesOf(QWidget& window)
{
    window.installEventFilter(new BoxOpener(&window));
}

MsgResult QtMessageBoxes::ask(const MsgRequest& request)
{
    // The program is ending: nobody is there to answer.
    if (ShutDown::requested())
        return escapeAnswer(request.buttons);
    ScreenWideBox box(ownerWindow(request.owner));
    BoxOpener opener;
    box.installEventFilter(&opener);
    box.setWindowTitle(request.title.isEmpty() ? applicationTitle() : request.title);
    // Texts from files and the network are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.shownText());
    opener.setText(request.shown());
    if (request.growingText) {
        // The box takes its new size at once; it stays over its window.
        QObject::connect(request.growingText, &MsgText::changed, &box,
                         [&box, &opener](const NamedText& text) { opener.showNewText(box, text); });
    }
    switch (request.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Chinese captions on the buttons, whatever the system language.
    auto add = [&box](const char* caption, QMessageBox::ButtonRole role) {
        return box.addButton(QString::fromUtf8(caption), role);
    };
    QAbstractButton* ok = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* yes = nullptr;
    QAbstractButton* no = nullptr;
    switch (request.buttons) {
    case MsgButtons::Ok:
        ok = add("确定", QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case MsgButtons::OkCancel:
        ok = add("确定", QMessageBox::AcceptRole);
        cancel = add("取消", QMessageBox::RejectRole);
        break;
    case MsgButtons::YesNo:
        yes = add("是(&Y)", QMessageBox::YesRole);
        no = add("否(&N)", QMessageBox::NoRole);
        break;
    case MsgButtons::YesNoCancel:
        yes = add("是(&Y)", QMessageBox::YesRole);
        no = add("否(&N)", QMessageBox::NoRole);
        cancel = add("取消", QMessageBox::RejectRole);
        break;
    }
    const QList<QAbstractButton*> inOrder = [&] {
        QList<QAbstractButton*> list;
        for (QAbstractButton* b : {ok, yes, no, cancel})
            if (b)
                list << b;
        return list;
    }();
    const MsgDefault defaultButton = request.defaultButton;
    const qsizetype preselected = defaultButton == MsgDefault::Button3 ? 2 : defaultButton == MsgDefault::Button2 ? 1 : 0;
    if (auto* button = qobject_cast<QPushButton*>(inOrder.value(preselected, inOrder.value(0))))
        box.setDefaultButton(button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return MsgResult::Yes;
    if (clicked && clicked == no)
        return MsgResult::No;
    if (clicked && clicked == ok)
        return MsgResult::Ok;
    if (clicked && clicked == cancel)
        return MsgResult::Cancel;
    // Closed by the window manager, or by the program's end.
    return escapeAnswer(request.buttons);
}

} // namespace mipo::platform
