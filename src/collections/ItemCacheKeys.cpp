#include "collections/ItemCacheKeys.h"

namespace mipo::collections {

bool ItemCacheKeys::matches(int position, const Key& key) const
{
    return position >= 0 && static_cast<size_t>(position) < slots_.size() && !slots_[position].path.isEmpty()
        && slots_[position] == key;
}

void ItemCacheKeys::record(int position, Key key)
{
    if (position < 0)
        return;
    if (static_cast<size_t>(position) >= slots_.size())
        slots_.resize(static_cast<size_t>(position) + 1);
    slots_[position] = std::move(key);
}

void ItemCacheKeys::forget(int position)
{
    if (position >= 0 && static_cast<size_t>(position) < slots_.size())
        slots_[position] = {};
}

} // namespace mipo::collections
