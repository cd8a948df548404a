#include "rijndael.h"

#include <array>
#include <cstdint>

// The tables are derived at compile time from the field arithmetic of FIPS-197 (GF(2^8) modulo
// x^8 + x^4 + x^3 + x + 1), so no hand-typed constant can be wrong. A round is four look-ups per
// column: each T table folds SubBytes (or its inverse) and one column of MixColumns (or its
// inverse) for one row.
namespace {

constexpr uint8_t XTime(uint8_t b)
{
    return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0x00));
}

constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// a^254 is the multiplicative inverse of a, and 0 for 0.
constexpr uint8_t Inverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t power = a;
    for (int e = 254; e != 0; e >>= 1) {
        if (e & 1) result = Multiply(result, power);
        power = Multiply(power, power);
    }
    return a == 0 ? 0 : result;
}

constexpr uint8_t RotateByte(uint8_t b, int n)
{
    return static_cast<uint8_t>((b << n) | (b >> (8 - n)));
}

constexpr uint8_t SubByte(uint8_t a)
{
    const uint8_t b = Inverse(a);
    return static_cast<uint8_t>(b ^ RotateByte(b, 1) ^ RotateByte(b, 2) ^ RotateByte(b, 3) ^
                                RotateByte(b, 4) ^ 0x63);
}

struct Tables
{
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inverseSbox{};
    std::array<std::array<uint32_t, 256>, 4> encrypt{};
    std::array<std::array<uint32_t, 256>, 4> decrypt{};
};

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | uint32_t(b3);
}

constexpr uint32_t RotateRight8(uint32_t w)
{
    return (w >> 8) | (w << 24);
}

constexpr Tables MakeTables()
{
    Tables t;
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = SubByte(static_cast<uint8_t>(i));
        t.sbox[i] = s;
        t.inverseSbox[s] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = t.sbox[i];
        const uint8_t x = t.inverseSbox[i];
        // The byte in row 0 of a column contributes column (2s, s, s, 3s) to MixColumns and
        // (14x, 9x, 13x, 11x) to InvMixColumns; rows 1 to 3 rotate that column down.
        uint32_t e = Word(Multiply(s, 2), s, s, Multiply(s, 3));
        uint32_t d = Word(Multiply(x, 14), Multiply(x, 9), Multiply(x, 13), Multiply(x, 11));
        for (int row = 0; row < 4; ++row) {
            t.encrypt[row][i] = e;
            t.decrypt[row][i] = d;
            e = RotateRight8(e);
            d = RotateRight8(d);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();
constexpr auto& Te0 = kTables.encrypt[0];
constexpr auto& Te1 = kTables.encrypt[1];
constexpr auto& Te2 = kTables.encrypt[2];
constexpr auto& Te3 = kTables.encrypt[3];
constexpr auto& Td0 = kTables.decrypt[0];
constexpr auto& Td1 = kTables.decrypt[1];
constexpr auto& Td2 = kTables.decrypt[2];
constexpr auto& Td3 = kTables.decrypt[3];
constexpr auto& Sbox = kTables.sbox;
constexpr auto& InvSbox = kTables.inverseSbox;

static_assert(SubByte(0x00) == 0x63 && SubByte(0x53) == 0xed, "S-box of FIPS-197 figure 7");

inline uint32_t Load(const unsigned char* p)
{
    return Word(p[0], p[1], p[2], p[3]);
}

inline void Store(uint32_t w, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
}

inline uint32_t Byte(uint32_t w, int index)
{
    return (w >> (24 - 8 * index)) & 0xff;
}

inline uint32_t SubWord(uint32_t w)
{
    return Word(Sbox[Byte(w, 0)], Sbox[Byte(w, 1)], Sbox[Byte(w, 2)], Sbox[Byte(w, 3)]);
}

inline uint32_t InvMixColumn(uint32_t w)
{
    // Td applies InvSubBytes first; the S-box in front cancels it.
    return Td0[Sbox[Byte(w, 0)]] ^ Td1[Sbox[Byte(w, 1)]] ^ Td2[Sbox[Byte(w, 2)]] ^ Td3[Sbox[Byte(w, 3)]];
}

int RoundsOf(int keyBits)
{
    switch (keyBits) {
    case 128: return 10;
    case 192: return 12;
    case 256: return 14;
    default: return 0;
    }
}

} // namespace

int rijndaelSetupEncrypt(unsigned long* roundKeys, const unsigned char* key, int keyBits)
{
    const int rounds = RoundsOf(keyBits);
    if (rounds == 0) return 0;
    const int nk = keyBits / 32;
    const int total = 4 * (rounds + 1);
    uint32_t w[60];
    for (int i = 0; i < nk; ++i) w[i] = Load(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t(rcon) << 24);
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    for (int i = 0; i < total; ++i) roundKeys[i] = w[i];
    return rounds;
}

int rijndaelSetupDecrypt(unsigned long* roundKeys, const unsigned char* key, int keyBits)
{
    const int rounds = rijndaelSetupEncrypt(roundKeys, key, keyBits);
    if (rounds == 0) return 0;
    // The equivalent inverse cipher takes the round keys in reverse order, the inner ones through
    // InvMixColumns.
    for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4) {
        for (int k = 0; k < 4; ++k) {
            const unsigned long t = roundKeys[i + k];
            roundKeys[i + k] = roundKeys[j + k];
            roundKeys[j + k] = t;
        }
    }
    for (int i = 4; i < 4 * rounds; ++i) roundKeys[i] = InvMixColumn(static_cast<uint32_t>(roundKeys[i]));
    return rounds;
}

