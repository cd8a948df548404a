// framework/core/GByteScrambler.h - the reversible byte transformation of the scrambled forms.
#ifndef FRAMEWORK_CORE_GBYTESCRAMBLER_H
#define FRAMEWORK_CORE_GBYTESCRAMBLER_H

/// Keeps bytes from being read at a glance; it hides nothing from anyone who knows it. Every
/// byte on its own: XOR with the mask, then add the addend modulo 256. Scrambled preference
/// values and stored package passwords were written with these two values, so they never change,
/// and every scrambling writer and reader takes them from here.
struct GByteScrambler
{
    static constexpr unsigned char cMask = 0xA6;
    static constexpr unsigned char cAddend = 0x3B;

    static constexpr unsigned char Scramble(unsigned char b)
    {
        return static_cast<unsigned char>((b ^ cMask) + cAddend);
    }
    static constexpr unsigned char Unscramble(unsigned char b)
    {
        return static_cast<unsigned char>(static_cast<unsigned char>(b - cAddend) ^ cMask);
    }
};

#endif // FRAMEWORK_CORE_GBYTESCRAMBLER_H
