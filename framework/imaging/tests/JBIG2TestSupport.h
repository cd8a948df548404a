// framework/imaging/tests/JBIG2TestSupport.h - decoding helpers of the JBIG2 tests.
#ifndef FRAMEWORK_IMAGING_TESTS_JBIG2TESTSUPPORT_H
#define FRAMEWORK_IMAGING_TESTS_JBIG2TESTSUPPORT_H

#include "GImageTestSupport.h"
#include "GJBIG2Decode.h"
#include "JBIG2TestEncoder.h"

#include <cstdio>
#include <string>

/// What the filter gives for the page stream (and globals when not empty).
inline Bytes DecodeJBIG2(const Bytes& page, const Bytes& globals = {})
{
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
        if (i % line == line - 1 && (page.width & 7)) rows[i] &= uint8_t(0xFF << (8 - (page.width & 7)));
    }
    return rows;
}

inline bool ReadFile(const std::string& path, Bytes& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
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
    return std::fclose(f) == 0 && ok;
}

#endif // FRAMEWORK_IMAGING_TESTS_JBIG2TESTSUPPORT_H
