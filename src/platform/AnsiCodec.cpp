#include "platform/AnsiCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace mipo::platform {
namespace {

// iconv_t owned for the length of one conversion.
class Iconv {
public:
    Iconv(const char* to, const char* from)
        : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP936 and UTF-16LE");
    }
    ~Iconv() { iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // One iconv() step; returns errno (0 when everything was converted).
    int step(char** in, size_t* inLeft, char** out, size_t* outLeft)
    {
        if (iconv(handle_, in, inLeft, out, outLeft) == static_cast<size_t>(-1))
            return errno;
        return 0;
    }
    void reset() { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t handle_;
};

} // namespace

QByteArray AnsiCodec::toAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Most texts (keys, hex, paths) are ASCII, which the code page keeps as is.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    Iconv cd("CP936", "UTF-16LE");
    QByteArray result;
    result.resize(text.size() * 2 + 8);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char* out = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    while (inLeft > 0) {
        const int err = cd.step(&in, &inLeft, &out, &outLeft);
        if (err == 0)
            break;
        if (err == E2BIG) { // cannot happen with 2 bytes per unit, but stay safe
            const auto used = out - result.data();
            result.resize(result.size() * 2);
            out = result.data() + used;
            outLeft = static_cast<size_t>(result.size() - used);
            continue;
        }
        // EILSEQ: a character outside the code page; EINVAL: a lone high surrogate at the end.
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
            const char16_t next =
                static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
            if (QChar::isLowSurrogate(next))
                skip = 4;
        }
        in += skip;
        inLeft -= skip;
        if (outLeft == 0) {
            const auto used = out - result.data();
            result.resize(result.size() + 16);
            out = result.data() + used;
            outLeft = static_cast<size_t>(result.size() - used);
        }
        *out++ = '?';
        --outLeft;
        cd.reset();
    }
    result.resize(out - result.data());
    return result;
}

QString AnsiCodec::fromAnsi(const QByteArray& bytes)
{
    return fromAnsi(bytes.constData(), bytes.size());
}

QString AnsiCodec::fromAnsi(const char* data, qsizetype size)
{
    if (size <= 0)
        return {};
    Iconv cd("UTF-16LE", "CP936");
    QString result;
    result.resize(size + 1); // never more UTF-16 units than bytes (one spare for safety)
    char* in = const_cast<char*>(data);
    size_t inLeft = static_cast<size_t>(size);
    char* out = reinterpret_cast<char*>(result.data());
    size_t outLeft = static_cast<size_t>(result.size()) * 2;
    while (inLeft > 0) {
        const int err = cd.step(&in, &inLeft, &out, &outLeft);
        if (err == 0)
            break;
        if (err == E2BIG) {
            const auto used = out - reinterpret_cast<char*>(result.data());
            result.resize(result.size() * 2);
            out = reinterpret_cast<char*>(result.data()) + used;
            outLeft = static_cast<size_t>(result.size()) * 2 - used;
            continue;
        }
        // EILSEQ or EINVAL (a lead byte at the very end). A well-formed pair
        // that has no character is one unknown character; anything else
        // costs one byte. Either way decoding goes on.
        const auto lead = static_cast<unsigned char>(in[0]);
        const auto trail = inLeft >= 2 ? static_cast<unsigned char>(in[1]) : 0;
        const bool pair = lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE));
        const size_t skip = pair ? 2 : 1;
        in += skip;
        inLeft -= skip;
        if (outLeft < 2) {
            const auto used = out - reinterpret_cast<char*>(result.data());
            result.resize(result.size() + 8);
            out = reinterpret_cast<char*>(result.data()) + used;
            outLeft = static_cast<size_t>(result.size()) * 2 - used;
        }
        const char16_t replacement = 0xFFFD;
        out[0] = static_cast<char>(replacement & 0xFF);
        out[1] = static_cast<char>(replacement >> 8);
        out += 2;
        outLeft -= 2;
        cd.reset();
    }
    result.resize((out - reinterpret_cast<char*>(result.data())) / 2);
    return result;
}

} // namespace mipo::platform
