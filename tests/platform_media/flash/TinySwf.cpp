/*
 * Writes a minimal uncompressed SWF movie in memory: one frame with a set background colour and a
 * solid rectangle over the middle half of the stage. The frame script optionally registers an
 * external callback, then sends one FSCommand and stops. Bits packs the bit-aligned fields such as
 * rectangles and shape records, with bitsFor choosing their signed widths. u16, u32 and tag write
 * the little-endian byte fields and tag headers that bytes() strings together.
 */
#include "TinySwf.h"

#include <vector>

namespace {

// Collects values most significant bit first; a byte is appended once eight bits are filled.
class Bits {
public:
    void put(quint32 value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            cur_ = quint8((cur_ << 1) | ((value >> i) & 1));
            if (++used_ == 8)
                flush();
        }
    }
    // Keeps the low n bits of the two's complement form, so -3 in 4 bits becomes 1101. n == 32 is
    // handled apart because shifting 1u by 32 is undefined.
    void putSigned(qint32 value, int n) { put(quint32(value) & ((n == 32) ? 0xFFFFFFFFu : ((1u << n) - 1)), n); }
    QByteArray take()
    {
        // Zero padding brings the stream to a byte boundary, which the byte fields that follow
        // need; the buffer is left empty for reuse.
        if (used_)
            put(0, 8 - used_);
        return std::exchange(out_, {});
    }

private:
    void flush()
    {
        out_.append(char(cur_));
        cur_ = 0;
        used_ = 0;
    }
    QByteArray out_;
    quint8 cur_ = 0;
    int used_ = 0;
};

// Smallest width whose signed range holds v: 5 needs 4 bits (range -8..7), while 0 and -1 need 1.
int bitsFor(qint32 v) // signed width
{
    int n = 1;
    while (v < -(1 << (n - 1)) || v > (1 << (n - 1)) - 1)
        ++n;
    return n;
}

// A 5-bit width comes first, then xmin, xmax, ymin and ymax, each in that one width. The width is
// the widest any of the four needs, at least 1, and the result is padded to a whole byte.
QByteArray rect(qint32 xmin, qint32 xmax, qint32 ymin, qint32 ymax)
{
    int n = 1;
    for (qint32 v : {xmin, xmax, ymin, ymax})
        n = std::max(n, bitsFor(v));
    Bits b;
    b.put(quint32(n), 5);
    for (qint32 v : {xmin, xmax, ymin, ymax})
        b.putSigned(v, n);
    return b.take();
}

// Little-endian: low byte first.
void u16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void u32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void rgb(QByteArray& out, const QColor& c)
{
    out.append(char(c.red()));
    out.append(char(c.green()));
    out.append(char(c.blue()));
}

// Bodies under 63 bytes get a 16-bit header with the code in the top ten bits and the size in the
// low six. Longer bodies set the low six bits to 0x3F and add a 32-bit length. ShowFrame, code 1
// with no body, becomes bytes 40 00.
QByteArray tag(int code, const QByteArray& body)
{
    QByteArray out;
    if (body.size() < 63) {
        u16(out, quint16((code << 6) | body.size()));
    } else {
        u16(out, quint16((code << 6) | 0x3F));
        u32(out, quint32(body.size()));
    }
    return out + body;
}

} // namespace

