// ZipSupport/ZipEntryWriter.h - a new entry of an archive being written, deflated and encrypted here.
#ifndef ZIPSUPPORT_ZIPENTRYWRITER_H
#define ZIPSUPPORT_ZIPENTRYWRITER_H
#include "StagedFile.h"
#include "ZipTraditionalCipher.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <zip.h>
#include <zlib.h>

namespace Harbrix {

/// Writes one entry through the zip library's raw mode: the data is deflated here (raw deflate,
/// 32 KB window, memory level 8, default strategy) and, with a password, encrypted behind the
/// 12-byte encryption header whose check bytes come from `crcForCrypting`. The library writes
/// the headers, with the general-purpose bits of the level and the encryption bit. Results are
/// the library's codes (ZIP_OK or negative).
class ZipEntryWriter
{
public:
    ZipEntryWriter() = default;
    ~ZipEntryWriter();
    ZipEntryWriter(const ZipEntryWriter&) = delete;
    ZipEntryWriter& operator=(const ZipEntryWriter&) = delete;

    /// `extra` goes into both the local and the central header; `password` null means none;
    /// level 0 stores.
    int Open(zipFile archive, const QByteArray& headerName, const QByteArray& extra, const zip_fileinfo& info,
             int level, const char* password, uint32_t crcForCrypting);
    int Write(const void* data, unsigned size);
    /// Ends the data and closes the entry with its CRC-32 and sizes.
    int Close();
    bool IsOpen() const { return mArchive != nullptr; }

private:
    int Emit(char* data, unsigned size);
    int Deflate(int flush);
    void Release();

    zipFile mArchive = nullptr;
    std::unique_ptr<ZipTraditionalCipher> mCipher;
    bool mDeflating = false;
    z_stream mStream{};
    uint32_t mCrc = 0;
    uint64_t mSize = 0;
    std::unique_ptr<char[]> mOutput;
};

/// The CRC-32 of a file's content, read in chunks of `bufferSize` bytes; stored in `*crc` in
/// every case. 0, or -1 when the file cannot be opened or a read fails (logged with `context`).
int ComputeFileCrc(const QString& path, char* buffer, int bufferSize, uint32_t* crc, const QString& context);

/// Adds one file or folder (whose name already ends with "/") as an entry: the header name in
/// CP437, the Unicode path record, the item's MS-DOS date and attributes. Copies in chunks of
/// `bufferSize` bytes and logs each failure with `context`; a failed copy leaves the entry open.
bool AddItemToZip(zipFile archive, const QString& absolutePath, const QString& name, int level,
                  const char* password, uint32_t crc, char* buffer, int bufferSize, const QString& context);

/// Opens the archive `path` for writing through `staged`: a new file beside it, which holds the
/// old archive's entries first when `append` and one exists, and keeps the old archive's mode.
/// Null, logged with `context`, on failure; the old archive is never touched.
zipFile OpenStagedArchive(StagedFile& staged, const QString& path, bool append, const QString& context);
/// Writes the central directory and, when everything (`ok` included) succeeded, puts the new
/// archive in place in one rename; otherwise removes it. Logs failures with `context`.
bool FinishStagedArchive(zipFile archive, StagedFile& staged, bool ok, const QString& path, const QString& context);

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPENTRYWRITER_H
