// How the offline page's parts work together: the library chooses, the
// collection panel shows and steps, the player plays and reports.
#include "app/window/frmMain.h"

#include "app/collection/CollectionPanel.h"
#include "app/collection/ContinuousPlay.h"
#include "app/library/LibraryPanel.h"
#include "app/online/OnlinePages.h"
#include "app/player/PlayerHost.h"
#include "app/window/StartFile.h"

#include <QTimer>

namespace mipo::app {

// Wires the library, the collection panel and the player to each other and to the window. It
// dereferences library_, collection_ and player_, so all three must exist before it runs.
void frmMain::wireOfflineParts()
{
    LibraryPanel& library = *library_;
    CollectionPanel& collection = *collection_;
    PlayerHost& player = *player_;

    connect(&library, &LibraryPanel::entryChosen, &collection, &CollectionPanel::stopCountdown);
    // A chosen collection opens with the player's chkLBLX mode. Any Flash player and introduction
    // are then cleared, and the album panel takes the player frame's place.
    connect(&library, &LibraryPanel::collectionChosen, this, [this](const QString& path) {
        collection_->openCollection(path, player_->playModes().chkLBLX);
        player_->removeFlashPlayer();
        player_->showItemIntroduction(QString());
        showAlbumPanel(true);
    });
    // A single file empties the collection strip and resets its list before it plays. The player
    // frame comes back in place of the album panel, and the return control is raised over it.
    connect(&library, &LibraryPanel::fileChosen, this, [this](const QString& path) {
        player_->removeFlashPlayer();
        player_->showItemIntroduction(QString());
        collection_->clearList();
        collection_->qorListCSH(0);
        showAlbumPanel(false);
        player_->GotADrop(path, QString(), this);
        player_->raiseReturn();
    });
    connect(&library, &LibraryPanel::shownEntryRemoved, &player, &PlayerHost::removeFlashPlayer);
    connect(&library, &LibraryPanel::loadListChanged, this, [this] { ShowPage(QStringLiteral("脱机小游戏")); });
    connect(&library, &LibraryPanel::listClicked, online_, &OnlinePages::focusSearchBox);
    connect(&library, &LibraryPanel::stepped, this, [this] { player_->setReturnVisible(player_->FullScreenMode()); });

    connect(&collection, &CollectionPanel::itemElementChosen, this, [this] { showAlbumPanel(false); });
    connect(&collection, &CollectionPanel::authorElementChosen, this, [this] {
        showAlbumPanel(true);
        player_->removeFlashPlayer();
    });
    connect(&collection, &CollectionPanel::itemIntroduction, &player, &PlayerHost::showItemIntroduction);
    connect(&collection, &CollectionPanel::playFile, this,
            [this](const QString& file) { player_->GotADrop(file, QString(), this); });
    connect(&collection, &CollectionPanel::itemNotPlayed, &player, &PlayerHost::removeFlashPlayer);
    // When a countdown runs out, the offline page is shown through its tool button, index 1.
    // Element 1 is clicked only if the library selects that path and the strip still holds the
    // same collection.
    connect(&collection, &CollectionPanel::countdownExpired, this, [this](const QString& path) {
        imgTools_Click(1);
        if (library_->selectCountedDown(path) && collection_->stripCollection() == path)
            collection_->imgList_Click(1);
    });

    connect(&player, &PlayerHost::ObjectEvent, this, &frmMain::ctrl_ObjectEvent);
    // The start file plays: from now on the library lists it, at once when shown.
    connect(&player, &PlayerHost::played, this, [this](const QString& files) {
        // Acts at most once: for the first play whose file list equals the start file, when that
        // file is media; every later report returns here.
        if (startFilePlayable || files != startFile || StartFile::kind(startFile) != StartFile::Kind::Media)
            return;
        startFilePlayable = true;
        // Showing the offline page again rebuilds the library, and ShowPage now passes startFile,
        // so the start file is listed.
        if (!picTJXYX->isHidden())
            ShowPage(QStringLiteral("脱机小游戏"));
    });
}

// The album panel and the player frame have the same place inside picTJXYX, so exactly one of them
// is visible.
void frmMain::showAlbumPanel(bool album)
{
    dragPicBase->setVisible(!album);
    picTJXYX_Center->setVisible(album);
}

void frmMain::ctrl_ObjectEvent(const QString& eventName, const QStringList& values)
{
    // Only FSCommand reports matter. values.value(1) gives an empty string when the command
    // argument is missing.
    if (eventName != QLatin1String("FSCommand"))
        return;
    const ItemStrip& strip = collection_->strip();
    // Snapshot in PlayPosition's field order: strip item count, strip selection, library
    // selection, library count. ContinuousPlay decides the next step from it and the play modes.
    const PlayPosition at{strip.count(), strip.listSelected, library_->selectedPosition(), library_->count()};
    const PlayerReaction r = ContinuousPlay::react(values.value(1), player_->playModes(), at);

    using Kind = PlayerReaction::Kind;
    switch (r.kind) {
    case Kind::ClickElement:
        // The author element removes the very control whose event this is:
        // do that once the control has finished delivering it.
        if (r.element == 0)
            QTimer::singleShot(0, collection_, [this, r] { collection_->stepToElement(r); });
        else
            collection_->stepToElement(r);
        break;
    // A library step hands the index to the library rather than playing it here.
    case Kind::SelectLibrary: library_->playSoon(r.libraryIndex); break;
    case Kind::FullScreenOn:
    case Kind::FullScreenOff:
        // The view modes belong to the player host, which hears these reports itself.
        break;
    case Kind::ShowReturn:
    case Kind::HideReturn: player_->setReturnVisible(r.kind == Kind::ShowReturn); break;
    case Kind::None: break;
    }
}

} // namespace mipo::app
