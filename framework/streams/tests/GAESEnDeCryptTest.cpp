/*
 * Runs the AES filter stream against published vectors, against libgcrypt and the openssl program,
 * and against its own inverse. Filtered puts a filter on a memory stream and drains it; tests that
 * need a clone, a reset, odd read sizes or a failing read build the filter themselves. The
 * encrypted layout they expect is the vector in front (CBC only), the data blocks, and then 1 to
 * 16 bytes of padding, so a whole-block plaintext still grows by a block. Decryption through
 * Filtered passes no vector, because the filter takes it from the head of the data. Errors are
 * compared by message ID, with 0 for none.
 */
#include "GAESEnDeCrypt.h"

#include "GAESVectors.h"
#include "GCipherTestSupport.h"
#include "GCryptLibrary.h"
#include "GExceptionTestSupport.h"
#include "GMemoryInStream.h"
#include "rijndael.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

using AES = GAESEnDeCrypt;

// Sends the whole input through one new filter, reading at most chunk bytes at a time. The result
// must not depend on chunk, which is why callers repeat a case with several sizes. An empty
// initVector when encrypting in CBC makes the filter generate one, so only a caller that passes a
// vector can compare the output with fixed bytes.
GBuffer Filtered(const GBuffer& input, const GBuffer& key, AES::AESDirection direction, AES::AESMode mode,
            const GBuffer& initVector = GBuffer(), int32_t chunk = 4096)
{
    GMemoryInStream source(input);
    AES filter(source, key, direction, mode, initVector);
    return ReadAll(filter, chunk);
}

class GAESSp800Test : public ::testing::TestWithParam<GAESModeVector>
{
};

// The filter's ciphertext is the CBC vector, the blocks and a whole padding block; decrypting
// it gives the plaintext back, the padding checked and dropped.
TEST_P(GAESSp800Test, EncryptsToTheVectorsAndBack)
{
    const GAESModeVector& c = GetParam();
    const GBuffer key = Hex(c.key);
    const AES::AESMode mode = c.cbc ? AES::cCBC : AES::cECB;
    // Hex text of what stands before the data blocks. In ECB it is empty although the filter is
    // given a vector below, so the test also shows that ECB leaves the vector out of the output.
    const std::string prefix = c.cbc ? kSp800InitVector : "";
    for (int32_t chunk : {16, 4096}) {
        SCOPED_TRACE(chunk);
        const GBuffer encrypted = Filtered(Hex(kSp800Plaintext), key, AES::cEncrypt, mode, Hex(kSp800InitVector), chunk);
        // Two hex digits make a byte: CBC has 32 / 2 + 64 = 80 bytes before the padding block and
        // 96 in all, ECB 64 and 80.
        const int32_t head = static_cast<int32_t>(prefix.size() / 2) + 64;
        ASSERT_EQ(encrypted.GetLength(), head + 16);
        EXPECT_EQ(HexOf(encrypted.GetSubBuffer(0, head)), prefix + c.ciphertext);
        EXPECT_EQ(HexOf(Filtered(encrypted, key, AES::cDecrypt, mode, GBuffer(), chunk)), kSp800Plaintext);
    }
}

// The generator turns each name into a part of the test's name, where googletest takes only
// letters, digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Vectors, GAESSp800Test, ::testing::ValuesIn(kSp800),
                         [](const auto& info) { return std::string(info.param.name); });

class GAESFips197Test : public ::testing::TestWithParam<GAESBlockVector>
{
};

// One block in ECB: the example's ciphertext, then the padding block.
TEST_P(GAESFips197Test, EncryptsTheExampleBlock)
{
    const GAESBlockVector& c = GetParam();
    const GBuffer key = Hex(c.key);
    const GBuffer encrypted = Filtered(Hex(c.plaintext), key, AES::cEncrypt, AES::cECB);
    // The 16 plaintext bytes already fill a block, so the padding takes a second one. An ASSERT,
    // since taking the first 16 bytes below needs them to be there.
    ASSERT_EQ(encrypted.GetLength(), 32);
    EXPECT_EQ(HexOf(encrypted.GetSubBuffer(0, 16)), c.ciphertext);
    EXPECT_EQ(HexOf(Filtered(encrypted, key, AES::cDecrypt, AES::cECB)), c.plaintext);
}

