#pragma once

#include "app/library/LibraryScanner.h"
#include "app/library/LibrarySelection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;
class QWidget;

namespace mipo::controls {
class pcsListBox;
}

namespace mipo::app {

class AppSettings;

// The offline library in the left frame of the offline page: the grouped
// list `Picasa`, its hidden lists and selection map, the load list with its
// "加载文件" and "移除文件" commands, and the step along the library that
// continuous play asks for (TimerPlay).
class LibraryPanel : public QObject {
    Q_OBJECT
public:
    LibraryPanel(AppSettings& settings, QWidget* area, QObject* parent);

    // Builds the library anew from the load list and the library folders;
    // the start file heads the load list.
    void rebuildLibrary(const QString& startFile);

    void Picasa_ItemClick(qint32 Relative, qint32 Index);
    void Picasa_ItemMove(qint32 Relative, qint32 Index);
    void Picasa_HeaderClick(qint32 Index);
    void Picasa_HeaderMove(qint32 Index);
    // Selection handler of the hidden list: opens a collection or plays a file.
    void lstMipPath_Click();
    // Makes p the selected position of the hidden lists and runs their selection handler.
    void selectLibraryPosition(int p);
    // The countdown ran out: its collection chosen again, wherever a rebuild moved it.
    bool selectCountedDown(const QString& collectionPath);
    void cmdLoadmip_Click();
    void cmdDelete_Click();
    void RemoveMissingItem(int header, int index);
    static bool qorPathExsit(const QString& sourcePath, const QStringList& qorList);

    // Continuous play: the entry at this position plays shortly.
    void playSoon(int libraryIndex);
    void TimerPlay_Timer();

    // The full paths of the library's entries (the hidden list lstMip), in list order.
    QStringList libraryPaths() const { return selection_.lstMip; }
    // The selected position of the hidden lists, -1 for none.
    int selectedPosition() const { return lstMipPathIndex_; }
    int count() const { return selection_.count(); }
    const LibrarySelection& selection() const { return selection_; }
    const LibraryModel& model() const { return model_; }
    controls::pcsListBox& list() const { return *Picasa_; }

signals:
    // An entry other than the one shown was chosen.
    void entryChosen();
    // The chosen entry is a collection, or a file to play.
    void collectionChosen(const QString& path);
    void fileChosen(const QString& path);
    // An entry that was shown left the library: nothing plays any more.
    void shownEntryRemoved();
    // The load list changed: the offline page is to be shown and built again.
    void loadListChanged();
    // A click on the list is over: the focus moves on, off the list.
    void listClicked();
    // TimerPlay has played the next entry.
    void stepped();

private:
    AppSettings& settings_;
    controls::pcsListBox* Picasa_ = nullptr;
    QPushButton* cmdLoadmip_ = nullptr;
    QLabel* lblLoadmip_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QLabel* lblDelete_ = nullptr;

    // The hidden lists, the map and the selection (lstMipPath, lstMip, qorLstAry, qorLstSel, qorLstStr, PlayingIndex).
    LibrarySelection selection_;
    int lstMipPathIndex_ = -1; // selected position of the hidden lists
    int qorListIndex_ = -1;    // the position chosen last
    int qorSelectIndex_ = 0;   // the position TimerPlay plays
    LibraryModel model_;       // the last build
    QTimer TimerPlay;
};

} // namespace mipo::app
