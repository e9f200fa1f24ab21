#pragma once

#include <QString>
#include <QWidget>

class QListWidget;

namespace mipo::app {

// The DIY collection page ("DIY游戏合集"): the project list of the program's
// "pmi" folder and the frames of the album, the item list and the item.
class DiyPage : public QWidget {
    Q_OBJECT
public:
    explicit DiyPage(QWidget* parent);

    // Start-up: no project open.
    void resetForStartUp() { ProjectFile.clear(); }
    // Every visit lists the projects anew.
    void fillProjectList();

    // Choosing a listed project names its file in the "pmi" folder and opens it.
    void lstZJLB_Click();
    void imgOpen_Click();

    const QString& projectName() const { return qorZJName; }
    const QString& projectFile() const { return ProjectFile; }

private:
    QListWidget* lstZJLB = nullptr;
    QString qorZJName;   // the chosen project's file
    QString ProjectFile; // the project being edited
};

} // namespace mipo::app
