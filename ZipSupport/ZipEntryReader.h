// ZipSupport/ZipEntryReader.h - the data of an archive's current entry, decrypted and inflated.
#ifndef ZIPSUPPORT_ZIPENTRYREADER_H
#define ZIPSUPPORT_ZIPENTRYREADER_H
#include "ZipLayout.h"
#include "ZipTraditionalCipher.h"

#include <memory>
#include <unzip.h>
#include <zlib.h>

namespace Harbrix {

/// Reads the current entry of an open archive through the zip library's raw mode, so that
/// traditionally encrypted entries decrypt here. Results follow the library's conventions:
/// `Read` gives a byte count, 0 at the end or a negative code; `Close` gives UNZ_CRCERROR when
/// an entry read to its end does not match its recorded CRC-32 and size. Before anything is read
/// `Open` refuses, with a code of its own, an entry that the layout finds faulty, one whose
/// recorded size passes the caller's limit or whose ratio passes the current ZipLimits, and a
/// wrong password (the encryption header's check byte: the CRC's high byte, or the time's high
/// byte for an entry with a data descriptor; one wrong password in 256 passes it and then fails
/// as damaged data).
class ZipEntryReader
{
public:
    ZipEntryReader() = default;
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    static constexpr int kWrongPassword = -150;
    static constexpr int kTooLarge = -151;
    static constexpr int kTooCompressed = -152;
    static constexpr int kNameDiffers = -153;
    static constexpr int kOverlaps = -154;

    /// Opens the current entry; `password` null means none. Entries are stored or deflated.
    int Open(unzFile archive, const char* password, const ZipLayout& layout, uint64_t sizeLimit);
    int Read(void* buffer, unsigned size);
    int Close();
    bool IsOpen() const { return mArchive != nullptr; }

private:
    int ReadRaw(char* buffer, unsigned size);

    unzFile mArchive = nullptr;
    std::unique_ptr<ZipTraditionalCipher> mCipher;
    bool mDeflated = false;
    bool mInflating = false;
    bool mAtEnd = false;
    z_stream mStream{};
    uint32_t mExpectedCrc = 0;
    uint64_t mExpectedSize = 0;
    uint32_t mCrc = 0;
    uint64_t mSize = 0;
    std::unique_ptr<char[]> mInput;
};

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPENTRYREADER_H
