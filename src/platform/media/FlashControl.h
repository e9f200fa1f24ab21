#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace mipo::platform {

// What the program needs of the control that plays a movie: a child of a
// container widget, placed in twips of that container, fed FlashVars and a
// movie, called through CallFunction, and reporting "FSCommand" events as an
// event name and a list of values (value 0 the command, value 1 its argument).
class FlashControl : public QObject {
    Q_OBJECT
public:
    ~FlashControl() override = default;

    virtual QString progId() const = 0;
    virtual QString name() const = 0;

    virtual QWidget* Container() const = 0;
    virtual void setContainer(QWidget* container) = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void setLeft(int twips) = 0;
    virtual void setTop(int twips) = 0;
    virtual void setWidth(int twips) = 0;
    virtual void setHeight(int twips) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;

    virtual void setBackgroundColor(qint32 color) = 0; // -1: the movie's own; else 0x00BBGGRR
    virtual void setMenu(bool fullMenu) = 0;
    virtual void setFlashVars(const QString& vars) = 0;
    virtual QString FlashVars() const = 0;
    virtual void LoadMovie(int layer, const QString& path) = 0;
    virtual void CallFunction(const QString& invokeXml) = 0;

    // The widget showing the movie when another process draws it (the web
    // engine's view): a grab of the window does not reach its picture, and
    // it would take a dropped file itself. Null when the window draws it.
    virtual QWidget* separatelyDrawnView() const { return nullptr; }

    // What the control's area shows the user now.
    enum class Showing {
        Nothing, // no picture yet: the dark area, a cover or the name of what loads
        Picture, // the movie's own picture
        Message, // the program's text in place of a movie that cannot be played
    };
    virtual Showing showing() const = 0;

signals:
    // Every event of the control, as the window's ctrl_ObjectEvent receives it.
    void ObjectEvent(const QString& eventName, const QStringList& values);
    // What was loaded last plays: its first picture has been drawn (for
    // sound alone, its playing has begun).
    void firstFrameShown();
};

// Takes a control out of its window: hidden, out of the container, its
// reports to `listener` cut, and deleted once the event loop runs again (the
// code that asked for the removal may have been called by the control).
// Until then `holder` owns it, so that a shutdown without an event loop can
// delete what is left.
void retireFlashControl(std::unique_ptr<FlashControl> control, QObject* listener, QObject* holder);

// A window's collection of run-time controls, for the one Flash control it
// holds under the name "flashplayer". The program installs the real factory
// (Ruffle for "ShockwaveFlash.ShockwaveFlash", our own player for
// "ShockwaveFlash.ShockwaveFlash.10"); tests install a recording one.
class FlashControlFactory {
public:
    virtual ~FlashControlFactory() = default;
    // Returns nothing when the program identifier is not known.
    virtual std::unique_ptr<FlashControl> create(const QString& progId, const QString& name, QWidget* container) = 0;
};

} // namespace mipo::platform