INSTANTIATE_TEST_SUITE_P(Vectors, GAESFips197Test, ::testing::ValuesIn(kFips197),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GAESEnDeCryptTest, OutputLengthsOfEmptyAndWholeBlockPlaintexts)
{
    const GBuffer key(Hex("000102030405060708090a0b0c0d0e0f"));
    // An empty plaintext still gives a full padding block: 16 bytes in ECB, and 16 + 16 = 32 in
    // CBC with the vector in front. Sixteen bytes in ECB give 16 + 16 = 32 as well.
    EXPECT_EQ(Filtered(GBuffer(), key, AES::cEncrypt, AES::cCBC).GetLength(), 32);
    EXPECT_EQ(Filtered(GBuffer(), key, AES::cEncrypt, AES::cECB).GetLength(), 16);
    EXPECT_EQ(Filtered(GBuffer("0123456789abcdef"), key, AES::cEncrypt, AES::cECB).GetLength(), 32);
}

TEST(GAESEnDeCryptTest, GeneratedInitVectorsDifferAndComeFirst)
{
    const GBuffer key(Hex("000102030405060708090a0b0c0d0e0f"));
    GBuffer plain("same plaintext"), first, second;
    GMemoryInStream a(plain), b(plain);
    // Both filters have the same key and plaintext and no vector, so a difference can come only
    // from the vectors they generate.
    AES one(a, key, AES::cEncrypt, AES::cCBC, GBuffer());
    AES two(b, key, AES::cEncrypt, AES::cCBC, GBuffer());
    // Asked for before the first Read: the vector has to be fixed at construction, and the output
    // read later must begin with this same value.
    one.GetInitVector(first);
    two.GetInitVector(second);
    ASSERT_EQ(first.GetLength(), 16);
    EXPECT_NE(HexOf(first), HexOf(second));
    const GBuffer out = ReadAll(one);
    EXPECT_EQ(HexOf(out.GetSubBuffer(0, 16)), HexOf(first));
    // Reset uses the same vector again and gives the same bytes.
    one.Reset();
    EXPECT_EQ(HexOf(ReadAll(one, 5)), HexOf(out));
}

// The filter's output for every plaintext length from 0 to 40, in both modes and all key sizes,
// read in random sizes and decrypted back the same way.
TEST(GAESEnDeCryptTest, RoundTripsEveryLengthWithRandomReadSizes)
{
    // The fixed seed gives the same keys and plaintexts in each run, so a failing length can be
    // repeated.
    std::mt19937 random(7);
    for (int keyBytes : {16, 24, 32}) {
        for (AES::AESMode mode : {AES::cECB, AES::cCBC}) {
            for (int length = 0; length <= 40; ++length) {
                GBuffer key, plain;
                for (int i = 0; i < keyBytes; ++i) key += static_cast<unsigned char>(random());
                for (int i = 0; i < length; ++i) plain += static_cast<unsigned char>(random());
                GMemoryInStream source(plain);
                AES encrypt(source, key, AES::cEncrypt, mode, GBuffer());
                const GBuffer encrypted = ReadAllInRandomSizes(encrypt, length * 3 + keyBytes);
                // Padding rounds up to the next block boundary and never adds zero bytes. Length
                // 20 gives (1 + 1) * 16 = 32, length 16 also 32 and length 15 gives 16; CBC adds
                // 16 for the vector.
                ASSERT_EQ(encrypted.GetLength(), (mode == AES::cCBC ? 16 : 0) + (length / 16 + 1) * 16);
                GMemoryInStream cipherSource(encrypted);
                AES decrypt(cipherSource, key, AES::cDecrypt, mode, GBuffer());
                ASSERT_EQ(HexOf(ReadAllInRandomSizes(decrypt, length + 1000)), HexOf(plain))
                    << keyBytes << " " << mode << " " << length;
            }
        }
    }
}

