/*
 * Parses the "xml=" FlashVars variable into a PlayerPlayList. xmlValue cuts out the markup, and
 * hideControlReferences hides control-character references the XML reader would reject. parse then
 * walks a "vcastr" root whose "channel" holds "item" entries and whose "config" holds settings.
 * Each setting keeps its current value when its text does not parse. Sources and titles pass
 * through restoreControls, and the list comes back valid only when the markup read without error
 * and held a channel.
 */
#include "platform/media/PlayerPlayList.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace mipo::platform {

namespace {

QString xmlValue(const QString& flashVars)
{
    // The play list is the last variable and runs to the end: its markup may
    // hold "&" of entities, so it is not split like the other variables.
    if (flashVars.startsWith(QLatin1String("xml=")))
        return flashVars.mid(4);
    // Example: for "a=1&xml=<vcastr/>" the match is at 3 and the value starts at 8, after the five
    // characters of "&xml="; with no match the value is empty and parse returns the defaults.
    const qsizetype p = flashVars.indexOf(QLatin1String("&xml="));
    return p < 0 ? QString() : flashVars.mid(p + 5);
}

// The XML reader refuses control characters even as character references,
// yet file names may hold them: such a reference stands in for the reader as
// a private-use character of plane 15 and is turned back in the texts read.
constexpr char32_t StandIn = 0xF0000;

bool forbiddenControl(uint c)
{
    return c > 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

QString hideControlReferences(const QString& xml)
{
    // Only one- or two-digit references can name a code below 0x20; "&#x1F;" becomes U+F001F,
    // while "&#9;" (a tab) and "&#65;" are accepted by the reader and stay as written.
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9A-Fa-f]{1,2}|[0-9]{1,2});"));
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString code = m.captured(1);
        bool ok = false;
        const uint c = code.startsWith(QLatin1Char('x')) ? code.mid(1).toUInt(&ok, 16) : code.toUInt(&ok, 10);
        if (!ok || !forbiddenControl(c))
            continue;
        out += QStringView(xml).mid(from, m.capturedStart() - from);
        const char32_t standIn = StandIn + c;
        out += QString::fromUcs4(&standIn, 1);
        from = m.capturedEnd();
    }
    // No reference was replaced, so the input is returned unchanged without building a copy.
    if (from == 0)
        return xml;
    out += QStringView(xml).mid(from);
    return out;
}

QString restoreControls(const QString& text)
{
    if (!text.contains(QChar::highSurrogate(StandIn)))
        return text;
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c >= StandIn && forbiddenControl(c - StandIn))
            out += QChar(char16_t(c - StandIn));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QColor colour(const QString& text, const QColor& fallback)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    else if (t.startsWith(QLatin1Char('#')))
        t = t.mid(1);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    // Example: "0xFF8800" and "#FF8800" both give (255, 136, 0); more than six digits, or a
    // non-hex or empty text, keeps the fallback.
    return ok && t.size() <= 6 ? QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) : fallback;
}

double number(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

bool flag(const QString& text, bool fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return fallback;
}

void setting(PlayerPlayList& list, const QStringView name, const QString& v)
{
    // Unknown names are ignored. Alpha and volume are clamped to 0..1, a controlPanelMode other
    // than "normal" makes the panel float, and an unknown scaleMode falls back to ShowAll.
    if (name == u"bufferTime")
        list.bufferTime = number(v, list.bufferTime);
    else if (name == u"contralPanelAlpha")
        list.panelAlpha = qBound(0.0, number(v, list.panelAlpha), 1.0);
    else if (name == u"controlPanelBgColor")
        list.panelColor = colour(v, list.panelColor);
    else if (name == u"controlPanelBtnColor")
        list.buttonColor = colour(v, list.buttonColor);
    else if (name == u"contralPanelBtnGlowColro")
        list.glowColor = colour(v, list.glowColor);
    else if (name == u"controlPanelMode")
        list.floatingPanel = v.trimmed() != QLatin1String("normal");
    else if (name == u"defautVolume")
        list.volume = qBound(0.0, number(v, list.volume), 1.0);
    else if (name == u"isAutoPlay")
        list.autoPlay = flag(v, list.autoPlay);
    else if (name == u"isRepeat")
        list.repeat = flag(v, list.repeat);
    else if (name == u"scaleMode") {
        const QString s = v.trimmed();
        list.scaleMode = s == QLatin1String("exactFit") ? PlayerPlayList::Scale::ExactFit
            : s == QLatin1String("noScale")             ? PlayerPlayList::Scale::NoScale
            : s == QLatin1String("noBorder")            ? PlayerPlayList::Scale::NoBorder
                                                        : PlayerPlayList::Scale::ShowAll;
    }
}

} // namespace

PlayerPlayList PlayerPlayList::parse(const QString& flashVars)
{
    PlayerPlayList list;
    const QString xml = hideControlReferences(xmlValue(flashVars));
    if (xml.isEmpty())
        return list;
    QXmlStreamReader r(xml);
    // Without a "vcastr" root the defaults come back, not valid.
    if (!r.readNextStartElement() || r.name() != u"vcastr")
        return list;
    bool sawChannel = false;
    while (r.readNextStartElement()) {
        if (r.name() == u"channel") {
            sawChannel = true;
            while (r.readNextStartElement()) {
                if (r.name() != u"item") {
                    r.skipCurrentElement();
                    continue;
                }
                Item item;
                while (r.readNextStartElement()) {
                    const QString field = r.name().toString();
                    // Reading the text consumes the element, nested markup included, so unknown
                    // fields are skipped too; a duration that does not parse becomes 0, and a
                    // negative one is raised to 0.
                    const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (field == QLatin1String("source"))
                        item.source = restoreControls(text);
                    else if (field == QLatin1String("title"))
                        item.title = restoreControls(text);
                    else if (field == QLatin1String("duration"))
                        item.duration = qMax(0.0, number(text, 0));
                }
                // An item is added even when it has no source or title.
                list.items.push_back(item);
            }
        } else if (r.name() == u"config") {
            while (r.readNextStartElement()) {
                const QString name = r.name().toString();
                setting(list, name, r.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // An error or a missing channel drops the items but keeps any settings already read from
    // config, with valid left false.
    if (r.hasError() || !sawChannel) {
        list.items.clear();
        return list;
    }
    list.valid = true;
    return list;
}

} // namespace mipo::platform
