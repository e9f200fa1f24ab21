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
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

// The box lays itself out now, so that its size is the one it shows.
void layOut(QMessageBox& box)
{
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&box, &layout);
}

// A box's text and the names in it (MsgRequest::names), shown so that the
// box fits its screen.
class NamedText {
public:
    NamedText(QString text, QStringList names)
        : text_(std::move(text))
        , names_(std::move(names))
    {
    }

    // Shows the text in the box, which is at least `least` wide: whole when
    // the box then fits its screen and shows every word of it, if need be as
    // wide as the screen takes.
    // Else every name that does not fit one line with the rest of its line
    // is cut in its middle to fit it, and the names are cut further, as
    // little as it takes, while the box is too tall; to a few letters when
    // nothing else helps.
    void showIn(QMessageBox& box, int least) const
    {
        setLeastWidth(box, least);
        box.setText(text_);
        layOut(box);
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || names_.isEmpty())
            return;
        // Inside the screen, and no word of the text wider than the box:
        // the label would cut it off at its edge.
        const QSize room = roomOnScreen(box);
        const auto fits = [&] {
            return (!room.isValid() || (box.width() <= room.width() && box.height() <= room.height()))
                && label->minimumSizeHint().width() <= label->width();
        };
        if (fits())
            return;
        // As wide as the screen takes, or as the box itself gets at most.
        if (room.isValid()) {
            setLeastWidth(box, std::max(least, room.width()));
            layOut(box);
            if (box.width() < room.width()) {
                setLeastWidth(box, std::max(least, box.width()));
                layOut(box);
            }
            if (fits())
                return;
        }
        const QFontMetrics metrics = label->fontMetrics();
        // A few pixels spare: the label's own rounding must not wrap a line cut to fit.
        const int line = label->contentsRect().width() - 4;
        int low = metrics.horizontalAdvance(Ellipsis) + 8 * metrics.averageCharWidth();
        int high = line;
        int best = low;
        while (low <= high) {
            const int width = low + (high - low) / 2;
            box.setText(cut(metrics, line, width));
            layOut(box);
            if (fits()) {
                best = width;
                low = width + 1;
            } else {
                high = width - 1;
            }
        }
        box.setText(cut(metrics, line, best));
        layOut(box);
    }

private:
    static inline const QString Ellipsis = QStringLiteral("\u2026");

    // The text with the names cut in their middle: each to fit one line of
    // `line` pixels with the rest of its line, and to `widest` pixels. A
    // name inside a longer one is part of that one.
    QString cut(const QFontMetrics& metrics, int line, int widest) const
    {
        QStringList longestFirst = names_;
        std::sort(longestFirst.begin(), longestFirst.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        struct Span {
            qsizetype at, length;
        };
        std::vector<Span> spans;
        for (const QString& name : std::as_const(longestFirst)) {
            if (name.isEmpty())
                continue;
            for (qsizetype at = text_.indexOf(name); at >= 0; at = text_.indexOf(name, at + 1)) {
                const bool inside = std::any_of(spans.begin(), spans.end(),
                                                [&](const Span& s) { return at < s.at + s.length && s.at < at + name.size(); });
                if (!inside)
                    spans.push_back({at, name.size()});
            }
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.at < b.at; });
        QString out;
        qsizetype from = 0;
        for (const Span& s : spans) {
            const QString name = text_.mid(s.at, s.length);
            const qsizetype start = text_.lastIndexOf(u'\n', s.at) + 1;
            const qsizetype end = text_.indexOf(u'\n', s.at + s.length);
            const int rest = metrics.horizontalAdvance(text_.mid(start, (end < 0 ? text_.size() : end) - start))
                - metrics.horizontalAdvance(name);
            // A line longer than the box wraps anyway: its name takes one line at most.
            const int room = rest < line / 2 ? line - rest : line;
            out += QStringView(text_).mid(from, s.at - from);
            out += metrics.elidedText(name, Qt::ElideMiddle, std::min(room, widest));
            from = s.at + s.length;
        }
        out += QStringView(text_).mid(from);
        return out;
    }

    QString text_;
    QStringList names_;
};

// Opens every message box it watches by the program's rule: wide enough for
// its whole title, no larger than the screen holds, and over its owner's
// window. It watches the boxes of our own, whose text it shows, and, through
// the window that raises them, those of Qt's own dialogs.
class BoxOpener : public QObject {
public:
    using QObject::QObject;

    // The text the box shows from now on.
    void setText(const QString& text, const QStringList& names) { text_.emplace(text, names); }
    // Shows a new text in the open box, which stays over its window.
    void showNewText(QMessageBox& box, const QString& text, const QStringList& names)
    {
        setText(text, names);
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

    std::optional<NamedText> text_;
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

void QtMessageBoxes::openBoxesOf(QWidget& window)
{
    window.installEventFilter(new BoxOpener(&window));
}

MsgResult QtMessageBoxes::ask(const MsgRequest& request)
{
    // The program is ending: nobody is there to answer.
    if (ShutDown::requested())
        return escapeAnswer(request.buttons);
    QMessageBox box(ownerWindow(request.owner));
    BoxOpener opener;
    box.installEventFilter(&opener);
    box.setWindowTitle(request.title.isEmpty() ? applicationTitle() : request.title);
    // Texts from files and the network are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.shownText());
    opener.setText(request.shownText(), request.names);
    if (request.growingText) {
        // The box takes its new size at once; it stays over its window.
        QObject::connect(request.growingText, &MsgText::changed, &box,
                         [&box, &opener, &request](const QString& text) { opener.showNewText(box, text, request.names); });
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
