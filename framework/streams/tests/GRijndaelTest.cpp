/*
 * Checks the one-block AES core against published vectors and against libgcrypt. Each use has the
 * same order: a setup call expands the key into a caller's array and returns the number of rounds,
 * and that array and number then go to the block function. Encryption and decryption have separate
 * key arrays. The core knows no modes, so the tests do the chaining of CBC themselves.
 */
#include "rijndael.h"

#include "GAESVectors.h"
#include "GCipherTestSupport.h"
#include "GCryptLibrary.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

class GRijndaelFips197Test : public ::testing::TestWithParam<GAESBlockVector>
{
};

TEST_P(GRijndaelFips197Test, EncryptsAndDecryptsTheExampleBlock)
{
    const GAESBlockVector& c = GetParam();
    const GBuffer key = Hex(c.key);
    const int bits = 8 * key.GetLength();
    // Sized for the longest key, so one array serves the three key sizes.
    unsigned long encryptKeys[RKLENGTH(256)], decryptKeys[RKLENGTH(256)];
    const int rounds = rijndaelSetupEncrypt(encryptKeys, key.GetPtr(), bits);
    // 128, 192 and 256 bits give 10, 12 and 14 rounds.
    EXPECT_EQ(rounds, bits / 32 + 6);
    EXPECT_EQ(rijndaelSetupDecrypt(decryptKeys, key.GetPtr(), bits), rounds);

    GBuffer out;
    out.SetLength(16);
    // The temporary buffer from Hex lives until the call has returned, so its pointer is valid
    // throughout.
    rijndaelEncrypt(encryptKeys, rounds, Hex(c.plaintext).GetPtr(), out.GetWritePtr());
    EXPECT_EQ(HexOf(out), c.ciphertext);
    rijndaelDecrypt(decryptKeys, rounds, Hex(c.ciphertext).GetPtr(), out.GetWritePtr());
    EXPECT_EQ(HexOf(out), c.plaintext);
}

// Names each test after its vector, so that a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Vectors, GRijndaelFips197Test, ::testing::ValuesIn(kFips197),
                         [](const auto& info) { return std::string(info.param.name); });

class GRijndaelSp800Test : public ::testing::TestWithParam<GAESModeVector>
{
};

// The one-block core chained by hand gives the modes' vectors too.
TEST_P(GRijndaelSp800Test, BlocksChainedByHandGiveTheVectors)
{
    const GAESModeVector& c = GetParam();
    const GBuffer key = Hex(c.key), plaintext = Hex(kSp800Plaintext), expected = Hex(c.ciphertext);
    const int bits = 8 * key.GetLength();
    unsigned long encryptKeys[RKLENGTH(256)], decryptKeys[RKLENGTH(256)];
    const int rounds = rijndaelSetupEncrypt(encryptKeys, key.GetPtr(), bits);
    // Stops the test here on a mismatch, since the decryption below uses the rounds of the
    // encryption setup.
    ASSERT_EQ(rijndaelSetupDecrypt(decryptKeys, key.GetPtr(), bits), rounds);
    unsigned char chain[16], block[16];
    // For the first block the initialization vector stands in for the previous ciphertext.
    std::memcpy(chain, Hex(kSp800InitVector).GetPtr(), 16);
    GBuffer encrypted, decrypted;
    for (int32_t at = 0; at < plaintext.GetLength(); at += 16) {
        std::memcpy(block, plaintext.GetPtr() + at, 16);
        if (c.cbc)
            for (int i = 0; i < 16; ++i) block[i] ^= chain[i];
        // Encrypts straight into chain, which is then both the output and the value to mix into
        // the next block. Without cbc it is just an output buffer.
        rijndaelEncrypt(encryptKeys, rounds, block, chain);
        encrypted.AppendByteArray(chain, 16);
    }
    EXPECT_EQ(HexOf(encrypted), c.ciphertext);
    // Encryption left the last ciphertext block in chain, so decryption has to begin with the
    // initialization vector again.
    std::memcpy(chain, Hex(kSp800InitVector).GetPtr(), 16);
    for (int32_t at = 0; at < expected.GetLength(); at += 16) {
        rijndaelDecrypt(decryptKeys, rounds, expected.GetPtr() + at, block);
        if (c.cbc)
            for (int i = 0; i < 16; ++i) block[i] ^= chain[i];
        // Must follow the XOR above, which still needs the previous ciphertext. The current one is
        // taken from the input, because block now holds plaintext.
        std::memcpy(chain, expected.GetPtr() + at, 16);
        decrypted.AppendByteArray(block, 16);
    }
    EXPECT_EQ(HexOf(decrypted), kSp800Plaintext);
}

