#include "platform/gui/FileDialogs.h"

#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/WindowPlace.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace mipo::platform {

namespace {

std::unique_ptr<FileDialogs>& slot()
{
    static std::unique_ptr<FileDialogs> dialogs = std::make_unique<QtFileDialogs>();
    return dialogs;
}

} // namespace

FileDialogs& FileDialogs::current()
{
    return *slot();
}

std::unique_ptr<FileDialogs> FileDialogs::install(std::unique_ptr<FileDialogs> dialogs)
{
    std::unique_ptr<FileDialogs> old = std::move(slot());
    slot() = std::move(dialogs);
    return old;
}

namespace {

// Qt's file model writes sizes and dates in the system's locale (English
// on most machines); the dialogs show them in the program's own, like every
// other text in them.
class LocaleFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            break;
        case 3: return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default: break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Where a dialog opens: the folder asked for, or the home folder when that
// is empty or no folder here (a relative or missing one would otherwise
// open it in the process's working folder).
QString startFolder(const QString& folder)
{
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

// Qt's own dialog: the same look and behaviour on every desktop, and no
// waiting on a desktop service that may not answer. Qt measures the list's
// columns by English samples and opens the dialog at a size that cuts the
// sizes and dates short; ours gives the size, kind and date columns the width
// of their widest entry and the name the rest, and opens large enough for a
// long name beside them, as far as the screen allows.
class OwnDialog : public QFileDialog {
public:
    OwnDialog(QWidget* owner, const QString& title, const QString& folder)
        : QFileDialog(owner, title, startFolder(folder))
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        setProxyModel(new LocaleFileModel(this));
        // Its questions (replace a file? create one?) open as the program's boxes do.
        QtMessageBoxes::openBoxesOf(*this);
        if (QTreeView* list = files()) {
            QHeaderView* header = list->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        openOverParent(*this, wantedSize());
        QFileDialog::showEvent(event);
    }

private:
    QTreeView* files() const { return findChild<QTreeView*>(QStringLiteral("treeView")); }

    // Room for a name of two dozen Chinese characters beside the widest
    // size, kind and date the list is likely to show.
    QSize wantedSize() const
    {
        QTreeView* list = files();
        if (!list)
            return {};
        const QFontMetrics fm(list->font());
        // An entry's margins, its icon's spacing, the header's sort mark.
        const int pad = fm.height();
        const auto widest = [&](int column, const QStringList& texts) {
            int width = list->header()->sectionSizeHint(column);
            for (const QString& text : texts)
                width = std::max(width, fm.horizontalAdvance(text) + pad);
            return width;
        };
        const QLocale locale;
        const int columns = widest(1,
                                   {locale.formattedDataSize(1023), locale.formattedDataSize(qint64(999.99 * 1024 * 1024)),
                                    locale.formattedDataSize(qint64(999.99 * 1024 * 1024 * 1024))})
            + widest(2, kinds())
            + widest(3, {locale.toString(QDateTime(QDate(2088, 12, 28), QTime(20, 58)), QLocale::ShortFormat)});
        const int name = list->iconSize().width() + fm.horizontalAdvance(QString(24, QChar(0x6C49))) + pad;
        const int listWidth = name + columns + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
        const int width = std::max(this->width(), this->width() - list->width() + listWidth);
        return {width, std::max(height(), width * 2 / 3)};
    }

    // What the list calls the types the filters offer ("Flash 视频").
    QStringList kinds() const
    {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
        const QMimeDatabase types;
        QStringList kinds;
        for (const QString& filter : nameFilters())
            for (const QRegularExpressionMatch& match : pattern.globalMatch(filter))
                kinds << types.mimeTypeForFile(QStringLiteral("x.") + match.captured(1), QMimeDatabase::MatchExtension).comment();
        return kinds;
    }
};

// The open dialog takes a typed name of a file that does not exist yet once
// the user agrees to create it; the answer is that name and nothing is
// created here. Names of files that exist, folders and patterns go the usual
// way.
class OpenDialog : public OwnDialog {
public:
    using OwnDialog::OwnDialog;

    void accept() override
    {
        for (const QString& path : selectedFiles()) {
            const QFileInfo info(path);
            if (info.exists())
                continue;
            if (info.fileName().contains(QLatin1Char('*')) || info.fileName().contains(QLatin1Char('?')) || !info.dir().exists())
                break;
            const QString question = QStringLiteral("%1\n该文件不存在。\n要创建该文件吗？").arg(info.fileName());
            if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes)
                QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// The extension a filter gives a name typed without one: that of its first
// pattern naming a single type ("FLV视频 (*.flv)" gives "flv"); none for
// "*.*", "*" and the like.
QString filterExtension(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    static const QRegularExpression single(QStringLiteral("^\\*\\.([^*?\\[\\].]+)$"));
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = single.match(pattern);
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

// A name typed without an extension gets the one of the filter chosen in
// the dialog when the user confirms, before the dialog asks about replacing
// a file, so that the question concerns the name that is written.
class SaveDialog : public OwnDialog {
public:
    using OwnDialog::OwnDialog;

    void accept() override
    {
        // Done here rather than by Qt's default suffix, which Qt leaves off
        // when a file of the typed name is there already.
        const QString extension = filterExtension(chosenFilter());
        const QStringList chosen = selectedFiles();
        if (!extension.isEmpty() && !chosen.isEmpty()) {
            const QFileInfo typed(chosen.constFirst());
            if (!typed.isDir() && !typed.fileName().isEmpty() && !typed.fileName().contains(QLatin1Char('.'))) {
                const QString named = typed.fileName() + QLatin1Char('.') + extension;
                selectFile(typed.absoluteFilePath() + QLatin1Char('.') + extension);
                // Qt leaves the name box alone while it has the focus.
                if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(named);
            }
        }
        QFileDialog::accept();
    }

private:
    // The whole filter the list shows: with its details hidden, Qt names
    // only the description.
    QString chosenFilter() const
    {
        const auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        const int index = types ? types->currentIndex() : -1;
        return index >= 0 && index < nameFilters().size() ? nameFilters().at(index) : selectedNameFilter();
    }
};

} // namespace

std::optional<QStringList> QtFileDialogs::openFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                                    const QString& folder)
{
    OpenDialog dialog(owner, title, folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> QtFileDialogs::saveFile(QWidget* owner, const QString& title, const QStringList& filters, int filterIndex,
                                               const QString& defaultName, const QString& folder)
{
    SaveDialog dialog(owner, title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (!defaultName.isEmpty())
        dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtFileDialogs::browseFolder(QWidget* owner, const QString& title, const QString& folder)
{
    OwnDialog dialog(owner, title, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || dialog.selectedFiles().constFirst().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace mipo::platform
