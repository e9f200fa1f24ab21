/*
 * Reads a player's play list and settings out of a flash-vars string. The xml= value must have a
 * vcastr root; channel elements give items, config elements give settings, and other elements are
 * skipped. The list is valid only when a channel was seen and the XML had no error; otherwise its
 * items are cleared, though settings already read stay applied.
 */
#include "platform/gui/PlayerPlayList.h"

#include <QXmlStreamReader>

namespace mipo::platform {

namespace {

QString xmlValue(const QString& flashVars)
{
    // The play list is the last variable and runs to the end: its markup may
    // hold "&" of entities, so it is not split like the other variables.
    if (flashVars.startsWith(QLatin1String("xml=")))
        return flashVars.mid(4);
    const qsizetype p = flashVars.indexOf(QLatin1String("&xml="));
    // Skips the five characters of "&xml="; with no such variable the empty result makes parse
    // return a default, invalid list.
    return p < 0 ? QString() : flashVars.mid(p + 5);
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
    // At most six hex digits after an optional "0x" or "#": "0xFF8000" gives (255, 128, 0); empty,
    // longer or non-hex text keeps the fallback.
    return ok && t.size() <= 6 ? QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) : fallback;
}

double number(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : fallback;
}

// Only true/false and 1/0, in any case; anything else keeps the fallback.
bool flag(const QString& text, bool fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return fallback;
}

// Unknown names are ignored and unreadable values keep the current setting; alpha and volume are
// clamped, so "1.5" gives 1.0. Any panel mode but "normal" floats, and any unknown scale mode
// gives ShowAll.
void setting(PlayerPlayList& list, const QStringView name, const QString& v)
{
    if (name == u"bufferTime") list.bufferTime = number(v, list.bufferTime);
    else if (name == u"contralPanelAlpha") list.panelAlpha = qBound(0.0, number(v, list.panelAlpha), 1.0);
    else if (name == u"controlPanelBgColor") list.panelColor = colour(v, list.panelColor);
    else if (name == u"controlPanelBtnColor") list.buttonColor = colour(v, list.buttonColor);
    else if (name == u"contralPanelBtnGlowColro") list.glowColor = colour(v, list.glowColor);
    else if (name == u"controlPanelMode") list.floatingPanel = v.trimmed() != QLatin1String("normal");
    else if (name == u"defautVolume") list.volume = qBound(0.0, number(v, list.volume), 1.0);
    else if (name == u"isAutoPlay") list.autoPlay = flag(v, list.autoPlay);
    else if (name == u"isRepeat") list.repeat = flag(v, list.repeat);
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
    const QString xml = xmlValue(flashVars);
    if (xml.isEmpty())
        return list;
    QXmlStreamReader r(xml);
    // Any other root, or none, yields the default invalid list.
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
                    // Text of nested markup is taken rather than treated as an error, and the call
                    // consumes the field up to its end tag.
                    const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (field == QLatin1String("source")) item.source = text;
                    else if (field == QLatin1String("title")) item.title = text;
                    else if (field == QLatin1String("duration")) item.duration = qMax(0.0, number(text, 0));
                }
                // Added even when it has no source or title.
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
    // A malformed document keeps the settings read before the error but loses every item and stays
    // invalid.
    if (r.hasError() || !sawChannel) {
        list.items.clear();
        return list;
    }
    list.valid = true;
    return list;
}

} // namespace mipo::platform
