/*
 * Holds one Key per item position in a map. matches needs a recorded slot whose every field equals
 * the given key, record replaces any slot, and forget erases one.
 */
#include "collections/ItemCacheKeys.h"

namespace mipo::collections {

bool ItemCacheKeys::matches(int position, const Key& key) const
{
    const auto slot = slots_.find(position);
    return slot != slots_.end() && slot->second == key;
}

void ItemCacheKeys::record(int position, Key key)
{
    slots_[position] = std::move(key);
}

void ItemCacheKeys::forget(int position)
{
    slots_.erase(position);
}

} // namespace mipo::collections
