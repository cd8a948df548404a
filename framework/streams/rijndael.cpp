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

using TTables = std::array<std::array<uint32_t, 256>, 4>;

// The cipher (kStep 1) and the equivalent inverse cipher (kStep 3) differ only in their tables and
// in the direction of the row shift: ShiftRows gives column c its row-n byte from column c + n,
// InvShiftRows from column c - n, that is c + 3n modulo 4. The last round has no MixColumns.
template <int kStep>
void RunBlock(const TTables& t, const std::array<uint8_t, 256>& sbox, const unsigned long* rk, int rounds,
              const unsigned char* in, unsigned char* out)
{
    uint32_t s[4], next[4];
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) s[c] = Load(in + 4 * c) ^ static_cast<uint32_t>(rk[c]);
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) {
            next[c] = t[0][s[c] >> 24] ^ t[1][(s[(c + kStep) & 3] >> 16) & 0xff] ^
                      t[2][(s[(c + 2 * kStep) & 3] >> 8) & 0xff] ^ t[3][s[(c + 3 * kStep) & 3] & 0xff] ^
                      static_cast<uint32_t>(rk[c]);
        }
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) s[c] = next[c];
    }
    rk += 4;
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) {
        Store(Word(sbox[s[c] >> 24], sbox[(s[(c + kStep) & 3] >> 16) & 0xff], sbox[(s[(c + 2 * kStep) & 3] >> 8) & 0xff],
                   sbox[s[(c + 3 * kStep) & 3] & 0xff]) ^
                  static_cast<uint32_t>(rk[c]),
              out + 4 * c);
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

void rijndaelEncrypt(const unsigned long* roundKeys, int rounds, const unsigned char plaintext[16],
                     unsigned char ciphertext[16])
{
    RunBlock<1>(kTables.encrypt, Sbox, roundKeys, rounds, plaintext, ciphertext);
}

void rijndaelDecrypt(const unsigned long* roundKeys, int rounds, const unsigned char ciphertext[16],
                     unsigned char plaintext[16])
{
    RunBlock<3>(kTables.decrypt, InvSbox, roundKeys, rounds, ciphertext, plaintext);
}
