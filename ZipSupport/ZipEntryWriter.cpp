// ZipSupport/ZipEntryWriter.cpp - writing an entry through the raw mode.
#include "ZipEntryWriter.h"

#include "ILogInterface.h"
#include "ZipEntryFormat.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace Harbrix {

namespace {

// Writes an archive entry by entry and swaps the finished archive into place. AddItemToZip opens a
// ZipEntryWriter, feeds it the file in chunks and closes it. Inside, Write sums the CRC and size
// of the plain data, Deflate compresses it, and Emit encrypts the result and hands it to the
// library, so each byte passes these stages in that order. OpenStagedArchive must come before the
// entries and FinishStagedArchive after them, because only the latter writes the central directory
// and renames the file.
constexpr unsigned kOutputSize = 65536;
constexpr unsigned long kEncryptedFlag = 0x01;
constexpr uLong kVersionMadeBy = 0;   // MS-DOS attributes, no Unix mode

} // namespace

ZipEntryWriter::~ZipEntryWriter()
{
    Release();
}

void ZipEntryWriter::Release()
{
    // deflateEnd frees zlib's own buffers and may only follow a successful deflateInit2, which is
    // what mDeflating records. The CRC, the size and the output buffer are left as they are: Close
    // reads the first two after this call, and the next entry reuses the buffer.
    if (mDeflating) deflateEnd(&mStream);
    mDeflating = false;
    mCipher.reset();
    mArchive = nullptr;
}

