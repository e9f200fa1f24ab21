#pragma once

#include "platform/gui/FileDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <vector>

// Acts on the file dialog that opens next, as a person would.
inline void whenDialogOpens(std::function<void(QFileDialog*)> act, int attempts = 100)
{
    // The first look comes as soon as the dialog's own loop runs.
    QTimer::singleShot(attempts == 100 ? 0 : 50, qApp, [act, attempts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        if (attempts > 0)
            whenDialogOpens(act, attempts - 1);
    });
}

// A folder as the file dialogs list it in use: a long Chinese name, sizes of
// megabytes up to a gigabyte, a sub-folder, and dates with the widest digits.
// The files are sparse: they take no room on the disk.
inline bool fillWithEntries(const QString& folder)
{
    const struct {
        const char* name;
        qint64 size;
    } files[] = {{"2026年新年晚会精彩片段合集第01集.flv", 27'600'000}, {"合集全集.flv", 1'073'731'824}, {"game.swf", 1'234'567}};
    const QDateTime modified(QDate(2026, 12, 28), QTime(20, 58));
    for (const auto& f : files) {
        QFile file(QDir(folder).filePath(QString::fromUtf8(f.name)));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(f.size)
            || !file.setFileTime(modified, QFileDevice::FileModificationTime))
            return false;
    }
    return QDir(folder).mkdir(QStringLiteral("子目录"));
}

// The entries of the dialog's file list that do not show whole: their text
// cut short, or their column beyond the list's right edge. Empty once the
// list shows at least `entries` entries, every one of them whole.
inline QStringList cutEntries(QFileDialog& dialog, int entries)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !list->model())
        return {QStringLiteral("no list")};
    QAbstractItemModel& model = *list->model();
    const QModelIndex folder = list->rootIndex();
    if (model.rowCount(folder) < entries)
        return {QStringLiteral("%1 of %2 entries listed").arg(model.rowCount(folder)).arg(entries)};
    QStyleOptionViewItem option;
    option.initFrom(list);
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(icon, icon);
    QStringList cut;
    for (int row = 0; row < model.rowCount(folder); ++row) {
        for (int column = 0; column < model.columnCount(folder); ++column) {
            if (list->header()->isSectionHidden(column))
                continue;
            const QModelIndex entry = model.index(row, column, folder);
            const QRect cell = list->visualRect(entry);
            const int needed = list->itemDelegateForIndex(entry)->sizeHint(option, entry).width();
            if (cell.width() < needed || cell.left() < 0 || cell.right() >= list->viewport()->width())
                cut << QStringLiteral("\"%1\" needs %2 px, has %3 from %4 in a list %5 wide")
                           .arg(entry.data().toString())
                           .arg(needed)
                           .arg(cell.width())
                           .arg(cell.left())
                           .arg(list->viewport()->width());
        }
    }
    return cut;
}

// The file dialogs that list files, opened as the program opens them.
struct FileDialogCase {
    const char* dialog;
    std::function<void()> open;
};
inline std::vector<FileDialogCase> openAndSave(mipo::platform::FileDialogs& dialogs, QWidget* owner, const QStringList& filters,
                                               const QString& folder)
{
    return {
        {"open", [=, &dialogs] { dialogs.openFiles(owner, QStringLiteral("打开文件"), filters, folder); }},
        {"save", [=, &dialogs] { dialogs.saveFile(owner, QStringLiteral("保存文件"), filters, 1, QString(), folder); }},
    };
}
