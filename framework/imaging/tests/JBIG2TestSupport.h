// framework/imaging/tests/JBIG2TestSupport.h - decoding helpers of the JBIG2 tests.
#ifndef FRAMEWORK_IMAGING_TESTS_JBIG2TESTSUPPORT_H
#define FRAMEWORK_IMAGING_TESTS_JBIG2TESTSUPPORT_H

#include "GImageTestSupport.h"
#include "GJBIG2Decode.h"
#include "JBIG2TestEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

/// What the filter gives for the page stream (and globals when not empty).
inline Bytes DecodeJBIG2(const Bytes& page, const Bytes& globals = {})
{
    // Both sources are declared before the decoder and so outlive it. The second constructor is
    // used only when there are globals.
    GCountingSource data(page);
    GCountingSource global(globals);
    if (globals.empty()) {
        GJBIG2Decode decoder(data);
        return ReadAll(decoder);
    }
    GJBIG2Decode decoder(data, global);
    return ReadAll(decoder);
}

/// The filter's rows for a page: inverted, padding bits 0.
inline Bytes FilterRows(const TestBitmap& page)
{
    Bytes rows = PackRows(page);
    const uint32_t line = (page.width + 7) / 8;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = uint8_t(~rows[i]);
        // Inversion turned the zero padding into ones, so the last byte of a row is masked: width
        // 10 keeps the top two bits with 0xC0.
        if (i % line == line - 1 && (page.width & 7)) rows[i] &= uint8_t(0xFF << (8 - (page.width & 7)));
    }
    return rows;
}

inline bool ReadFile(const std::string& path, Bytes& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only once the file is open, so a failed open leaves out as it was.
    out.clear();
    unsigned char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. It also reports
    // buffered bytes that could not be written.
    return std::fclose(f) == 0 && ok;
}

inline std::string TempPath(const std::string& leaf)
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + leaf;
}

// jbig2dec's raster of an embedded page stream; false when it failed or is not there.
inline bool RunJBIG2Dec(const Bytes& stream, TestBitmap& page, std::string& why, const Bytes& globals = {})
{
    // Gives each call in this process its own file names.
    static int counter = 0;
    const std::string base = TempPath("jbig2-oracle-" + std::to_string(++counter));
    if (!WriteFile(base + ".jb2", stream) || (!globals.empty() && !WriteFile(base + ".glb", globals))) {
        why = "cannot write " + base;
        return false;
    }
    // Empty without globals; otherwise the globals file is named before the page stream on the
    // command line.
    const std::string global = globals.empty() ? "" : "\"" + base + ".glb\" ";
    const std::string command = "jbig2dec -e -q -t pbm -o \"" + base + ".pbm\" " + global + "\"" + base + ".jb2\" > \"" +
                                base + ".log\" 2>&1";
    const int status = std::system(command.c_str());
    Bytes pbm;
    // Success needs a zero exit status and a readable PBM. The file is read before the removals
    // below.
    const bool ok = status == 0 && ReadFile(base + ".pbm", pbm) && ReadPBM(pbm, page);
    std::remove((base + ".jb2").c_str());
    // Removed without a check, because it exists only when globals were given.
    std::remove((base + ".glb").c_str());
    std::remove((base + ".pbm").c_str());
    std::remove((base + ".log").c_str());
    if (!ok) why = "jbig2dec failed (status " + std::to_string(status) + ")";
    return ok;
}

inline bool HaveJBIG2Dec()
{
    // The command runs on the first call and the answer is kept for later ones. A shell that
    // cannot find the program gives a nonzero status, which counts as absent.
    static const int have = [] {
        const std::string log = TempPath("jbig2dec-version.log");
        const int status = std::system(("jbig2dec --version > \"" + log + "\" 2>&1").c_str());
        std::remove(log.c_str());
        return status == 0 ? 1 : 0;
    }();
    return have != 0;
}

#endif // FRAMEWORK_IMAGING_TESTS_JBIG2TESTSUPPORT_H
