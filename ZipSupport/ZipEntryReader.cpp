// ZipSupport/ZipEntryReader.cpp - reading an entry through the raw mode.
#include "ZipEntryReader.h"

#include "ZipLimits.h"

#include <QByteArray>
#include <algorithm>

namespace Harbrix {

namespace {

constexpr unsigned kInputSize = 16384;
constexpr int kEncrypted = 0x01;
constexpr int kDataDescriptor = 0x08;

} // namespace

ZipEntryReader::~ZipEntryReader()
{
    if (IsOpen()) Close();
}

// The size, method and layout checks come before the library opens the entry, so a refusal there
// has nothing to release. Each failure after that point calls Close first, so any result but
// UNZ_OK leaves the reader closed.
int ZipEntryReader::Open(unzFile archive, const char* password, const ZipLayout& layout, uint64_t sizeLimit)
{
    if (IsOpen()) Close();
    unz_file_info64 info;
    int result = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) return result;
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return UNZ_BADZIPFILE;
    switch (layout.FaultAt(unzGetOffset64(archive))) {
    case ZipLayout::NameDiffers: return kNameDiffers;
    case ZipLayout::Overlaps: return kOverlaps;
    case ZipLayout::BadLocalHeader: return UNZ_BADZIPFILE;
    case ZipLayout::Sound: break;
    }
    const ZipLimits limits = ZipLimits::Current();
    if (info.uncompressed_size > sizeLimit) return kTooLarge;
    // The product is taken in 128 bits because it could wrap in 64 and refuse or admit the wrong
    // entry. Multiplying also covers a compressed size of 0, which is refused above the free size.
    // With a ratio of 100, 1 MiB of data may record at most 100 MiB.
    if (info.uncompressed_size > limits.ratioFreeBytes &&
        (unsigned __int128)info.uncompressed_size > (unsigned __int128)limits.ratio * info.compressed_size)
        return kTooCompressed;
    int method = 0;
    int level = 0;
    // The 1 asks for raw mode: the library hands over the stored bytes as they are, which leaves
    // decryption, inflating and the CRC to this class.
    result = unzOpenCurrentFile3(archive, &method, &level, 1, nullptr);
    if (result != UNZ_OK) return result;
    mArchive = archive;
    mDeflated = info.compression_method == Z_DEFLATED;
    mExpectedCrc = uint32_t(info.crc);
    mExpectedSize = info.uncompressed_size;
    mCrc = 0;
    mSize = 0;
    mAtEnd = false;
    mCipher.reset();
    if (info.flag & kEncrypted) {
        // An entry that needs a password is read with an empty one when none is given, and
        // fails as a wrong password does.
        mCipher.reset(new ZipTraditionalCipher(QByteArray(password ? password : "")));
        char header[ZipTraditionalCipher::kHeaderSize];
        unsigned got = 0;
        // A read may return fewer bytes than asked, so the header is collected in a loop. Data
        // that ends inside it makes the archive bad.
        while (got < sizeof header) {
            const int n = unzReadCurrentFile(archive, header + got, unsigned(sizeof header - got));
            if (n <= 0) {
                Close();
                return n < 0 ? n : UNZ_BADZIPFILE;
            }
            got += unsigned(n);
        }
        // Decrypting the header also advances the cipher's keys to where the entry's data begins,
        // so it must happen exactly once and before any ReadRaw.
        mCipher->Decrypt(header, sizeof header);
        // With a data descriptor the CRC was not known when the header was written, so the high
        // byte of the DOS time stands in: 0x586F53D6 gives 0x53. One byte lets about one wrong
        // password in 256 through; inflating or the final CRC check then has to catch it.
        const uint8_t check = (info.flag & kDataDescriptor) ? uint8_t(info.dosDate >> 8) : uint8_t(info.crc >> 24);
        if (uint8_t(header[ZipTraditionalCipher::kHeaderSize - 1]) != check) {
            Close();
            return kWrongPassword;
        }
    }
    if (mDeflated) {
        mStream = z_stream{};
        // Negative window bits select bare deflate data, since zip entries carry no zlib header.
        if (inflateInit2(&mStream, -MAX_WBITS) != Z_OK) {
            Close();
            return UNZ_INTERNALERROR;
        }
        // Set only once inflateInit2 has succeeded, because Close uses it to decide whether
        // inflateEnd is due.
        mInflating = true;
        if (!mInput) mInput.reset(new char[kInputSize]);
    }
    return UNZ_OK;
}

