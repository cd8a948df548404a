// QtUISupportLayer/Sources/GQUIFileChooser.h - Qt's standard file and folder dialogs for
// framework paths and file types, as children of the host's main window.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIFILECHOOSER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIFILECHOOSER_H

#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <QString>

class GFileType;

namespace GQUISupport {

/// "Descriptor (*.e1 *.e2)" for each descriptor of the types (types of one descriptor share an
/// entry, their extensions in the order met), entries in the order of a dictionary of the
/// descriptors, joined by ";;", then the all-files entry (the layer's "All Files" and "(*.*)").
void BuildFileFilter(const GTable<const GFileType*>& types, QString& out);

/// Whether the path of the text has a non-empty extension.
bool HasExtension(const GString& path);
/// GPathName::SetNativePathString.
void SetNativePath(const GString& native, GPathName& path);

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUIFILECHOOSER_H