QByteArray TinySwf::bytes() const
{
    // SWF measures in twentieths of a pixel, so a 100-pixel width becomes 2000.
    const qint32 w = width * 20, h = height * 20;
    QByteArray tags;

    QByteArray bg;
    rgb(bg, background);
    tags += tag(9, bg); // SetBackgroundColor

    // DefineShape 1: a rectangle over the middle half of the stage.
    const qint32 x0 = w / 4, y0 = h / 4, x1 = 3 * w / 4, y1 = 3 * h / 4;
    QByteArray shapeTag;
    u16(shapeTag, 1);
    shapeTag += rect(x0, x1, y0, y1);
    shapeTag.append(char(1));    // one fill style
    shapeTag.append(char(0x00)); // solid
    rgb(shapeTag, shape);
    shapeTag.append(char(0)); // no line styles
    Bits b;
    b.put(1, 4); // fill bits
    b.put(0, 4); // line bits
    // Style change: move to the top-left corner and take fill style 1 on both sides.
    b.put(0, 1);
    b.put(0, 1); // new styles
    b.put(0, 1); // line style
    b.put(1, 1); // fill style 1
    b.put(1, 1); // fill style 0
    b.put(1, 1); // move to
    // Both move-to coordinates share one width wide enough for either.
    const int mb = std::max(bitsFor(x0), bitsFor(y0));
    b.put(quint32(mb), 5);
    b.putSigned(x0, mb);
    b.putSigned(y0, mb);
    b.put(1, 1); // fill style 0 = 1
    b.put(0, 1); // fill style 1 = 0
    // Relative moves trace the rectangle right, down, left, then up, ending at the starting
    // corner.
    const std::vector<std::pair<qint32, qint32>> edges = {{x1 - x0, 0}, {0, y1 - y0}, {x0 - x1, 0}, {0, y0 - y1}};
    for (auto [dx, dy] : edges) {
        // Each edge stores its width minus two in four bits, so even a zero delta uses at least 2
        // bits.
        const int nb = std::max({bitsFor(dx), bitsFor(dy), 2});
        b.put(1, 1); // edge
        b.put(1, 1); // straight
        b.put(quint32(nb - 2), 4);
        b.put(1, 1); // general line
        b.putSigned(dx, nb);
        b.putSigned(dy, nb);
    }
    // Six zero bits form the end record; take() then pads to a byte.
    b.put(0, 6); // end of shape
    shapeTag += b.take();
    tags += tag(2, shapeTag);

    QByteArray place;
    place.append(char(0x02)); // has character
    u16(place, 1);            // depth
    u16(place, 1);            // character
    tags += tag(26, place);   // PlaceObject2

    QByteArray action;
    if (!callback.isEmpty()) {
        auto push = [](QByteArray& out, const QByteArray& items) {
            out.append(char(0x96));
            u16(out, quint16(items.size()));
            out += items;
        };
        // Each string is pushed between a zero byte before it and a zero terminator after it.
        auto str = [](const QString& s) { return QByteArray(1, '\0') + s.toUtf8() + '\0'; };
        // function (a) { getURL("FSCommand:called", a); }
        QByteArray body;
        push(body, str("FSCommand:called") + str("a"));
        body.append(char(0x1C)); // GetVariable
        body.append(char(0x9A)); // GetURL2
        u16(body, 1);
        body.append(char(0));
        QByteArray define;
        define.append('\0'); // anonymous: the function is left on the stack
        u16(define, 1);
        define += QByteArray("a") + '\0';
        // The body length tells where the function ends; the body is appended right after define.
        u16(define, quint16(body.size()));
        action.append(char(0x9B)); // DefineFunction
        u16(action, quint16(define.size()));
        action += define + body;
        // flash.external.ExternalInterface.addCallback(callback, null, <function>)
        QByteArray three(1, char(7));
        u32(three, 3);
        // These are pushed after the function left on the stack: a value, the callback name and an
        // argument count of 3, then the name flash, from which the object chain is looked up.
        push(action, QByteArray(1, char(2)) + str(callback) + three + str("flash"));
        action.append(char(0x1C)); // GetVariable
        push(action, str("external"));
        action.append(char(0x4E)); // GetMember
        push(action, str("ExternalInterface"));
        action.append(char(0x4E));
        push(action, str("addCallback"));
        action.append(char(0x52)); // CallMethod
        action.append(char(0x17)); // Pop
    }
    // Both strings end in a zero byte. The command follows the FSCommand: prefix, so command quit
    // with argument x gives FSCommand:quit, a zero byte, x and a zero byte.
    QByteArray geturl = QByteArray("FSCommand:") + command.toUtf8() + '\0' + argument.toUtf8() + '\0';
    action.append(char(0x83));
    u16(action, quint16(geturl.size()));
    action += geturl;
    action.append(char(0x07)); // stop
    action.append(char(0x00));
    tags += tag(12, action); // DoAction

    tags += tag(1, {}); // ShowFrame
    tags += tag(0, {}); // End

    QByteArray header = rect(0, w, 0, h);
    u16(header, 12 << 8); // 12 frames a second
    u16(header, 1);       // one frame
    QByteArray out("FWS");
    out.append(char(10));
    // The length counts the whole file: 8 bytes for the signature, version and this field, then
    // the header and tags.
    u32(out, quint32(8 + header.size() + tags.size()));
    return out + header + tags;
}