// The cipher's state depends on every byte before, so all entry data has to pass through here once
// and in order.
int ZipEntryReader::ReadRaw(char* buffer, unsigned size)
{
    const int n = unzReadCurrentFile(mArchive, buffer, size);
    if (n > 0 && mCipher) mCipher->Decrypt(buffer, size_t(n));
    return n;
}

int ZipEntryReader::Read(void* buffer, unsigned size)
{
    if (!IsOpen()) return UNZ_PARAMERROR;
    if (mAtEnd || size == 0) return 0;
    // Never more than the entry's recorded size: what lies beyond it is damage.
    const uint64_t left = mExpectedSize - std::min(mSize, mExpectedSize);
    // An entry recorded as 10000 bytes and read with a 4096-byte buffer gives 4096, 4096, 1808 and
    // then 0.
    const unsigned wanted = unsigned(std::min<uint64_t>(size, left));
    if (wanted == 0) {
        mAtEnd = true;
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    int produced = 0;
    if (!mDeflated) {
        produced = ReadRaw(out, wanted);
        if (produced < 0) return produced;
    } else {
        mStream.next_out = reinterpret_cast<Bytef*>(out);
        mStream.avail_out = wanted;
        while (mStream.avail_out > 0) {
            // Input left over from one call stays in mStream for the next, so the buffer is
            // refilled only when it is used up.
            if (mStream.avail_in == 0) {
                const int n = ReadRaw(mInput.get(), kInputSize);
                if (n < 0) return n;
                if (n == 0) break;   // input ends before the stream does: the close reports it
                mStream.next_in = reinterpret_cast<Bytef*>(mInput.get());
                mStream.avail_in = unsigned(n);
            }
            const int z = inflate(&mStream, Z_SYNC_FLUSH);
            if (z == Z_STREAM_END) break;
            if (z != Z_OK && z != Z_BUF_ERROR) return z == Z_MEM_ERROR ? UNZ_INTERNALERROR : Z_DATA_ERROR;
            // Z_BUF_ERROR means no progress. With the input used up the loop fetches more, but
            // with input still waiting it could repeat for ever.
            if (z == Z_BUF_ERROR && mStream.avail_in != 0) return Z_DATA_ERROR;
        }
        produced = int(wanted - mStream.avail_out);
    }
    if (produced == 0) {
        // Nothing produced although bytes were still due means the data ended early. Marking the
        // end lets Close see the size difference.
        mAtEnd = true;
        return 0;
    }
    mCrc = uint32_t(crc32(mCrc, reinterpret_cast<const Bytef*>(out), unsigned(produced)));
    mSize += uint64_t(produced);
    return produced;
}

// The CRC verdict comes only from here, and only after a Read has returned 0. Taking exactly the
// recorded number of bytes is not enough, since mAtEnd is set by the call after them.
int ZipEntryReader::Close()
{
    if (!IsOpen()) return UNZ_PARAMERROR;
    if (mInflating) inflateEnd(&mStream);
    mInflating = false;
    const int closed = unzCloseCurrentFile(mArchive);
    mArchive = nullptr;
    mCipher.reset();
    if (closed != UNZ_OK) return closed;
    // As the library does, only an entry read to its end is checked.
    if (mAtEnd && (mCrc != mExpectedCrc || mSize != mExpectedSize)) return UNZ_CRCERROR;
    return UNZ_OK;
}

} // namespace Harbrix
