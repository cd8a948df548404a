// ZipSupport/ZipTraditionalCipher.h - the traditional zip encryption of password-protected entries.
#ifndef ZIPSUPPORT_ZIPTRADITIONALCIPHER_H
#define ZIPSUPPORT_ZIPTRADITIONALCIPHER_H
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace Harbrix {

/// The stream cipher of the zip format's traditional encryption: three keys advanced by each
/// plain byte. It is weak by design and serves compatibility only. Each entry's data begins
/// with a 12-byte encryption header: ten random bytes and the two high bytes of the CRC-32.
class ZipTraditionalCipher
{
public:
    static constexpr int kHeaderSize = 12;

    explicit ZipTraditionalCipher(const QByteArray& password);

    void Decrypt(char* data, size_t size);
    void Encrypt(char* data, size_t size);
    /// The encrypted header of a new entry whose content has the CRC-32 `crc`.
    QByteArray MakeHeader(uint32_t crc);

private:
    void UpdateKeys(uint8_t plain);
    uint8_t KeyStreamByte() const;

    uint32_t mKeys[3];
};

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPTRADITIONALCIPHER_H
