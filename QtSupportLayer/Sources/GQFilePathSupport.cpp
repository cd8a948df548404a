// QtSupportLayer/Sources/GQFilePathSupport.cpp - framework paths as the files Qt opens, and back.
#include "GQFilePathSupport.h"

#include "GQStringSupport.h"
#include "GUnicodeEncoding.h"

#include <QFileInfo>

#include <w32host.h>

#include <string>

namespace GQFilePathSupport {

// Paths cross as UTF-16 Windows paths, which the w32host functions turn into host paths and back;
// an empty path stays empty both ways.
QString ToQtFilePath(const GPathName& path)
{
    if (path.IsEmpty()) return QString();
    const GBuffer units = path.GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
    // The buffer length counts bytes, two per unit; the copy supplies the terminating zero for
    // c_str().
    const std::u16string native(reinterpret_cast<const char16_t*>(units.GetPtr()), size_t(units.GetLength() / 2));
    return QString::fromStdString(W32HostPath(native.c_str()));
}

GPathName FromQtFilePath(const QString& file)
{
    GPathName path;
    if (file.isEmpty()) return path;
    // A relative name is resolved against the current directory before the conversion.
    const std::u16string windows = W32WindowsPath(QFileInfo(file).absoluteFilePath().toStdString());
    path.SetNativePathString(GQStringSupport::ToGString(QString::fromStdU16String(windows), true));
    return path;
}

} // namespace GQFilePathSupport
