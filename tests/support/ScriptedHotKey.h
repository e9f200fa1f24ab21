#pragma once

#include "platform/gui/HotKey.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

namespace mipo::platform {

// Test double: records registrations, refuses on request and presses keys
// by hand.
class ScriptedHotKey : public HotKey {
    Q_OBJECT
public:
    struct Registration {
        int id, modifiers, virtualKey;
        bool operator==(const Registration&) const = default;
    };

    bool registerHotKey(int id, int modifiers, int virtualKey) override;
    void unregisterHotKey(int id) override;
    QString errorText() const override { return refusal_; }

    // Every later registration fails with this text; empty accepts again.
    void refuseWith(const QString& text) { refusal_ = text; }
    void press(int id) { emit pressed(id); }

    const std::vector<Registration>& registered() const { return registered_; }
    // Every call in order, as "register id mods key" / "unregister id".
    const QStringList& calls() const { return calls_; }

private:
    std::vector<Registration> registered_;
    QStringList calls_;
    QString refusal_;
};

// Makes HotKey::create() hand out ScriptedHotKey objects while it lives; the
// last one made stays reachable for the test.
class ScopedScriptedHotKeys {
public:
    ScopedScriptedHotKeys();
    ~ScopedScriptedHotKeys();
    ScriptedHotKey* last() const { return last_; }

private:
    QPointer<ScriptedHotKey> last_;
};

} // namespace mipo::platform
