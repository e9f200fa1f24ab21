#pragma once

#include <QString>
#include <cstdint>

class QFileDevice;

namespace mipo::collections {

// Copies `length` bytes from `from`, starting at `offset`, to the current
// position of `to`, in large blocks so that no whole item is ever held in
// memory. Fails when the source ends early or a write falls short; *error
// then says which side failed.
bool streamCopy(QFileDevice& from, int64_t offset, int64_t length, QFileDevice& to, QString* error);

} // namespace mipo::collections
