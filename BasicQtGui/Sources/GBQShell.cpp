/*
 * Opens files and URLs through GLaunchSupport; openUrl passes a URL that names an existing local
 * file on to openFile, and both swallow a GException so that a failed launch does not reach the
 * caller.
 */
#include "GBQShell.h"

#include "GException.h"
#include "GLaunchSupport.h"
#include "GQFilePathSupport.h"
#include "GQStringSupport.h"

#include <QFileInfo>
#include <QUrl>

namespace GBQShell {

// The window is the desktop's in GLaunchSupport: the shell needs none to open a document.
void openFile(QWidget*, const QFileInfo& file)
{
    if (!file.exists()) return;
    try {
        GLaunchSupport::OpenInDefaultApplication(GQFilePathSupport::FromQtFilePath(file.canonicalFilePath()));
    } catch (const GException&) {
    }
}

void openUrl(QWidget* parent, const QUrl& url)
{
    if (url.isEmpty()) return;
    const QFileInfo local(url.toLocalFile());
    // toLocalFile is empty for a URL without the file scheme, which therefore goes to the browser
    // call.
    if (!url.toLocalFile().isEmpty() && local.exists()) {
        openFile(parent, local);
        return;
    }
    try {
        GLaunchSupport::OpenURLInDefaultWebBrowser(GQStringSupport::ToGString(url.toString(QUrl::FullyEncoded), false));
    } catch (const GException&) {
    }
}

} // namespace GBQShell
