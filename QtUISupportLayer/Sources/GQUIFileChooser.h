// QtUISupportLayer/Sources/GQUIFileChooser.h - Qt's standard file and folder dialogs for
// framework paths and file types, as children of the host's main window.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIFILECHOOSER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIFILECHOOSER_H

#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <QFileDialog>
#include <QString>

class GFileType;

namespace GQUISupport {

/// "Descriptor (*.e1 *.e2)" for each descriptor of the types (types of one descriptor share an
/// entry, their extensions in the order met), entries in the order of a dictionary of the
/// descriptors, joined by ";;", then the all-files entry (the layer's "All Files" and "(*.*)").
void BuildFileFilter(const GTable<const GFileType*>& types, QString& out);

/// Each chooser runs inside one begin/end-modal pair of the host's hooks with a null handle, as
/// a child of the main-window wrapper, and titles it with `title`. Cancelling reports nothing.

/// In the start folder (the home folder when it is empty). True and `chosen` set when a file was
/// chosen; otherwise `chosen` stays as it was.
bool ChooseOpenFile(GPathName& chosen, const GString& title, const GTable<const GFileType*>& types,
                    const GPathName& startFolder);
bool ChooseOpenFile(GPathName& chosen, const GString& title, const GFileType* type, const GPathName& startFolder);
/// Appends every chosen file to `chosen`, which is not emptied first; true when one was chosen.
bool ChooseOpenFiles(GTable<GPathName>& chosen, const GString& title, const GTable<const GFileType*>& types,
                     const GPathName& startFolder);
bool ChooseOpenFiles(GTable<GPathName>& chosen, const GString& title, const GTable<const GFileType*>& types);
bool ChooseOpenFiles(GTable<GPathName>& chosen, const GString& title, const GFileType* type);
/// Offers the default name ("/" as "-"; of a name that still names a folder, its leaf) in the
/// start folder or the home folder. `chosen` is emptied first and set when a path was chosen.
bool ChooseSaveFile(GPathName& chosen, const GString& title, const GString& defaultName, const GPathName& startFolder,
                    const GFileType* type);
bool ChooseSaveFile(GPathName& chosen, const GString& title, const GString& defaultName, const GFileType* type);
/// In the home folder with the options; `chosen` stays as it was when nothing was chosen.
bool ChooseFolder(GPathName& chosen, const GString& title, QFileDialog::Options options);
/// In the start folder (the home folder when empty), folders only; `chosen` is emptied first.
bool ChooseFolder(GPathName& chosen, const GString& title, const GPathName& startFolder);

/// Whether the path of the text has a non-empty extension.
bool HasExtension(const GString& path);
/// GPathName::SetNativePathString.
void SetNativePath(const GString& native, GPathName& path);

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUIFILECHOOSER_H
