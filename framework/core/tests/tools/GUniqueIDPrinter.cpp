// Prints a few unique identifiers as hex text, one a line, for the outside check of their form.
#include "GUniqueID.h"

#include <cstdio>

int main()
{
    GUniqueID generator;
    for (int i = 0; i < 5; ++i) {
        GBuffer hex;
        generator.GetHex(hex);
        std::printf("%s\n", static_cast<const char*>(hex));
    }
    return 0;
}
