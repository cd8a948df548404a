// framework/streams/rijndael.h - the AES block cipher of FIPS-197, one block at a time.
#ifndef FRAMEWORK_STREAMS_RIJNDAEL_H
#define FRAMEWORK_STREAMS_RIJNDAEL_H

/// Words of round keys for a key of keyBits bits (44, 52 or 60). Each word holds 32 bits, also
/// where unsigned long is wider.
#define RKLENGTH(keyBits) ((keyBits) / 8 + 28)

/// Expands a 128-, 192- or 256-bit key into RKLENGTH(keyBits) round keys for rijndaelEncrypt and
/// returns the number of rounds (10, 12 or 14); 0, with nothing written, for any other size.
int rijndaelSetupEncrypt(unsigned long* roundKeys, const unsigned char* key, int keyBits);
/// The same for rijndaelDecrypt: the round keys of the equivalent inverse cipher.
int rijndaelSetupDecrypt(unsigned long* roundKeys, const unsigned char* key, int keyBits);
/// One block through the cipher; the two blocks may be the same memory.
void rijndaelEncrypt(const unsigned long* roundKeys, int rounds, const unsigned char plaintext[16],
                     unsigned char ciphertext[16]);
/// One block through the inverse cipher; the two blocks may be the same memory.
void rijndaelDecrypt(const unsigned long* roundKeys, int rounds, const unsigned char ciphertext[16],
                     unsigned char plaintext[16]);

#endif // FRAMEWORK_STREAMS_RIJNDAEL_H
