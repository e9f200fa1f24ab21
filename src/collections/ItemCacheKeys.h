#pragma once

#include <QString>
#include <cstdint>
#include <map>

namespace mipo::collections {

// Remembers, per item position, which collection's item was last extracted to
// that position's work file, so that playing it again can reuse the file.
// A slot names the collection by path, size, inode and modification time as well as
// by its album text: two collections with the same text, or one rewritten in
// place, must not share an extracted item.
class ItemCacheKeys {
public:
    struct Key {
        QString path;
        int64_t size = 0;
        int64_t inode = 0;
        int64_t modifiedNs = 0;
        QString albumInfo;
        int64_t itemLength = 0;
        QString workFile;
        friend bool operator==(const Key&, const Key&) = default;
    };

    bool matches(int position, const Key& key) const;
    // Only after the work file is complete.
    void record(int position, Key key);
    // Before the work file is touched.
    void forget(int position);

private:
    std::map<int, Key> slots_; // only the positions played so far
};

} // namespace mipo::collections
