#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace mipo::platform {

// A window's system-wide hot keys. Combinations are given as modifier flags
// (1 Alt, 2 Ctrl, 4 Shift) and a virtual-key code (letters and digits are
// their upper-case character codes, F1..F12 are 112..123). A press of a
// registered combination, anywhere on the desktop, emits pressed(id).
class HotKey : public QObject {
    Q_OBJECT
public:
    static constexpr int ModAlt = 1;
    static constexpr int ModControl = 2;
    static constexpr int ModShift = 4;

    ~HotKey() override = default;

    // Returns false, with errorText() saying why, when the combination
    // cannot be grabbed: no usable X11 display, a key the keyboard lacks, or
    // a combination another program already holds. Registering an id again
    // replaces its combination; a failed registration leaves the id's
    // previous combination in place.
    virtual bool registerHotKey(int id, int modifiers, int virtualKey) = 0;
    virtual void unregisterHotKey(int id) = 0;
    virtual QString errorText() const = 0;

    // The window's hot keys: the X11 grab, or what a test installed.
    static std::unique_ptr<HotKey> create();
    // Makes create() hand out what `make` returns (tests install their
    // doubles here); an empty function puts the X11 grab back.
    static void installFactory(std::function<std::unique_ptr<HotKey>()> make);

signals:
    void pressed(int id);
};

// Grabs the combination on the X11 root window, over a connection of its
// own, also with NumLock and CapsLock held so that their state does not
// matter. Refuses under Wayland, where keys typed into other programs never
// reach an X client.
class X11HotKey : public HotKey {
    Q_OBJECT
public:
    X11HotKey();
    ~X11HotKey() override;

    bool registerHotKey(int id, int modifiers, int virtualKey) override;
    void unregisterHotKey(int id) override;
    QString errorText() const override { return error_; }

private:
    struct Grab;
    struct Connection;

    bool ensureConnection();
    void readEvents();

    std::unique_ptr<Connection> connection_;
    std::vector<Grab> grabs_;
    QString error_;
};

} // namespace mipo::platform
