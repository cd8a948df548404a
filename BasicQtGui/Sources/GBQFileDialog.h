// BasicQtGui/Sources/GBQFileDialog.h - file and folder choosers that remember the last folder.
#ifndef BASICQTGUI_SOURCES_GBQFILEDIALOG_H
#define BASICQTGUI_SOURCES_GBQFILEDIALOG_H
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

/// An empty start folder is replaced by the folder of the last successful choice in this
/// process (in memory only, shared by the four); before any, Qt's default folder is used. A
/// cancelled chooser returns an empty result and leaves the last folder alone.
namespace GBQFileDialog {

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
                        QString* selectedFilter = nullptr, QFileDialog::Options options = QFileDialog::Options());
/// The folder without a trailing "/" (a root keeps its own).
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder,
                             QFileDialog::Options options = QFileDialog::ShowDirsOnly);
/// At most one existing file.
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& startFolder,
                             const QString& filter, QString* selectedFilter = nullptr,
                             QFileDialog::Options options = QFileDialog::Options());
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
                        QString* selectedFilter = nullptr, QFileDialog::Options options = QFileDialog::Options());

} // namespace GBQFileDialog

#endif // BASICQTGUI_SOURCES_GBQFILEDIALOG_H
