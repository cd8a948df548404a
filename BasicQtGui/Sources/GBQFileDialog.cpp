/*
 * Wraps Qt's file dialogs around one remembered folder. Each call resolves its start folder
 * through StartFolder and stores a new one only after a choice was made. The open and folder calls
 * share RunDialog, while saving uses Qt's static function.
 */
#include "GBQFileDialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString& LastFolder()
{
    static QString folder;
    return folder;
}

QString StartFolder(const QString& given) { return given.isEmpty() ? LastFolder() : given; }

// Keeps the folder part only: "/data/in/a.txt" leaves "/data/in".
void RememberFolderOf(const QString& file) { LastFolder() = QFileInfo(file).absolutePath(); }

/// The chooser of the two open calls and of the folder call, modal on the parent.
QStringList RunDialog(QWidget* parent, const QString& caption, const QString& startFolder, const QString* filter,
                      QString* selectedFilter, QFileDialog::Options options, QFileDialog::FileMode mode)
{
    // Customized hints leave out default title bar buttons that are not named here, such as
    // context help.
    QFileDialog dialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(caption);
    dialog.setDirectory(StartFolder(startFolder));
    dialog.setOptions(options);
    // The folder call passes null, as name filters have no use there.
    if (filter) dialog.setNameFilter(*filter);
    dialog.setFileMode(mode);
    // On cancel the caller's selectedFilter stays unwritten, and the empty list tells the callers
    // not to touch the last folder.
    if (dialog.exec() != QDialog::Accepted) return QStringList();
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

namespace GBQFileDialog {

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
                        QString* selectedFilter, QFileDialog::Options options)
{
    const QString result =
        QFileDialog::getSaveFileName(parent, caption, StartFolder(startFolder), filter, selectedFilter, options);
    if (!result.isEmpty()) RememberFolderOf(result);
    return result;
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder,
                             QFileDialog::Options options)
{
    const QStringList selected =
        RunDialog(parent, caption, startFolder, nullptr, nullptr, options, QFileDialog::Directory);
    if (selected.isEmpty()) return QString();
    QString folder = selected.first();
    if (folder.isEmpty()) return folder;
    // "/" and "C:/" name a root only with their slash.
    if (folder.endsWith(QLatin1Char('/')) && !QDir(folder).isRoot()) folder.chop(1);
    // Stored after the slash is cut, so the next start folder has the same form as the result.
    LastFolder() = folder;
    return folder;
}

QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& startFolder,
                             const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    const QStringList files =
        RunDialog(parent, caption, startFolder, &filter, selectedFilter, options, QFileDialog::ExistingFile);
    if (!files.isEmpty() && !files.first().isEmpty()) RememberFolderOf(files.first());
    return files;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
                        QString* selectedFilter, QFileDialog::Options options)
{
    // Goes through getOpenFileNames, which also remembers the folder.
    const QStringList files = getOpenFileNames(parent, caption, startFolder, filter, selectedFilter, options);
    return files.isEmpty() ? QString() : files.first();
}

} // namespace GBQFileDialog
