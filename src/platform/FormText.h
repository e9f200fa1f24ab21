#pragma once

#include <QByteArray>
#include <QString>

namespace mipo::platform {

// Which ASCII characters FormEncode writes as they are.
enum class AsciiPass {
    All,        // every ASCII character but the space ("&", "=", "%", "+" too)
    Unreserved, // letters, digits and "-", "_", ".", "*"; the rest become %XX
};

// Text for a form body or an address query: a space becomes "+", every
// character outside ASCII becomes its code page 936 bytes written as %XX
// (upper-case hex), and the other ASCII characters as `pass` says. With
// AsciiPass::Unreserved the result is one form value that no "&", "=" or
// "+" in it can split or change.
QByteArray FormEncode(const QString& text, AsciiPass pass);

} // namespace mipo::platform
