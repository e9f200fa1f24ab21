/*
 * Drives the program's Qt file dialogs from inside their own event loop. Each test hands
 * whenDialogOpens a callback that gets the QFileDialog and selects, accepts or rejects it, then
 * calls the QtFileDialogs method and checks what it returned once the dialog closed. The QtDialogs
 * fixture gives every test a temporary folder holding a.swf, b.flv and notes.txt. A question that
 * comes up inside accept() runs modally, so it is answered from a zero-delay timer started before
 * accept. Other tests read back the title, filters, starting folder and Chinese texts each dialog
 * shows.
 */
#include "platform/gui/FileDialogs.h"
#include "platform/gui/QtTranslations.h"
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace mipo::platform;

namespace {

class QtDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // Opening a missing file WriteOnly creates it empty, and each QFile closes when it leaves
        // the loop; notes.txt matches neither of the filters used later.
        for (const char* name : {"a.swf", "b.flv", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QTemporaryDir dir;
    QtFileDialogs dialogs;
};

TEST_F(QtDialogs, OpenReturnsTheChosenFilesAndNothingWhenCancelled)
{
    QString title;
    QStringList filters;
    whenDialogOpens([&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        // Quoted names separated by a space are how a QFileDialog's name box holds several files,
        // so both become the selection.
        d->selectFile(QStringLiteral("\"a.swf\" \"b.flv\""));
        // accept is a slot, so it can be called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen =
        dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {QStringLiteral("所有支持文件 (*.swf *.flv)")}, dir.path());
    ASSERT_TRUE(chosen);
    QStringList names;
    // The dialog answers absolute paths: relative ones keep the comparison free of the temporary
    // folder's place, and sorting removes any dependence on order.
    for (const QString& path : *chosen)
        names << QDir(dir.path()).relativeFilePath(path);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.swf"), QStringLiteral("b.flv")}));
    EXPECT_EQ(title, QStringLiteral("打开文件"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("所有支持文件 (*.swf *.flv)")});

    // A rejected dialog must answer nothing at all, not an empty list.
    whenDialogOpens([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path()));
}

TEST_F(QtDialogs, OpenOffersToCreateATypedNameThatDoesNotExist)
{
    // The same typed name is tried twice, first agreeing to create it and then refusing.
    for (bool agree : {true, false}) {
        QString question;
        whenDialogOpens([&](QFileDialog* d) {
            d->selectFile(QStringLiteral("new.swf"));
            // Started before accept, this timer fires inside the question's modal loop, where the
            // box is already visible.
            QTimer::singleShot(0, qApp, [&, d] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                        question = box->text();
                        // Without the expected button the box is rejected, so the test cannot hang
                        // on it.
                        if (QAbstractButton* answer = box->button(agree ? QMessageBox::Yes : QMessageBox::No))
                            answer->click();
                        else
                            box->reject();
                    }
                // Refused (or never asked), the dialog stays open once the
                // answer has been dealt with: close it then.
                QMetaObject::invokeMethod(
                    d, [d] { d->reject(); }, Qt::QueuedConnection);
            });
            QMetaObject::invokeMethod(d, "accept");
        });
        const auto chosen = dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path());
        EXPECT_TRUE(question.contains(QStringLiteral("new.swf")) && question.contains(QStringLiteral("创建")))
            << question.toStdString();
        if (agree) {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(*chosen, QStringList{dir.filePath(QStringLiteral("new.swf"))});
        } else {
            EXPECT_FALSE(chosen);
        }
        // Agreeing only returns the path; the file must still not exist afterwards.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.swf")))) << "the dialog creates nothing";
    }
}

TEST_F(QtDialogs, SaveOffersTheDefaultNameAndReturnsTheChosenPath)
{
    QString offered;
    whenDialogOpens([&](QFileDialog* d) {
        // Before anything is selected, the selection is the default name joined to the starting
        // folder, so only its end is checked.
        offered = d->selectedFiles().value(0);
        d->selectFile(QStringLiteral("joined.flv"));
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen = dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {QStringLiteral("FLV视频 (*.flv)")}, 1,
                                         QStringLiteral("default.flv"), dir.path());
    EXPECT_TRUE(offered.endsWith(QStringLiteral("default.flv"))) << offered.toStdString();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("joined.flv")));

    whenDialogOpens([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {}, 1, QString(), dir.path()));
}

TEST_F(QtDialogs, SavingOverAnExistingFileAsksFirst)
{
    bool asked = false;
    whenDialogOpens([&](QFileDialog* d) {
        d->selectFile(QStringLiteral("a.swf"));
        // The question comes up inside accept(): answer it from the next tick.
        QTimer::singleShot(0, qApp, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    asked = true;
                    // Answering Yes keeps the existing file as the choice, so its path comes back.
                    box->button(QMessageBox::Yes)->click();
                }
        });
        QMetaObject::invokeMethod(d, "accept");
    });
    const auto chosen = dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {}, 1, QString(), dir.path());
    EXPECT_TRUE(asked);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.filePath(QStringLiteral("a.swf")));
}

TEST_F(QtDialogs, QtsOwnTextsSpeakChinese)
{
    // Without the catalogue the dialog's buttons would read "Cancel", and the second expectation
    // checks that caption is absent.
    ASSERT_TRUE(installChineseQtTranslations(*qApp)) << "Qt's Chinese catalogue is missing";
    QStringList captions;
    whenDialogOpens([&](QFileDialog* d) {
        for (const QAbstractButton* b : d->findChildren<QAbstractButton*>())
            captions << b->text();
        d->reject();
    });
    dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path());
    EXPECT_TRUE(captions.contains(QStringLiteral("取消"))) << captions.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("Cancel")));
}