// A source that delivers a few bytes a read and ends with 0 is read to its end all the same.
TEST(GAESEnDeCryptTest, SourcesWithShortReadsAndAZeroEnd)
{
    const GBuffer key(Hex("2b7e151628aed2a6abf7158809cf4f3c"));
    const GBuffer plain = Hex(kSp800Plaintext);
    const GBuffer expected = Filtered(plain, key, AES::cEncrypt, AES::cCBC, Hex(kSp800InitVector));
    // Neither 3-byte deliveries nor 7-byte reads divide a block of 16, so the filter has to
    // collect input over several source reads and hold back output between its own. A short read
    // taken for the end of the data would pad too early and differ from expected.
    GTrickleInStream trickle(plain, 3);
    AES encrypt(trickle, key, AES::cEncrypt, AES::cCBC, Hex(kSp800InitVector));
    EXPECT_EQ(HexOf(ReadAll(encrypt, 7)), HexOf(expected));
    GTrickleInStream cipherTrickle(expected, 5);
    AES decrypt(cipherTrickle, key, AES::cDecrypt, AES::cCBC, GBuffer());
    EXPECT_EQ(HexOf(ReadAll(decrypt, 11)), HexOf(plain));
}

TEST(GAESEnDeCryptTest, RandomDataAgreesWithLibgcryptInBothModesAndDirections)
{
    // Stands before the first gcry call, as libgcrypt has to be initialised before its ciphers are
    // used.
    GCryptLibrary::Initialize();
    std::mt19937 random(2026);
    for (int keyBytes : {16, 24, 32}) {
        for (int mode : {GCRY_CIPHER_MODE_ECB, GCRY_CIPHER_MODE_CBC}) {
            GBuffer key, iv, plain;
            for (int i = 0; i < keyBytes; ++i) key += static_cast<unsigned char>(random());
            for (int i = 0; i < 16; ++i) iv += static_cast<unsigned char>(random());
            // Whole blocks only, 16 to 3200 bytes, because libgcrypt is opened without flags below
            // and then neither pads nor accepts a partial block in these modes.
            const int length = 16 * (1 + static_cast<int>(random() % 200));
            for (int i = 0; i < length; ++i) plain += static_cast<unsigned char>(random());
            const bool cbc = mode == GCRY_CIPHER_MODE_CBC;
            const GBuffer ours = Filtered(plain, key, AES::cEncrypt, cbc ? AES::cCBC : AES::cECB, iv, 1000);
            for (int32_t piece : {16, 4096})
                EXPECT_EQ(HexOf(Filtered(plain, key, AES::cEncrypt, cbc ? AES::cCBC : AES::cECB, iv, piece)), HexOf(ours))
                    << keyBytes << " " << mode << " " << piece;

            gcry_cipher_hd_t handle;
            const int algorithm =
                keyBytes == 16 ? GCRY_CIPHER_AES128 : keyBytes == 24 ? GCRY_CIPHER_AES192 : GCRY_CIPHER_AES256;
            ASSERT_EQ(gcry_cipher_open(&handle, algorithm, mode, 0), 0u);
            gcry_cipher_setkey(handle, key.GetPtr(), static_cast<size_t>(keyBytes));
            if (cbc) gcry_cipher_setiv(handle, iv.GetPtr(), 16);
            GBuffer theirs;
            // Sized first, since gcry_cipher_encrypt writes straight into this memory and needs
            // room for all length bytes.
            theirs.SetLength(length);
            gcry_cipher_encrypt(handle, theirs.GetWritePtr(), static_cast<size_t>(length), plain.GetPtr(),
                                static_cast<size_t>(length));
            gcry_cipher_close(handle);
            // Ours adds the vector in front and one block of padding behind.
            EXPECT_EQ(HexOf(ours.GetSubBuffer(cbc ? 16 : 0, length)), HexOf(theirs)) << keyBytes << " " << mode;
            // And the library's blocks, with the filter's padding block, decrypt to the plaintext.
            GBuffer cipher = ours.GetSubBuffer(0, cbc ? 16 : 0);
            cipher += theirs;
            // In CBC the padding block is chained to the ciphertext block before it. It therefore
            // decrypts to good padding behind the library's blocks only if their last block equals
            // the filter's.
            cipher += ours.GetSubBuffer(ours.GetLength() - 16, 16);
            for (int32_t piece : {16, 1000, 4096})
                EXPECT_EQ(HexOf(Filtered(cipher, key, AES::cDecrypt, cbc ? AES::cCBC : AES::cECB, GBuffer(), piece)), HexOf(plain))
                    << keyBytes << " " << mode << " " << piece;
        }
    }
}

