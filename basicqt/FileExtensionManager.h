// basicqt/FileExtensionManager.h - PC extensions for files that carry Mac type and creator codes.
#ifndef BASICQT_FILEEXTENSIONMANAGER_H
#define BASICQT_FILEEXTENSIONMANAGER_H
#include <QString>

namespace Harbrix {

/// Static functions only. The codes come from the file's AFP stream or its AppleDouble
/// companion and are mapped through the Mac type table; the extensions there carry their dot.
class FileExtensionManager
{
public:
    static bool getFileInfo(const QString& path, QString& type, QString& creator);
    /// `extension` is unchanged when the result is false.
    static bool getExtension(const QString& path, QString& extension);
    /// `name` with the Mac extension in lower case appended when the file's own suffix differs.
    static QString adjustNameWithExtension(const QString& path, const QString& name);
    /// For a file, its suffix or its Mac extension; for a folder, any plain file directly in it.
    static bool isType(const QString& path, const QString& type);
};

} // namespace Harbrix

#endif // BASICQT_FILEEXTENSIONMANAGER_H
