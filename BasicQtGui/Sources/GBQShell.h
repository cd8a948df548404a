// BasicQtGui/Sources/GBQShell.h - opening a file or a URL as the desktop would.
#ifndef BASICQTGUI_SOURCES_GBQSHELL_H
#define BASICQTGUI_SOURCES_GBQSHELL_H

class QFileInfo;
class QUrl;
class QWidget;

/// Both go through GLaunchSupport, which never runs a program and opens only web and mail URLs;
/// whatever it refuses or fails to open is dropped without a word, as the shell's answer is.
namespace GBQShell {

/// An existing file or folder, in its default application.
void openFile(QWidget* parent, const QFileInfo& file);
/// The URL's existing local file as openFile does; any other URL in the web browser.
void openUrl(QWidget* parent, const QUrl& url);

} // namespace GBQShell

#endif // BASICQTGUI_SOURCES_GBQSHELL_H
