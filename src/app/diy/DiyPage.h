#pragma once

#include "app/diy/EditorGlobals.h"
#include "app/settings/FolderSettings.h"
#include "collections/AlbumInfo.h"
#include "collections/CollectionWriter.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace mipo::controls {
class Xp_ProgressBar;
}

namespace mipo::app {

class AppSettings;
class ClickLabel;
class SkinButton;

// The DIY collection page ("DIY游戏合集"): the project list of the program's
// "pmi" folder with the project commands, the album fields and pictures, the
// item list editor, the item fields, the choosers, the batch import and the
// collection build. The progress bar of the build lies on the main window
// over the page.
class DiyPage : public QWidget {
    Q_OBJECT
public:
    // The screenshot and the webcam windows, shown modally: each returns once
    // its window has closed.
    struct Windows {
        std::function<void()> showScreenshot;
        std::function<void()> showWebcam;
    };
    DiyPage(AppSettings& settings, Windows windows, QWidget* progressHost, QWidget* parent);

    // Start-up: no project open.
    void resetForStartUp() { ProjectFile.clear(); }
    // Every visit lists the projects anew.
    void fillProjectList();

    // Project commands.
    void imgNew_Click();
    void imgOpen_Click();
    void imgSave_Click() { saveProject(); }
    void lblSave_Click() { imgSave_Click(); }
    // Choosing a listed project opens that entry's file.
    void lstZJLB_Click();
    // The hover tip of the project list for the point pos (in the list's viewport).
    void lstZJLB_MouseMove(const QPoint& pos);
    // The collection build.
    void imgCreate_Click();
    void lblCreate_Click() { imgCreate_Click(); }

    // The item list editor.
    void imgAdd_Click();
    void imgDSUpdate_Click();
    // Modify without the question; nothing selected: nothing happens.
    void imgDSUpdate2();
    void imgDSDelete_Click();
    void imgReset_Click();
    void imgDSUp_Click();
    void imgDSDown_Click();
    void lstDSLB_Click();
    void lstZJList_Click();
    void lstDSLB_MouseMove(const QPoint& pos);

    // Choosers and the batch import.
    void imgFileSelect_Click();
    void imgDXSLTSelect_Click();
    void imgDSSLT_Click();
    void imgZJSLT_Click();
    void imgSelectTX_Click();
    void imgPhoto_Click();
    void imgSaveAs_Click();
    void imgPLDR_Click();

    // Makes entry i of the visible item list current, as a click on it does.
    void selectItem(int i);

    // The project file the last choice in the project list named.
    const QString& projectName() const { return chosenProject_; }
    // A list choice not opened yet (Open consumes it).
    const QString& pendingProject() const { return qorZJName; }
    const QString& projectFile() const { return ProjectFile; }
    bool projectChanged() const { return qorPmiChange; }
    EditorGlobals& globals() { return globals_; }
    // The album as Save and Build write it from the page.
    collections::AlbumInfo currentAlbum() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildProjectFrame();
    void buildAlbumFrame();
    void buildItemList();
    void buildItemFrame();
    void buildProgress(QWidget* host);
    // The command states New and Open leave.
    void setCommandStates();
    void modifySelected();
    // The item fields make a record that can be stored; else the message is shown.
    bool itemFieldsUsable();
    void appendItems(const QStringList& paths);
    bool pathsStorable(const QStringList& paths);
    // The one path of an open dialog's answer, or why there is none (message shown).
    QString chosenPicture(const QString& filter, const QString& cancelMessage);
    // Whether a chosen picture is a file to read; says why not in a box.
    bool pictureReadable(const QString& path);
    void changed() { qorPmiChange = true; }
    // Saves the project where it was saved, or where the user chooses; a
    // place that takes nothing says why and asks for another. True once saved.
    bool saveProject();
    // A bound project with changes asks whether to save them: true on Yes.
    bool savingAsked();
    // The folder a dialog asking for another place than `refused` starts in:
    // its own, while there is one, else the setting's.
    QString otherPlaceFolder(const QString& refused, FolderSettings::Folder setting) const;
    collections::CollectionWriter::Result build(const collections::AlbumInfo& album, const QString& target);

    AppSettings& settings_;
    Windows windows_;
    EditorGlobals globals_;
    QString qorZJName; // the project chosen in the list, waiting to be opened
    QString chosenProject_;
    QString ProjectFile; // the project's file; empty while never saved
    bool qorPmiChange = false;
    bool building_ = false;
    bool zjlbChangedSincePress_ = false;
    bool dslbChangedSincePress_ = false; // the item list's selection moved since the last mouse press

    // Project frame.
    QListWidget* lstZJLB = nullptr;
    SkinButton* imgNew = nullptr;
    SkinButton* imgOpen = nullptr;
    SkinButton* imgSave = nullptr;
    ClickLabel* lblSave = nullptr;
    SkinButton* imgCreate = nullptr;
    ClickLabel* lblCreate = nullptr;
    QWidget* picPB = nullptr;
    controls::Xp_ProgressBar* PB = nullptr;

    // Album frame.
    QLineEdit* txtName = nullptr;
    QLineEdit* txtCreater = nullptr;
    QLineEdit* txtURL = nullptr;
    QLineEdit* txtURLLabel = nullptr;
    QPlainTextEdit* txtZJJS = nullptr;
    ClickLabel* imgZZTX = nullptr;
    ClickLabel* Label16 = nullptr;
    SkinButton* imgPhoto = nullptr;
    SkinButton* imgSelectTX = nullptr;
    SkinButton* imgSaveAs = nullptr;
    ClickLabel* imgZJSLT = nullptr;
    ClickLabel* Label15 = nullptr;
    ClickLabel* Label28 = nullptr;

    // Item list and commands.
    QListWidget* lstDSLB = nullptr;
    QListWidget* lstZJList = nullptr;
    SkinButton* imgDSUp = nullptr;
    SkinButton* imgDSDown = nullptr;
    SkinButton* imgPLDR = nullptr;
    ClickLabel* lblPLDR = nullptr;
    SkinButton* imgReset = nullptr;
    ClickLabel* lblReset = nullptr;
    SkinButton* imgAdd = nullptr;
    ClickLabel* lblAdd = nullptr;
    SkinButton* imgDSUpdate = nullptr;
    ClickLabel* lblDSUpdate = nullptr;
    SkinButton* imgDSDelete = nullptr;
    ClickLabel* lblDSDelete = nullptr;

    // Item frame.
    QLineEdit* txtDSName = nullptr;
    QLineEdit* txtDSFile = nullptr;
    SkinButton* imgFileSelect = nullptr;
    ClickLabel* lblFileSelect = nullptr;
    QPlainTextEdit* txtDSJS = nullptr;
    ClickLabel* imgDSSLT = nullptr;
    ClickLabel* Label22 = nullptr;
    ClickLabel* Label38 = nullptr;
    SkinButton* imgDXSLTSelect = nullptr;
    ClickLabel* lblDXSLTSelect = nullptr;
};

} // namespace mipo::app
