#include "platform/gui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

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

// Qt's own dialog: the same look and behaviour on every desktop, and no
// waiting on a desktop service that may not answer.
void useOwnDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
}

// The open dialog takes a typed name of a file that does not exist yet once
// the user agrees to create it; the answer is that name and nothing is
// created here. Names of files that exist, folders and patterns go the usual
// way.
class OpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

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

} // namespace

std::optional<QStringList> QtFileDialogs::openFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                                    const QString& folder)
{
    OpenDialog dialog(owner, title, folder);
    useOwnDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> QtFileDialogs::saveFile(QWidget* owner, const QString& title, const QStringList& filters, int filterIndex,
                                               const QString& defaultName, const QString& folder)
{
    QFileDialog dialog(owner, title, folder);
    useOwnDialog(dialog);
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

std::optional<QString> QtFileDialogs::browseFolder(QWidget* owner, const QString& title)
{
    const QString folder =
        QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace mipo::platform
