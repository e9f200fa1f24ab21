#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace mipo::app {
class ClickLabel;
class SkinButton;
}

namespace mipo::app {

// The plain widgets the pages are made of, each placed at its design
// geometry (in pixels, from platform::pxRect) with its object name.
QWidget* makePanel(const QString& name, QWidget* parent, const QRect& geometry, const QColor& colour);
// A panel that shows what the window paints beneath it (the band's shading,
// say), covering whatever of its siblings lies under it.
QWidget* makeBackdrop(const QString& name, QWidget* parent, const QRect& geometry);
QLabel* makeLabel(const QString& text, QWidget* parent, const QRect& geometry);
QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent, const QRect& geometry, bool ticked);
QLineEdit* makeLineEdit(const QString& name, const QString& text, QWidget* parent, const QRect& geometry);
// Group frame "Frame<index>".
QGroupBox* makeFrame(int index, const QString& caption, QWidget* parent, const QRect& geometry);
// Background (and button face) in the page colour, as the pages show their
// panels, frames and check boxes.
void paintPageColour(QWidget* widget);
// An image button with its caption laid over it, both named; the caller
// connects both to the command, so a click on either runs it.
std::pair<SkinButton*, ClickLabel*> makeImageButton(const char* name, const char* labelName, const QString& caption,
                                                    QWidget* parent, const QRect& geometry);

} // namespace mipo::app