// The three dialogs, each asked to open at `folder` and closed at once;
// answers the folder each showed.
QStringList foldersShown(QtFileDialogs& dialogs, const QString& folder)
{
    // Each dialog is asked for its folder as an absolute path, so the cases compare it with
    // absolute paths.
    QStringList shown;
    const auto note = [&shown](QFileDialog* d) {
        shown << d->directory().absolutePath();
        d->reject();
    };
    // The callback is handed over again before each of the three calls.
    whenDialogOpens(note);
    dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, folder);
    whenDialogOpens(note);
    dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {}, 1, QString(), folder);
    whenDialogOpens(note);
    dialogs.browseFolder(nullptr, QStringLiteral("选择默认下载保存目录"), folder);
    return shown;
}

// HOME points to a fresh folder so the fallback has a known path to compare with; the old value is
// restored at the end.
TEST_F(QtDialogs, EachDialogOpensAtTheFolderGivenOrElseAtHome)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const struct {
        QString given;
        QString shown;
    } cases[] = {
        {QString(), home.path()},                               // the load command gives none
        {QStringLiteral("D:/"), home.path()},                   // a Windows drive
        {dir.filePath(QStringLiteral("missing")), home.path()}, // a folder not made yet
        {dir.filePath(QStringLiteral("a.swf")), home.path()},   // a file
        {dir.path(), dir.path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldersShown(dialogs, c.given), QStringList(3, c.shown)) << c.given.toStdString();
    qputenv("HOME", oldHome);
}

// Sets a file's or a folder's modification time.
void touch(const QString& path, const QDateTime& time)
{
    // The first entry sets the access time and the second the modification time, both to the same
    // whole second; flags of 0 follow a symbolic link.
    const timespec times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// What a user reads in a dialog: its labels, buttons and their tips, the
// column headers, and for each entry its size, kind and date by name.
struct DialogTexts {
    QStringList chrome;
    QMap<QString, QStringList> rows;
};

// Acts once the dialog's list holds `rows` entries (the file model fills it
// from a thread of its own).
void whenListed(QFileDialog* d, int rows, std::function<void(QFileDialog*)> act, int attempts = 100)
{
    auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    if ((tree && tree->model()->rowCount(tree->rootIndex()) >= rows) || attempts == 0) {
        act(d);
        return;
    }
    QTimer::singleShot(50, d, [=] { whenListed(d, rows, act, attempts - 1); });
}

DialogTexts textsOf(QFileDialog* d)
{
    DialogTexts texts;
    for (const QLabel* label : d->findChildren<QLabel*>())
        texts.chrome << label->text();
    for (const QAbstractButton* button : d->findChildren<QAbstractButton*>())
        texts.chrome << button->text() << button->toolTip();
    const auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return texts;
    const QAbstractItemModel* model = tree->model();
    for (int column = 0; column < model->columnCount(); ++column)
        texts.chrome << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
        const QModelIndex name = model->index(row, 0, tree->rootIndex());
        texts.rows[name.data().toString()] = {model->index(row, 1, tree->rootIndex()).data().toString(),
                                              model->index(row, 2, tree->rootIndex()).data().toString(),
                                              model->index(row, 3, tree->rootIndex()).data().toString()};
    }
    return texts;
}

TEST_F(QtDialogs, DatesSizesKindsAndButtonsAreChinese)
{
    ASSERT_TRUE(useChineseLocale(*qApp)) << "Qt's Chinese catalogue is missing";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Five bytes written, so the size column should read "5 字节".
    text.write("12345");
    text.close();
    // A fixed local time gives the expected date "2024/3/5 14:07" whatever day the test runs.
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7));
    touch(dir.filePath(QStringLiteral("sub")), time);
    touch(dir.filePath(QStringLiteral("notes.txt")), time);

    // A folder's size column is empty.
    const QStringList folder{QString(), QStringLiteral("文件夹"), QStringLiteral("2024/3/5 14:07")};
    const QStringList notes{QStringLiteral("5 字节"), QStringLiteral("纯文本文档"), QStringLiteral("2024/3/5 14:07")};
    const struct {
        const char* dialog;
        std::function<void()> open;
        int listed;
        // The open and save dialogs list four entries (sub, a.swf, b.flv, notes.txt) with no
        // filter given; the folder dialog lists only sub.
        bool files;
    } cases[] = {
        {"open", [&] { dialogs.openFiles(nullptr, QStringLiteral("打开文件"), {}, dir.path()); }, 4, true},
        {"save", [&] { dialogs.saveFile(nullptr, QStringLiteral("保存文件"), {}, 1, QString(), dir.path()); }, 4, true},
        {"folder", [&] { dialogs.browseFolder(nullptr, QStringLiteral("选择默认下载保存目录"), dir.path()); }, 1, false},
    };
    // Latin letters left once the keyboard mnemonics ("打开(&O)") are gone.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Removes a whole "(&O)" or a lone "&": "打开(&O)" becomes "打开", which has no Latin letter left.
    const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    for (const auto& c : cases) {
        DialogTexts texts;
        whenDialogOpens([&](QFileDialog* d) {
            // Reading the texts only after the list is filled ensures the rows for sub and
            // notes.txt are there to compare.
            whenListed(d, c.listed, [&](QFileDialog* listed) {
                texts = textsOf(listed);
                listed->reject();
            });
        });
        c.open();
        EXPECT_EQ(texts.rows.value(QStringLiteral("sub")), folder) << c.dialog;
        if (c.files) {
            EXPECT_EQ(texts.rows.value(QStringLiteral("notes.txt")), notes) << c.dialog;
        }
        for (QString shown : texts.chrome)
            EXPECT_FALSE(shown.remove(mnemonic).contains(latin)) << c.dialog << ": " << shown.toStdString();
    }
}

} // namespace