INSTANTIATE_TEST_SUITE_P(Vectors, GRijndaelSp800Test, ::testing::ValuesIn(kSp800),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GRijndaelTest, OtherKeySizesGiveNoRounds)
{
    unsigned long keys[RKLENGTH(256)] = {};
    const unsigned char key[64] = {};
    // Includes the neighbours of valid sizes and 160 and 224, which are multiples of 32 but no AES
    // key sizes. The key array has 64 bytes, enough even for the 512 bits named last.
    for (int bits : {0, 64, 127, 129, 160, 224, 255, 257, 512}) {
        EXPECT_EQ(rijndaelSetupEncrypt(keys, key, bits), 0) << bits;
        EXPECT_EQ(rijndaelSetupDecrypt(keys, key, bits), 0) << bits;
    }
}

// The last round keys of the FIPS-197 Appendix A expansions.
TEST(GRijndaelTest, KeyExpansionEndsAsInAppendixA)
{
    unsigned long keys[RKLENGTH(256)];
    rijndaelSetupEncrypt(keys, Hex("2b7e151628aed2a6abf7158809cf4f3c").GetPtr(), 128);
    // A schedule has four words per round and four more: 4 * (10 + 1) = 44 for 128 bits, so the
    // last index is 43. With 12 and 14 rounds it is 51 and 59.
    EXPECT_EQ(keys[43], 0xb6630ca6ul);
    rijndaelSetupEncrypt(keys, Hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b").GetPtr(), 192);
    EXPECT_EQ(keys[51], 0x01002202ul);
    rijndaelSetupEncrypt(keys, Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4").GetPtr(), 256);
    EXPECT_EQ(keys[59], 0x706c631eul);
}

TEST(GRijndaelTest, RandomKeysAndBlocksAgreeWithLibgcrypt)
{
    // Sets up libgcrypt before the first cipher call below.
    GCryptLibrary::Initialize();
    std::mt19937 random(46);
    for (int bits : {128, 192, 256}) {
        for (int trial = 0; trial < 50; ++trial) {
            unsigned char key[32], block[16], ours[16], theirs[16], back[16];
            // Fills all 32 bytes for each size; shorter keys use the first 16 or 24.
            for (auto& b : key) b = static_cast<unsigned char>(random());
            for (auto& b : block) b = static_cast<unsigned char>(random());
            unsigned long encryptKeys[RKLENGTH(256)], decryptKeys[RKLENGTH(256)];
            const int rounds = rijndaelSetupEncrypt(encryptKeys, key, bits);
            rijndaelSetupDecrypt(decryptKeys, key, bits);
            rijndaelEncrypt(encryptKeys, rounds, block, ours);

            gcry_cipher_hd_t handle;
            const int algorithm = bits == 128 ? GCRY_CIPHER_AES128 : bits == 192 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES256;
            // ECB on a single block is the bare block function, with no vector or chaining to
            // match.
            ASSERT_EQ(gcry_cipher_open(&handle, algorithm, GCRY_CIPHER_MODE_ECB, 0), 0u);
            gcry_cipher_setkey(handle, key, static_cast<size_t>(bits / 8));
            gcry_cipher_encrypt(handle, theirs, 16, block, 16);
            // Closed before the comparison, because a failing ASSERT leaves the test at once and
            // would leave the handle open.
            gcry_cipher_close(handle);
            ASSERT_EQ(0, std::memcmp(ours, theirs, 16)) << bits << " trial " << trial;

            rijndaelDecrypt(decryptKeys, rounds, ours, back);
            ASSERT_EQ(0, std::memcmp(back, block, 16)) << bits << " trial " << trial;
        }
    }
}

TEST(GRijndaelTest, InPlaceBlocks)
{
    unsigned long encryptKeys[RKLENGTH(128)], decryptKeys[RKLENGTH(128)];
    const GBuffer key = Hex("000102030405060708090a0b0c0d0e0f");
    const int rounds = rijndaelSetupEncrypt(encryptKeys, key.GetPtr(), 128);
    rijndaelSetupDecrypt(decryptKeys, key.GetPtr(), 128);
    GBuffer block = Hex("00112233445566778899aabbccddeeff");
    // Input and output are the same 16 bytes, so the core must have loaded the whole block before
    // it writes the first result.
    rijndaelEncrypt(encryptKeys, rounds, block.GetPtr(), block.GetWritePtr());
    EXPECT_EQ(HexOf(block), "69c4e0d86a7b0430d8cdb78070b4c55a");
    rijndaelDecrypt(decryptKeys, rounds, block.GetPtr(), block.GetWritePtr());
    EXPECT_EQ(HexOf(block), "00112233445566778899aabbccddeeff");
}

} // namespace
