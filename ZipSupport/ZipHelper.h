// ZipSupport/ZipHelper.h - packing and unpacking files and folders in one call.
#ifndef ZIPSUPPORT_ZIPHELPER_H
#define ZIPSUPPORT_ZIPHELPER_H
#include <QDir>
#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <unzip.h>

#include "ZipLayout.h"

namespace Harbrix {

/// Free functions that write entries as ZipArchiver does and extract as ZipArchive does, and
/// add folders walked breadth-first, a new top-level name, a filter list that picks single
/// files out of an archive, a mode that keeps only the last folder level, and file times
/// restored on extraction. Failures are logged with the function's name as context. The public
/// functions give true on success; the extraction steps give zip-library codes (0 success, -1
/// a failed write of extracted data, -104 no memory, an entry that does not open, a target that
/// cannot be created or a refused name). The filter list and the extracted-file counter belong
/// to the calling thread.
namespace ZipHelper {

bool compressItem(const QString& itemPath, const QString& zipPath, bool usePassword, const QString& password,
                  int level, const QString& topName);
bool compressFolderContents(const QString& folderPath, const QString& zipPath, bool usePassword,
                            const QString& password, int level);
/// Adds the items under their paths relative to the base folder, to an existing archive or a new
/// one (".zip" is appended to a file name without any "."); a non-empty top name replaces each
/// name's first component. The archive is written beside its file and put in place at the end;
/// the first failure stops and leaves an existing archive as it was.
bool addFilesToZip(const QFileInfoList& files, const QString& zipPath, QDir baseFolder, bool usePassword,
                   const QString& password, int level, const QString& topName);
bool extractFiles(const QString& zipPath, const QString& destinationFolder, bool usePassword,
                  const QString& password, bool lastFolderOnly);
/// Extracts only the files of these names (compared without case), whatever folders they are
/// in, straight into the destination; false also when none was found.
bool extractFiles(const QString& zipPath, const QStringList& fileNames, const QString& destinationFolder,
                  bool usePassword, const QString& password);
/// `layout` is the archive's, read by ZipLayout::Read; each entry is refused as ZipArchive refuses it.
int doExtract(unzFile archive, const ZipLayout& layout, int withoutPath, const char* password, const QDir& destination,
              bool lastFolderOnly);
int doExtractCurrentFile(unzFile archive, const ZipLayout& layout, const int* withoutPath, const char* password,
                         const QDir& destination, bool lastFolderOnly, QStringList* folders);
int getFileCrc(const QString& path, void* buffer, unsigned bufferSize, unsigned long* crc);

} // namespace ZipHelper
} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPHELPER_H