TEST(GAESEnDeCryptTest, ACloneGoesOnWhereTheFilterStands)
{
    const GBuffer key(Hex("000102030405060708090a0b0c0d0e0f"));
    GBuffer plain;
    for (int i = 0; i < 100; ++i) plain += static_cast<unsigned char>(i);
    const GBuffer encrypted = Filtered(plain, key, AES::cEncrypt, AES::cCBC, Hex(kSp800InitVector));
    for (AES::AESDirection direction : {AES::cEncrypt, AES::cDecrypt}) {
        const GBuffer& input = direction == AES::cEncrypt ? plain : encrypted;
        GMemoryInStream source(input);
        AES filter(source, key, direction, AES::cCBC, Hex(kSp800InitVector));
        GBuffer head;
        // Stops inside a block on purpose. Encrypting, 37 bytes are the vector, one block and 5
        // bytes of the next; decrypting, two blocks and 5 bytes. The clone must therefore take
        // over the unread rest of the block and the chaining state as well as the source position.
        filter.Read(head, 37);
        std::unique_ptr<GInStream> clone(filter.CreateClone());
        ASSERT_NE(clone, nullptr);
        // C++ does not fix which of the two is drained first, so the check holds only if reading
        // one does not move the other. The differing read sizes must not matter either.
        EXPECT_EQ(HexOf(ReadAll(*clone, 9)), HexOf(ReadAll(filter, 13)));
    }
}

// One bad input and where it has to be refused. In the table 2463 stands for a key size other than
// 16, 24 or 32 bytes, 2462 for a given vector that is not 16 bytes, 2452 for a cut-off vector or
// bad padding, and 2453 for data that end without a whole last block.
struct ErrorCase
{
    const char* name;
    int32_t keyLength;
    AES::AESDirection direction;
    AES::AESMode mode;
    const char* initVector;
    const char* data;  // hex; decrypted data is checked in Read
    // Message ID expected from the constructor, 0 if it must succeed. A row with an ID here has 0
    // in atRead, which is then not looked at. The cut-off vector belongs here because a decrypting
    // CBC filter reads its vector while it is constructed.
    int32_t atConstruction;
    int32_t atRead;
};

// Data of 16 bytes of value 0x11 decrypt with the all-zero key to bytes that are not padding.
const ErrorCase kErrors[] = {
    {"KeyOf15", 15, AES::cEncrypt, AES::cECB, "", "", 2463, 0},
    {"KeyOf17", 17, AES::cDecrypt, AES::cCBC, "", "", 2463, 0},
    {"KeyOf33", 33, AES::cEncrypt, AES::cCBC, "", "", 2463, 0},
    {"EmptyKey", 0, AES::cEncrypt, AES::cECB, "", "", 2463, 0},
    {"VectorOf15", 16, AES::cEncrypt, AES::cCBC, "000102030405060708090a0b0c0d0e", "", 2462, 0},
    {"VectorOf17", 16, AES::cEncrypt, AES::cCBC, "000102030405060708090a0b0c0d0e0f10", "", 2462, 0},
    {"TruncatedVectorInData", 16, AES::cDecrypt, AES::cCBC, "", "0001020304", 2452, 0},
    {"PartialBlockECB", 16, AES::cDecrypt, AES::cECB, "", "00112233445566778899aabbccddeeff0011", 0, 2453},
    {"PartialBlockCBC", 16, AES::cDecrypt, AES::cCBC, "", "000102030405060708090a0b0c0d0e0f00112233", 0, 2453},
    {"NoBlockAfterVector", 16, AES::cDecrypt, AES::cCBC, "", "000102030405060708090a0b0c0d0e0f", 0, 2453},
    {"EmptyECBData", 16, AES::cDecrypt, AES::cECB, "", "", 0, 2453},
    {"BadPadding", 16, AES::cDecrypt, AES::cECB, "", "11111111111111111111111111111111", 0, 2452},
};

class GAESErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(GAESErrorTest, ThrowsItsMessageIDWhereItIsFound)
{
    const ErrorCase& c = GetParam();
    GBuffer key;
    for (int32_t i = 0; i < c.keyLength; ++i) key += static_cast<unsigned char>(0);
    const GBuffer data = Hex(c.data);
    GMemoryInStream source(data);
    std::unique_ptr<AES> filter;
    // If the constructor throws, reset is never reached and filter stays null, which the next line
    // uses to end the cases that have no read to test. The source is declared before filter and so
    // outlives it.
    EXPECT_EQ(ExceptionIDOf([&] { filter.reset(new AES(source, key, c.direction, c.mode, Hex(c.initVector))); }),
              c.atConstruction);
    if (filter == nullptr) return;
    GBuffer out;
    EXPECT_EQ(ExceptionIDOf([&] { ReadAll(*filter); }), c.atRead);
    // The filter keeps refusing; it never reports the bad data as an end.
    EXPECT_EQ(ExceptionIDOf([&] { filter->Read(out, 16); }), c.atRead);
    // Checks the buffer of the second, refused Read: a caller must not find bytes in it after an
    // error.
    EXPECT_TRUE(out.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GAESErrorTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Every wrong last byte and every wrong byte inside otherwise good padding is refused, and no
// byte of the bad block comes out, also when the caller asks for less than a block.
TEST(GAESEnDeCryptTest, PaddingIsCheckedBeforeItsBlockIsGivenOut)
{
    const GBuffer key(Hex("000102030405060708090a0b0c0d0e0f"));
    // The bare cipher makes the bad blocks, since the filter writes only good padding when it
    // encrypts. RKLENGTH(128) is 128 / 8 + 28 = 44 words, and rounds must come from the same setup
    // call as the keys.
    unsigned long keys[RKLENGTH(128)];
    const int rounds = rijndaelSetupEncrypt(keys, key.GetPtr(), 128);
    auto blockOf = [&](const GBuffer& plainBlock) {
        GBuffer block;
        block.SetLength(16);
        rijndaelEncrypt(keys, rounds, plainBlock.GetPtr(), block.GetWritePtr());
        return block;
    };
    // Fills the block with the padding value itself, so each length from 1 to 16 would be good but
    // for byte 3. Padding of 12 covers bytes 4 to 15 and passes; padding of 13 starts at byte 3,
    // meets 0x42 and must be refused, as must 0 and values above 16.
    for (int last = 0; last < 256; ++last) {
        GBuffer plainBlock = Hex("000102030405060708090a0b0c0d0e0f");
        for (int i = 0; i < 16; ++i) plainBlock[i] = static_cast<unsigned char>(last);
        plainBlock[3] = 0x42;  // good padding for 1..12 only
        GBuffer data = Hex("00112233445566778899aabbccddeeff");  // a first, good block
        data += blockOf(plainBlock);
        GMemoryInStream source(data);
        AES filter(source, key, AES::cDecrypt, AES::cECB, GBuffer());
        GBuffer out, first;
        // Takes the good block out so that the next Read begins at the block under test. It is not
        // wrapped in ExceptionIDOf, so an error raised already here would fail the test.
        filter.Read(first, 16);
        const bool good = last >= 1 && last <= 12;
        // Asks for 3 bytes because the longest good padding, 12, leaves 4 bytes of data, so a good
        // block can always fill the request.
        EXPECT_EQ(ExceptionIDOf([&] { filter.Read(out, 3); }), good ? 0 : 2452) << last;
        if (!good) {
            EXPECT_TRUE(out.IsEmpty()) << last;
        }
    }
}

// Damaged data of every length either decrypts or is refused with one of the two data errors.
TEST(GAESEnDeCryptTest, RandomDataIsDecryptedOrRefusedCleanly)
{
    std::mt19937 random(99);
    const GBuffer key(Hex("000102030405060708090a0b0c0d0e0f"));
    for (AES::AESMode mode : {AES::cECB, AES::cCBC}) {
        for (int length = 0; length < 120; ++length) {
            GBuffer data;
            for (int i = 0; i < length; ++i) data += static_cast<unsigned char>(random());
            GMemoryInStream source(data);
            // The filter is built inside the lambda so that an error from its constructor, as for
            // a cut-off vector, is counted like one from a read.
            const int32_t id = ExceptionIDOf([&] {
                AES filter(source, key, AES::cDecrypt, mode, GBuffer());
                const GBuffer plain = ReadAllInRandomSizes(filter, static_cast<uint32_t>(length));
                EXPECT_LE(plain.GetLength(), length);
            });
            EXPECT_TRUE(id == 0 || id == 2452 || id == 2453) << length << " " << id;
            // Data that are not whole blocks must give 2453: 20 bytes do in both modes. CBC data
            // of 1 to 15 bytes are left out, as they fail earlier with 2452. For whole blocks the
            // outcome stays open, since random bytes can happen to end in good padding.
            if (length % 16 != 0 && !(mode == AES::cCBC && length < 16)) {
                EXPECT_EQ(id, 2453) << length;
            }
        }
    }
}

// openssl, a second implementation in a second process, decrypts what the filter encrypted.
TEST(GAESEnDeCryptTest, OpensslDecryptsTheOutput)
{
#ifdef _WIN32
    GTEST_SKIP() << "openssl is a program of the build machine";
#else
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
    const std::string keyHex = "2b7e151628aed2a6abf7158809cf4f3c";
    std::mt19937 random(12);
    for (int length = 0; length <= 40; ++length) {
        GBuffer plain;
        for (int i = 0; i < length; ++i) plain += static_cast<unsigned char>(random());
        GMemoryInStream source(plain);
        AES encrypt(source, Hex(keyHex), AES::cEncrypt, AES::cCBC, GBuffer());
        // openssl enc with -K and -iv does not look for a vector in its input, so the generated
        // one goes on the command line and its 16 bytes are left out of the file.
        GBuffer iv;
        encrypt.GetInitVector(iv);
        const GBuffer encrypted = ReadAllInRandomSizes(encrypt, static_cast<uint32_t>(length));
        const std::string in = testing::TempDir() + "aes-in.bin", out = testing::TempDir() + "aes-out.bin";
        FILE* f = std::fopen(in.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(encrypted.GetPtr() + 16, 1, static_cast<size_t>(encrypted.GetLength() - 16), f);
        std::fclose(f);
        const std::string command = "openssl enc -d -aes-128-cbc -K " + keyHex + " -iv " + HexOf(iv) + " -in " + in +
                                    " -out " + out;
        ASSERT_EQ(std::system(command.c_str()), 0) << length;
        f = std::fopen(out.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        GBuffer decrypted;
        // An int, not a char, so that a byte of 0xFF stays distinct from EOF and does not end the
        // loop early.
        int ch;
        while ((ch = std::fgetc(f)) != EOF) decrypted += static_cast<unsigned char>(ch);
        std::fclose(f);
        EXPECT_EQ(HexOf(decrypted), HexOf(plain)) << length;

        // And the filter decrypts openssl's encryption of the same bytes with that vector.
        f = std::fopen(in.c_str(), "wb");
        std::fwrite(plain.GetPtr(), 1, static_cast<size_t>(plain.GetLength()), f);
        std::fclose(f);
        const std::string encryptCommand = "openssl enc -aes-128-cbc -K " + keyHex + " -iv " + HexOf(iv) + " -in " +
                                           in + " -out " + out;
        ASSERT_EQ(std::system(encryptCommand.c_str()), 0);
        f = std::fopen(out.c_str(), "rb");
        // Starts with the vector, which openssl does not write, so that the result can be compared
        // with the filter's whole output. The match includes the padding block, as openssl enc
        // pads in the same way by default.
        GBuffer theirs = iv;
        while ((ch = std::fgetc(f)) != EOF) theirs += static_cast<unsigned char>(ch);
        std::fclose(f);
        EXPECT_EQ(HexOf(theirs), HexOf(encrypted)) << length;
    }
#endif
}

} // namespace