int ZipEntryWriter::Open(zipFile archive, const QByteArray& headerName, const QByteArray& extra,
                         const zip_fileinfo& info, int level, const char* password, uint32_t crcForCrypting)
{
    Release();
    const int method = level != 0 ? Z_DEFLATED : 0;
    const uInt extraSize = uInt(extra.size());
    // The 1 after the level selects raw mode: the library stores the bytes exactly as given. It
    // therefore gets a null password, and the encryption bit has to be passed in as a flag, or
    // readers would take the encrypted data for plain.
    int result = zipOpenNewFileInZip4_64(archive, headerName.constData(), &info, extra.constData(), extraSize,
                                         extra.constData(), extraSize, nullptr, method, level, 1, -MAX_WBITS,
                                         8, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                         password ? kEncryptedFlag : 0, 0);
    if (result != ZIP_OK) return result;
    mArchive = archive;
    mCrc = 0;
    mSize = 0;
    if (!mOutput) mOutput.reset(new char[kOutputSize]);
    // The encryption header has to be the first data of the entry and goes straight to the
    // library, since MakeHeader's result must not pass through Encrypt as file data would.
    if (password) {
        mCipher.reset(new ZipTraditionalCipher(QByteArray(password)));
        QByteArray header = mCipher->MakeHeader(crcForCrypting);
        result = zipWriteInFileInZip(archive, header.constData(), unsigned(header.size()));
        if (result != ZIP_OK) return result;
    }
    if (method == Z_DEFLATED) {
        mStream = z_stream{};
        if (deflateInit2(&mStream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            return ZIP_INTERNALERROR;
        }
        mDeflating = true;
    }
    return ZIP_OK;
}

int ZipEntryWriter::Emit(char* data, unsigned size)
{
    if (size == 0) return ZIP_OK;
    // Encrypts in place, so `data` must be writable. The cipher's keys move on with each byte, so
    // data must come here once and in file order.
    if (mCipher) mCipher->Encrypt(data, size);
    return zipWriteInFileInZip(mArchive, data, size);
}

int ZipEntryWriter::Deflate(int flush)
{
    int z = Z_OK;
    do {
        mStream.next_out = reinterpret_cast<Bytef*>(mOutput.get());
        mStream.avail_out = kOutputSize;
        z = deflate(&mStream, flush);
        if (z == Z_STREAM_ERROR) return ZIP_INTERNALERROR;
        const int result = Emit(mOutput.get(), kOutputSize - mStream.avail_out);
        // A full buffer means that deflate may hold more output, so it runs again. If nothing was
        // left, that round gives Z_BUF_ERROR and no bytes, which is harmless and ends the loop.
        // With Z_FINISH only Z_STREAM_END ends it, or the stream would lack its tail.
        if (result != ZIP_OK) return result;
    } while (mStream.avail_out == 0 || (flush == Z_FINISH && z != Z_STREAM_END));
    return ZIP_OK;
}

int ZipEntryWriter::Write(const void* data, unsigned size)
{
    if (!IsOpen()) return ZIP_PARAMERROR;
    if (size == 0) return ZIP_OK;
    // The CRC and size describe the plain data, so they are taken before deflating and encrypting.
    mCrc = uint32_t(crc32(mCrc, static_cast<const Bytef*>(data), size));
    mSize += size;
    if (mDeflating) {
        mStream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
        mStream.avail_in = size;
        return Deflate(Z_NO_FLUSH);
    }
    // Stored data is encrypted in place, so it goes through the output buffer.
    const char* in = static_cast<const char*>(data);
    // 150000 bytes go out as chunks of 65536, 65536 and 18928.
    while (size > 0) {
        const unsigned chunk = size < kOutputSize ? size : kOutputSize;
        std::copy(in, in + chunk, mOutput.get());
        const int result = Emit(mOutput.get(), chunk);
        if (result != ZIP_OK) return result;
        in += chunk;
        size -= chunk;
    }
    return ZIP_OK;
}

int ZipEntryWriter::Close()
{
    if (!IsOpen()) return ZIP_PARAMERROR;
    int result = ZIP_OK;
    if (mDeflating) {
        mStream.next_in = nullptr;
        mStream.avail_in = 0;
        result = Deflate(Z_FINISH);
    }
    // Release clears mArchive, so the handle is saved first. The library's entry is closed even
    // when the last flush failed, and the earlier error is the one returned. Raw mode needs the
    // plain size and CRC from here, as the library saw only the processed bytes.
    zipFile archive = mArchive;
    Release();
    const int closed = zipCloseFileInZipRaw64(archive, mSize, mCrc);
    return result != ZIP_OK ? result : closed;
}

int ComputeFileCrc(const QString& path, char* buffer, int bufferSize, uint32_t* crc, const QString& context)
{
    *crc = uint32_t(crc32(0, nullptr, 0));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (;;) {
        const qint64 n = file.read(buffer, bufferSize);
        if (n > 0) *crc = uint32_t(crc32(*crc, reinterpret_cast<const Bytef*>(buffer), uInt(n)));
        // Only a full chunk continues the loop. A short one must be the end of the file, else it
        // counts as a read error. A file of exactly two chunks takes a third read of 0 bytes and
        // then succeeds, so `bufferSize` must be above zero.
        if (n == bufferSize) continue;
        if (n < 0 || !file.atEnd()) {
            log_assert(QStringLiteral("Error in reading file: ") + path, context);
            return -1;
        }
        return 0;
    }
}

bool AddItemToZip(zipFile archive, const QString& absolutePath, const QString& name, int level,
                  const char* password, uint32_t crc, char* buffer, int bufferSize, const QString& context)
{
    const QFileInfo source(absolutePath);
    if (!source.exists()) {
        log_assert(QStringLiteral("Error in opening file for reading: ") + absolutePath, context);
        return false;
    }
    zip_fileinfo info{};
    uint32_t dosDateTime = 0;
    ZipEntryFormat::GetDosDateTime(absolutePath, &dosDateTime);
    info.dosDate = dosDateTime;
    info.external_fa = ZipEntryFormat::DosAttributesOf(source);

    ZipEntryWriter entry;
    if (entry.Open(archive, ZipEntryFormat::ToOemName(name), ZipEntryFormat::MakeUnicodePathField(name), info,
                   level, password, crc) != ZIP_OK) {
        log_assert(QStringLiteral("Error in opening file in zipfile: ") + absolutePath, context);
        return false;
    }
    // A folder has no data of its own: its entry is opened and closed at once.
    if (source.isFile()) {
        QFile file(absolutePath);
        if (!file.open(QIODevice::ReadOnly)) {
            log_assert(QStringLiteral("Error in opening file for reading: ") + absolutePath, context);
            return false;
        }
        for (;;) {
            const qint64 n = file.read(buffer, bufferSize);
            // Bytes that a failing read still delivered are written first.
            if (n > 0 && entry.Write(buffer, unsigned(n)) != ZIP_OK) {
                log_assert(QStringLiteral("Error in writing file in the zipfile: ") + absolutePath, context);
                return false;
            }
            if (n == bufferSize) continue;
            if (n < 0 || !file.atEnd()) {
                log_assert(QStringLiteral("Error in reading file: ") + absolutePath, context);
                return false;
            }
            break;
        }
    }
    if (entry.Close() != ZIP_OK) {
        log_assert(QStringLiteral("Error in closing file in the zipfile: ") + absolutePath, context);
        return false;
    }
    return true;
}

zipFile OpenStagedArchive(StagedFile& staged, const QString& path, bool append, const QString& context)
{
    struct stat status;
    // Checked before staging, as both the mode to keep and the choice between appending and
    // creating depend on the old archive.
    const bool exists = ::stat(QFile::encodeName(path).constData(), &status) == 0;
    if (!staged.Open(path, 0666)) {
        log_assert(QStringLiteral("Error opening file: ") + path + QStringLiteral(": ") + staged.Error(), context);
        return nullptr;
    }
    // The mask drops the file type bits: 0100644 becomes 0644.
    if (exists) ::fchmod(staged.Descriptor(), status.st_mode & 07777);
    if (append && exists && !staged.CopyFinalContent()) {
        log_assert(QStringLiteral("Error opening file: ") + path + QStringLiteral(": ") + staged.Error(), context);
        staged.Discard();
        return nullptr;
    }
    zipFile archive = zipOpen64(QFile::encodeName(staged.TemporaryPath()).constData(),
                                append && exists ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!archive) {
        log_assert(QStringLiteral("Error opening file: ") + path, context);
        staged.Discard();
    }
    return archive;
}

bool FinishStagedArchive(zipFile archive, StagedFile& staged, bool ok, const QString& path, const QString& context)
{
    // Runs even when `ok` is false, because it also frees the library's handle. It must precede
    // Commit, since the central directory is written here.
    if (zipClose(archive, nullptr) != ZIP_OK) {
        log_assert(QStringLiteral("Error in closing file: ") + path, context);
        ok = false;
    }
    if (ok && !staged.Commit()) {
        log_assert(QStringLiteral("Error in closing file: ") + path + QStringLiteral(": ") + staged.Error(), context);
        ok = false;
    }
    staged.Discard();
    return ok;
}

} // namespace Harbrix
