// ZipSupport/ZipArchiver.h - writing a zip archive file by file.
#ifndef ZIPSUPPORT_ZIPARCHIVER_H
#define ZIPSUPPORT_ZIPARCHIVER_H
#include "StagedFile.h"

#include <QString>

namespace Harbrix {

/// Writes an archive entry by entry, optionally encrypted with a password (traditional zip
/// encryption, weak by design) and deflated at a level (0 stores). Each entry carries its header
/// name in CP437 and its exact name in the private Unicode path record that ZipArchive reads.
/// The archive is written beside its file and takes the file's name at the finish, in one rename:
/// until then, and when anything fails (an entry that could not be added included), the old
/// archive stays as it was. Every failure is logged; nothing throws.
///
/// Order: construct, StartWriting once, AddFile or AddFileWithFolders, FinishWriting once.
class ZipArchiver
{
public:
    explicit ZipArchiver(const QString& archivePath);
    /// Finishes an archive that is still being written, so that it keeps its central directory.
    virtual ~ZipArchiver();
    ZipArchiver(const ZipArchiver&) = delete;
    ZipArchiver& operator=(const ZipArchiver&) = delete;

    /// With `append` an existing archive keeps its entries; otherwise it is replaced.
    bool StartWriting(bool append, const QString& password, int level);
    /// Adds a file or a folder (a folder's name gets a trailing "/"). With a password the source
    /// is read twice: its CRC-32 goes into the encryption header.
    bool AddFile(const QString& sourcePath, const QString& nameInArchive);
    /// Adds a folder entry for every parent folder in the name, then the item; the parents are
    /// added again on every call.
    bool AddFileWithFolders(const QString& sourcePath, const QString& nameInArchive);
    /// Writes the central directory and puts the archive in place; false, with the old archive
    /// kept, when this or any AddFile failed.
    bool FinishWriting();

private:
    QString mArchivePath;
    void* mZip = nullptr;
    bool mHasPassword = false;
    QString mPassword;
    int mLevel = 0;
    bool mFailed = false;
    StagedFile mStaged;
};

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPARCHIVER_H
