/*
 * Hot keys that only record. Every call is written into calls_, refused or not. registered_ keeps
 * at most one entry per id.
 */
#include "support/ScriptedHotKey.h"

#include <algorithm>

namespace mipo::platform {

bool ScriptedHotKey::registerHotKey(int id, int modifiers, int virtualKey)
{
    calls_ << QStringLiteral("register %1 %2 %3").arg(id).arg(modifiers).arg(virtualKey);
    if (!refusal_.isEmpty())
        return false;
    // Registering an id again replaces its old keys rather than adding a second entry.
    std::erase_if(registered_, [id](const Registration& r) { return r.id == id; });
    registered_.push_back(Registration{id, modifiers, virtualKey});
    return true;
}

void ScriptedHotKey::unregisterHotKey(int id)
{
    calls_ << QStringLiteral("unregister %1").arg(id);
    std::erase_if(registered_, [id](const Registration& r) { return r.id == id; });
}

ScopedScriptedHotKeys::ScopedScriptedHotKeys()
{
    // Each object made replaces last_. The destructor installs null, dropping this lambda that
    // captures this.
    HotKey::installFactory([this] {
        auto hotKey = std::make_unique<ScriptedHotKey>();
        last_ = hotKey.get();
        return hotKey;
    });
}

ScopedScriptedHotKeys::~ScopedScriptedHotKeys()
{
    HotKey::installFactory(nullptr);
}

} // namespace mipo::platform
