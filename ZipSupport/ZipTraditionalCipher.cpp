// ZipSupport/ZipTraditionalCipher.cpp - the traditional zip encryption.
#include "ZipTraditionalCipher.h"

#include <QRandomGenerator>
#include <zlib.h>

namespace Harbrix {

namespace {

inline uint32_t Crc32Byte(uint32_t crc, uint8_t byte)
{
    // This is the bare table step, without the inversion before and after that zlib's crc32()
    // applies, so that function can't stand in for it.
    static const z_crc_t* const table = get_crc_table();
    return uint32_t(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

} // namespace

ZipTraditionalCipher::ZipTraditionalCipher(const QByteArray& password)
    : mKeys{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (const char c : password) UpdateKeys(uint8_t(c));
}

void ZipTraditionalCipher::UpdateKeys(uint8_t plain)
{
    // The order matters: each key is advanced with the new value of the one before it.
    mKeys[0] = Crc32Byte(mKeys[0], plain);
    mKeys[1] = (mKeys[1] + (mKeys[0] & 0xFF)) * 134775813u + 1u;
    mKeys[2] = Crc32Byte(mKeys[2], uint8_t(mKeys[1] >> 24));
}

uint8_t ZipTraditionalCipher::KeyStreamByte() const
{
    // The mask to 16 bits keeps the product within 32 bits.
    const uint32_t temp = (mKeys[2] | 2u) & 0xFFFFu;
    return uint8_t((temp * (temp ^ 1u)) >> 8);
}

void ZipTraditionalCipher::Decrypt(char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t plain = uint8_t(data[i]) ^ KeyStreamByte();
        UpdateKeys(plain);
        data[i] = char(plain);
    }
}

void ZipTraditionalCipher::Encrypt(char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t plain = uint8_t(data[i]);
        data[i] = char(plain ^ KeyStreamByte());
        // The keys advance by the plain byte, after it has been used with the old key stream;
        // Decrypt keeps the same order, or the two would drift apart.
        UpdateKeys(plain);
    }
}

QByteArray ZipTraditionalCipher::MakeHeader(uint32_t crc)
{
    QByteArray header(kHeaderSize, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < kHeaderSize - 2; ++i) header[i] = char(random->bounded(256));
    header[kHeaderSize - 2] = char(crc >> 16);
    header[kHeaderSize - 1] = char(crc >> 24);
    // Encrypting the header advances the keys, so the entry's content must follow through this
    // same object. For the CRC 0x12345678 the last two plain bytes are 0x34 and 0x12.
    Encrypt(header.data(), size_t(header.size()));
    return header;
}

} // namespace Harbrix
