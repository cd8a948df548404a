// framework/streams/tests/GAESVectors.h - the published AES known-answer vectors.
#ifndef FRAMEWORK_STREAMS_TESTS_GAESVECTORS_H
#define FRAMEWORK_STREAMS_TESTS_GAESVECTORS_H

// One block of a known-answer test. The byte fields are hex text without separators, two digits a
// byte: 32 digits for a block, and 32, 48 or 64 for the key, whose length alone selects AES-128,
// 192 or 256.
struct GAESBlockVector
{
    // Becomes part of a googletest name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* key;
    const char* plaintext;
    const char* ciphertext;
};

// FIPS-197 Appendix B and Appendix C.1 to C.3: one block each.
const GAESBlockVector kFips197[] = {
    {"AppendixB", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"C1_AES128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C2_AES192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C3_AES256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

// SP 800-38A: the four blocks of F.1 and F.2, their vector for CBC.
const char* const kSp800Plaintext = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
// Used in two ways by the tests: converted to the 16 bytes given to the filter, and as text in
// front of the expected CBC output. It must stay in lower case like the ciphertexts it is joined
// to.
const char* const kSp800InitVector = "000102030405060708090a0b0c0d0e0f";

// One key and mode for the shared four-block plaintext above, which is why the plaintext is not a
// field.
struct GAESModeVector
{
    const char* name;
    // True for CBC, where the shared vector applies; false for ECB, which has none.
    bool cbc;
    const char* key;
    // The 64 bytes of the four blocks alone, 128 hex digits. Neither the vector in front nor the
    // padding block behind, both added by the filter, is part of it, so a test has to allow for
    // them.
    const char* ciphertext;
};

// SP 800-38A F.1.1, F.1.3, F.1.5 (ECB) and F.2.1, F.2.3, F.2.5 (CBC).
const GAESModeVector kSp800[] = {
    {"ECB_AES128", false, "2b7e151628aed2a6abf7158809cf4f3c",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    {"ECB_AES192", false, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e"},
    {"ECB_AES256", false, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
    {"CBC_AES128", true, "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"CBC_AES192", true, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"CBC_AES256", true, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

#endif // FRAMEWORK_STREAMS_TESTS_GAESVECTORS_H
