// basicqt/AppleDouble.h - Mac file type and creator from AppleDouble companions and AFP streams.
#ifndef BASICQT_APPLEDOUBLE_H
#define BASICQT_APPLEDOUBLE_H
#include <QByteArray>
#include <QString>

class QIODevice;

namespace Harbrix {
namespace AppleDouble {

struct MacFileInfo
{
    QString creator;
    QString type;
    QByteArray finderInfo;
};

/// The absolute path of "._<name>" beside the file when both exist, else a null text.
QString getAppleDoubleFile(const QString& path);
/// Whether the last path part begins with "._".
bool isAppleDoubleFile(const QString& path);
/// The file of a companion, or the companion of a file; a null text unless both exist.
QString getCounterpart(const QString& path);
/// True when the header and every entry descriptor could be read; the Finder-information entry,
/// when there is one, fills `info`. Each failure is logged as an assertion.
bool getMacFileType(const QString& appleDoublePath, MacFileInfo* info);
/// Copies the file into the folder and its companion into the folder's new "__MACOSX" folder;
/// false when the file has no companion or "__MACOSX" is there already.
bool copyToFolderWithMacOSX(const QString& path, const QString& folder);
/// Moves everything below the folder's "__MACOSX" to the same place below the folder, then
/// removes "__MACOSX".
void restoreFromMacOSXFolder(const QString& folder);
/// Type and creator from the file's ":AFP_AfpInfo" stream; both unchanged on failure.
bool ReadAfpInfoTypeCreator(const QString& path, QString& type, QString& creator);

/// Big-endian access; each is true only when every byte was transferred.
bool readUInt16(QIODevice* device, quint16& value);
bool readUInt32(QIODevice* device, quint32& value);
/// `text` holds the bytes as 8-bit characters, zero bytes kept; changed only on success.
bool readString(QIODevice* device, int length, QString& text);
bool writeUInt16(QIODevice* device, quint16 value);
bool writeUInt32(QIODevice* device, quint32 value);

} // namespace AppleDouble
} // namespace Harbrix

#endif // BASICQT_APPLEDOUBLE_H