void rijndaelEncrypt(const unsigned long* rk, int rounds, const unsigned char plaintext[16],
                     unsigned char ciphertext[16])
{
    uint32_t s0 = Load(plaintext) ^ static_cast<uint32_t>(rk[0]);
    uint32_t s1 = Load(plaintext + 4) ^ static_cast<uint32_t>(rk[1]);
    uint32_t s2 = Load(plaintext + 8) ^ static_cast<uint32_t>(rk[2]);
    uint32_t s3 = Load(plaintext + 12) ^ static_cast<uint32_t>(rk[3]);
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // ShiftRows moves row n of column c to column c - n: column c takes its row-n byte from
        // column c + n.
        const uint32_t t0 = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xff] ^ Te2[(s2 >> 8) & 0xff] ^ Te3[s3 & 0xff] ^
                            static_cast<uint32_t>(rk[0]);
        const uint32_t t1 = Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xff] ^ Te2[(s3 >> 8) & 0xff] ^ Te3[s0 & 0xff] ^
                            static_cast<uint32_t>(rk[1]);
        const uint32_t t2 = Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xff] ^ Te2[(s0 >> 8) & 0xff] ^ Te3[s1 & 0xff] ^
                            static_cast<uint32_t>(rk[2]);
        const uint32_t t3 = Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xff] ^ Te2[(s1 >> 8) & 0xff] ^ Te3[s2 & 0xff] ^
                            static_cast<uint32_t>(rk[3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // The last round has no MixColumns.
    Store(Word(Sbox[s0 >> 24], Sbox[(s1 >> 16) & 0xff], Sbox[(s2 >> 8) & 0xff], Sbox[s3 & 0xff]) ^
              static_cast<uint32_t>(rk[0]), ciphertext);
    Store(Word(Sbox[s1 >> 24], Sbox[(s2 >> 16) & 0xff], Sbox[(s3 >> 8) & 0xff], Sbox[s0 & 0xff]) ^
              static_cast<uint32_t>(rk[1]), ciphertext + 4);
    Store(Word(Sbox[s2 >> 24], Sbox[(s3 >> 16) & 0xff], Sbox[(s0 >> 8) & 0xff], Sbox[s1 & 0xff]) ^
              static_cast<uint32_t>(rk[2]), ciphertext + 8);
    Store(Word(Sbox[s3 >> 24], Sbox[(s0 >> 16) & 0xff], Sbox[(s1 >> 8) & 0xff], Sbox[s2 & 0xff]) ^
              static_cast<uint32_t>(rk[3]), ciphertext + 12);
}

void rijndaelDecrypt(const unsigned long* rk, int rounds, const unsigned char ciphertext[16],
                     unsigned char plaintext[16])
{
    uint32_t s0 = Load(ciphertext) ^ static_cast<uint32_t>(rk[0]);
    uint32_t s1 = Load(ciphertext + 4) ^ static_cast<uint32_t>(rk[1]);
    uint32_t s2 = Load(ciphertext + 8) ^ static_cast<uint32_t>(rk[2]);
    uint32_t s3 = Load(ciphertext + 12) ^ static_cast<uint32_t>(rk[3]);
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // InvShiftRows moves row n of column c to column c + n.
        const uint32_t t0 = Td0[s0 >> 24] ^ Td1[(s3 >> 16) & 0xff] ^ Td2[(s2 >> 8) & 0xff] ^ Td3[s1 & 0xff] ^
                            static_cast<uint32_t>(rk[0]);
        const uint32_t t1 = Td0[s1 >> 24] ^ Td1[(s0 >> 16) & 0xff] ^ Td2[(s3 >> 8) & 0xff] ^ Td3[s2 & 0xff] ^
                            static_cast<uint32_t>(rk[1]);
        const uint32_t t2 = Td0[s2 >> 24] ^ Td1[(s1 >> 16) & 0xff] ^ Td2[(s0 >> 8) & 0xff] ^ Td3[s3 & 0xff] ^
                            static_cast<uint32_t>(rk[2]);
        const uint32_t t3 = Td0[s3 >> 24] ^ Td1[(s2 >> 16) & 0xff] ^ Td2[(s1 >> 8) & 0xff] ^ Td3[s0 & 0xff] ^
                            static_cast<uint32_t>(rk[3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    Store(Word(InvSbox[s0 >> 24], InvSbox[(s3 >> 16) & 0xff], InvSbox[(s2 >> 8) & 0xff], InvSbox[s1 & 0xff]) ^
              static_cast<uint32_t>(rk[0]), plaintext);
    Store(Word(InvSbox[s1 >> 24], InvSbox[(s0 >> 16) & 0xff], InvSbox[(s3 >> 8) & 0xff], InvSbox[s2 & 0xff]) ^
              static_cast<uint32_t>(rk[1]), plaintext + 4);
    Store(Word(InvSbox[s2 >> 24], InvSbox[(s1 >> 16) & 0xff], InvSbox[(s0 >> 8) & 0xff], InvSbox[s3 & 0xff]) ^
              static_cast<uint32_t>(rk[2]), plaintext + 8);
    Store(Word(InvSbox[s3 >> 24], InvSbox[(s2 >> 16) & 0xff], InvSbox[(s1 >> 8) & 0xff], InvSbox[s0 & 0xff]) ^
              static_cast<uint32_t>(rk[3]), plaintext + 12);
}
