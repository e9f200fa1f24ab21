/*
 * Builds the flash-vars text the player movie reads: an xml= value holding a vcastr document. The
 * document has one item per path and title, then a config block filled from PlayerConfig. items
 * turns the "|"-separated path and title texts into pairs. xmlText escapes each path and title
 * before it is placed inside its element.
 */
#include "app/player/PlayerFlashVars.h"

#include <QStringList>

namespace mipo::app {

namespace {

// Writes &, < and > as entities, and any other character below 0x20 except tab and line feed as a
// numeric reference. For example, a carriage return becomes &#13;.
QString xmlText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            // Control characters are legal in file names but not as XML text;
            // a carriage return would come back as a line feed.
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

void element(QString& out, const char* name, const QString& value)
{
    out += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + value + QLatin1String("</") + QLatin1String(name)
        + QLatin1Char('>');
}

} // namespace

QString PlayerFlashVars::text(const std::vector<PlayerItem>& items, const PlayerConfig& c)
{
    QString out = QStringLiteral("xml=<vcastr><channel>");
    for (const PlayerItem& item : items) {
        out += QLatin1String("<item><source>") + xmlText(item.source) + QLatin1String("</source><duration></duration><title>")
            + xmlText(item.title) + QLatin1String("</title></item>");
    }
    out += QLatin1String("</channel><config>");
    // The config elements go in this fixed order, each holding the PlayerConfig field of the same
    // name as written.
    element(out, "bufferTime", c.bufferTime);
    element(out, "contralPanelAlpha", c.contralPanelAlpha);
    element(out, "controlPanelBgColor", c.controlPanelBgColor);
    element(out, "controlPanelBtnColor", c.controlPanelBtnColor);
    element(out, "contralPanelBtnGlowColro", c.contralPanelBtnGlowColro);
    element(out, "controlPanelMode", c.controlPanelMode);
    element(out, "defautVolume", c.defautVolume);
    element(out, "isAutoPlay", c.isAutoPlay);
    element(out, "isLoadBegin", c.isLoadBegin);
    element(out, "isShowAbout", c.isShowAbout);
    element(out, "scaleMode", c.scaleMode);
    element(out, "isRepeat", c.isRepeat);
    out += QLatin1String("</config></vcastr>");
    return out;
}

std::vector<PlayerItem> PlayerFlashVars::items(const QString& files, const QString& titles)
{
    // A text with no "|" gives one item with the whole title text, even when that text is empty.
    if (!files.contains(QLatin1Char('|')))
        return {PlayerItem{files, titles}};
    const QStringList paths = files.split(QLatin1Char('|'));
    // An empty title text holds no titles at all, so such a list has no items.
    const QStringList names = titles.isEmpty() ? QStringList() : titles.split(QLatin1Char('|'));
    std::vector<PlayerItem> out;
    // Pairs stop at the shorter list. Paths "a|b|c" with titles "x|y" give two items, a with x and
    // b with y, and extra titles are dropped the same way.
    for (qsizetype i = 0; i < paths.size() && i < names.size(); ++i)
        out.push_back({paths[i], names[i]});
    return out;
}

} // namespace mipo::app
