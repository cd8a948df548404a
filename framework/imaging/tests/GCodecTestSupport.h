// framework/imaging/tests/GCodecTestSupport.h - fixtures and outside programs for the codec tests.
#ifndef FRAMEWORK_IMAGING_TESTS_GCODECTESTSUPPORT_H
#define FRAMEWORK_IMAGING_TESTS_GCODECTESTSUPPORT_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using GBytes = std::vector<uint8_t>;

/// The bytes of a file; empty when it cannot be read.
inline GBytes ReadFileBytes(const std::string& path)
{
    GBytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

inline bool WriteFileBytes(const std::string& path, const GBytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

/// A fixture of the layer's test data folder.
inline GBytes ReadFixture(const std::string& name)
{
    return ReadFileBytes(std::string(G_IMAGING_TEST_DATA) + "/" + name);
}

inline GBuffer ToBuffer(const GBytes& bytes)
{
    return GBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

inline GBytes ToBytes(const GBuffer& buffer)
{
    return GBytes(buffer.GetRawData(), buffer.GetRawData() + buffer.GetLength());
}

/// A binary PNM image (P4, P5 or P6, maximum value up to 65535): its geometry and its raster as
/// stored (rows of packed bits for P4, 16-bit samples big-endian).
struct GPNMImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t components = 0;
    /// 1 for P4, 16 when the maximum value is above 255, else 8.
    int32_t bits = 0;
    int32_t maximum = 0;
    GBytes samples;
};

inline bool ParsePNM(const GBytes& file, GPNMImage& image)
{
    if (file.size() < 2 || file[0] != 'P') return false;
    const char kind = static_cast<char>(file[1]);
    size_t at = 2;
    auto number = [&](int32_t& value) {
        while (at < file.size() && (std::isspace(file[at]) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < file.size() && file[at] != '\n') ++at;
            else
                ++at;
        }
        value = 0;
        bool any = false;
        while (at < file.size() && std::isdigit(file[at])) {
            value = value * 10 + (file[at++] - '0');
            any = true;
        }
        return any;
    };
    int32_t maximum = 1;
    if (!number(image.width) || !number(image.height)) return false;
    if (kind != '4' && !number(maximum)) return false;
    ++at;  // the one white-space byte before the raster
    image.components = kind == '6' ? 3 : 1;
    image.maximum = maximum;
    image.bits = kind == '4' ? 1 : maximum > 255 ? 16 : 8;
    image.samples.assign(file.begin() + static_cast<std::ptrdiff_t>(at < file.size() ? at : file.size()), file.end());
    return kind == '4' || kind == '5' || kind == '6';
}

/// The parts one after another.
inline GBytes Cat(std::initializer_list<GBytes> parts)
{
    GBytes out;
    for (const GBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

/// Hex digits, a blank between bytes, so that a failed comparison shows where two runs differ.
inline std::string Hex(const GBytes& bytes)
{
    static const char cDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += cDigits[b >> 4];
        text += cDigits[b & 15];
    }
    return text;
}

/// Smooth waves, one byte per sample, different in each component: a picture that the lossy
/// coders keep well.
inline GBytes SmoothWaves(int32_t components, int32_t width, int32_t height)
{
    GBytes samples;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < components; ++c)
                samples.push_back(static_cast<uint8_t>(128 + 90 * std::sin(x / 9.0 + c) * std::cos(y / 7.0 - c)));
    return samples;
}

/// Peak signal-to-noise ratio of two runs of 8-bit samples, in dB (infinite when equal).
inline double PSNR(const GBytes& a, const GBytes& b)
{
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    if (sum == 0) return INFINITY;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

/// Whether a program of the build machine can be run (by its --version or -h answering).
inline bool HaveProgram(const std::string& probe)
{
    return std::system((probe + " >/dev/null 2>&1").c_str()) == 0;
}

#endif // FRAMEWORK_IMAGING_TESTS_GCODECTESTSUPPORT_H
