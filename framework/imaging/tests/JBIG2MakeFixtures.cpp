// framework/imaging/tests/JBIG2MakeFixtures.cpp - writes the JBIG2 test streams into a folder.
// Usage: jbig2-make-fixtures <folder>; then for each stream: jbig2dec -e -q -t pbm -o <name>.pbm
// [<name>.glb] <name>.jb2, the global segments first where a stream has them.
#include "JBIG2Fixtures.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    auto write = [&](const std::string& leaf, const Bytes& bytes) {
        const std::string path = std::string(argv[1]) + "/" + leaf;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return out && std::fclose(out) == 0 && ok;
    };
    for (const JBIG2Fixture& f : MakeJBIG2Fixtures()) {
        if (!write(f.name + ".jb2", f.stream)) return 1;
        if (!f.globals.empty() && !write(f.name + ".glb", f.globals)) return 1;
    }
    return 0;
}
