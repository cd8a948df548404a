// framework/imaging/tests/JBIG2MakeFixtures.cpp - writes the JBIG2 test streams into a folder.
// Usage: jbig2-make-fixtures <folder>; then for each stream: jbig2dec -e -q -t pbm -o <name>.pbm <name>.jb2
#include "JBIG2Fixtures.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (const JBIG2Fixture& f : MakeJBIG2Fixtures()) {
        const std::string path = std::string(argv[1]) + "/" + f.name + ".jb2";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(f.stream.data(), 1, f.stream.size(), out) != f.stream.size()) return 1;
        std::fclose(out);
    }
    return 0;
}
