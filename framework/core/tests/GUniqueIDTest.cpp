#include "GUniqueID.h"

#include "GFile.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GPlatformLayer.h"
#include "win32/PWin32CoreSupport.h"
#include "GEncodingTestSupport.h"
#include "../../platform/tests/GChildProcessTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

/// 100-nanosecond intervals from 1582-10-15 to 1601-01-01.
const uint64_t cGregorianToFileTime = 0x00146BF33E42C000ULL;

std::string Bytes(const GBuffer& b) { return std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength())); }

/// The timestamp fields in RFC 4122 order (low, mid, high with the version nibble cleared).
uint64_t TimestampOf(const std::string& id)
{
    auto byte = [&](int i) { return static_cast<uint64_t>(static_cast<unsigned char>(id[static_cast<size_t>(i)])); };
    const uint64_t low = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const uint64_t mid = byte(4) << 8 | byte(5);
    const uint64_t high = (byte(6) & 0x0F) << 8 | byte(7);
    return high << 48 | mid << 32 | low;
}

/// The same from the hex form.
uint64_t TimestampOfHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return TimestampOf(bytes);
}

std::string Utf8(const GString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
    return out;
}

std::vector<std::string> Lines(const GPathName& path)
{
    GFile file(path, false);
    file.Open(PWin32FileImp::cModeRead);
    GBuffer data;
    file.Read(data, static_cast<int32_t>(file.GetLength()));
    std::istringstream in(std::string(static_cast<const char*>(data), static_cast<size_t>(data.GetLength())));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

TEST(GUniqueIDTest, LayoutOfVersionOneIdentifiers)
{
    GUniqueID generator;
    std::set<std::string> seen;
    std::string node, previous;
    int sameTick = 0;
    for (int i = 0; i < 2000; ++i) {
        const uint64_t before = PWin32CoreSupport::GetSystemTimeAsFileTime() + cGregorianToFileTime;
        GBuffer out;
        generator.GetBin(out);
        const uint64_t after = PWin32CoreSupport::GetSystemTimeAsFileTime() + cGregorianToFileTime;
        ASSERT_EQ(out.GetLength(), 16);
        const std::string id = Bytes(out);
        SCOPED_TRACE(i);

        EXPECT_EQ(static_cast<unsigned char>(id[6]) >> 4, 1);       // version
        EXPECT_EQ(static_cast<unsigned char>(id[8]) & 0xC0, 0x80);  // variant
        EXPECT_NE(static_cast<unsigned char>(id[10]) & 0x80, 0);
        // The clock's top four bits are replaced by the version; for dates before 5236 they are 0.
        const uint64_t timestamp = TimestampOf(id);
        EXPECT_LE(before, timestamp);
        EXPECT_LE(timestamp, after);

        EXPECT_NE(static_cast<unsigned char>(id[10]) & 0x01, 0);  // multicast: no adapter's address
        if (i == 0) node = id.substr(10);
        EXPECT_EQ(id.substr(10), node);
        if (i > 0 && TimestampOf(previous) == timestamp) {
            ++sameTick;
            EXPECT_EQ(id.substr(0, 8), previous.substr(0, 8));
            EXPECT_NE(id.substr(8, 2), previous.substr(8, 2));
        }
        EXPECT_TRUE(seen.insert(id).second) << "repeated identifier";
        previous = id;
    }
    RecordProperty("IdentifiersWithinOneTick", sameTick);
}

TEST(GUniqueIDTest, HexFormIsThirtyTwoLowerCaseDigits)
{
    GUniqueID generator;
    GBuffer first, second;
    generator.GetHex(first);
    generator.GetHex(second);
    for (const GBuffer* hex : {&first, &second}) {
        const std::string text = Bytes(*hex);
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        EXPECT_EQ(text[12], '1') << text;                                        // version nibble
        EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;  // variant
        EXPECT_NE(std::string("89abcdef").find(text[20]), std::string::npos) << text;
    }
    EXPECT_NE(Bytes(first), Bytes(second));
    EXPECT_EQ(Bytes(first).substr(20), Bytes(second).substr(20));  // the same node
}

TEST(GUniqueIDTest, TwoGeneratorsHaveNodesOfTheirOwn)
{
    GUniqueID a, b;
    GBuffer first, second;
    a.GetBin(first);
    b.GetBin(second);
    EXPECT_NE(Bytes(first).substr(10), Bytes(second).substr(10));
}

#ifndef _WIN32
// Windows' own clock moves in steps of about 16 ms; the stand-in's does when told to.
TEST(GUniqueIDTest, ACoarseClockWaitsOnceATickHasUsedEverySequenceValue)
{
    setenv("W32_CLOCK_RESOLUTION", "2500000", 1);  // a quarter of a second
    GUniqueID generator;
    std::set<std::string> seen;
    std::map<uint64_t, int> perTick;
    uint64_t previous = 0;
    for (int i = 0; i < 40000; ++i) {
        GBuffer out;
        generator.GetBin(out);
        const std::string id = Bytes(out);
        const uint64_t timestamp = TimestampOf(id);
        ASSERT_LE(previous, timestamp) << i;
        previous = timestamp;
        ++perTick[timestamp];
        ASSERT_TRUE(seen.insert(id).second) << "repeated identifier " << i;
    }
    unsetenv("W32_CLOCK_RESOLUTION");
    EXPECT_GE(perTick.size(), 3u);
    for (const auto& tick : perTick) EXPECT_LE(tick.second, 16384);
}
#endif

/// Paths and names are text: the encodings are needed.
class GUniqueIDProcessTest : public GEncodingTestBase
{
};

TEST_F(GUniqueIDProcessTest, EightProcessesStartedTogetherNeverMakeTheSameIdentifierOrName)
{
    GPlatformLayer::Initialize();
    const GPathName folder =
        GFileSystem::GetSpecialPath(-2) / GPathName(("GUniqueIDTest-" + std::to_string(GetCurrentProcessId())).c_str());
    GFileSystem::TryToRemoveFolder(folder, -1, -1);
    GFileSystem::CreateFolder(folder);
    const std::string native = Utf8(folder.GetNativePathString());
    const int cProcesses = 8;
    const int cCount = 10000;

    std::vector<std::unique_ptr<GChildProcess>> children;
    for (int i = 0; i < cProcesses; ++i)
        children.emplace_back(new GChildProcess(G_UNIQUE_ID_PRINTER_PATH, {"race", std::to_string(cCount), native,
                                                                             std::to_string(i)}));
    // Every process waits for the go, so they start together however slowly each was started.
    for (int i = 0; i < cProcesses; ++i) {
        const GPathName ready = folder / GPathName((std::to_string(i) + ".ready").c_str());
        for (int polls = 0; !GFileSystem::FileExists(ready) && polls < 6000; ++polls) Sleep(10);
    }
    GFileSystem::CreateFile(folder / GPathName("go"));
    for (auto& child : children) EXPECT_EQ(0u, child->Finish());

    std::set<std::string> seen, nodes, names;
    std::map<uint64_t, int> processesPerTimestamp;
    for (int i = 0; i < cProcesses; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> lines = Lines(folder / GPathName((std::to_string(i) + ".txt").c_str()));
        ASSERT_EQ(lines.size(), static_cast<size_t>(cCount + 1));
        EXPECT_TRUE(GFileSystem::FolderExists(folder / GPathName("names") / GPathName(lines[0].c_str())));
        EXPECT_TRUE(names.insert(lines[0]).second) << "two processes made the folder " << lines[0];
        uint64_t previous = 0;
        std::set<uint64_t> timestamps;
        for (size_t line = 1; line < lines.size(); ++line) {
            const std::string& id = lines[line];
            ASSERT_EQ(id.size(), 32u);
            EXPECT_TRUE(seen.insert(id).second) << "identifier made twice: " << id;
            const uint64_t timestamp = TimestampOfHex(id);
            EXPECT_LE(previous, timestamp) << "out of time order at " << line;
            previous = timestamp;
            timestamps.insert(timestamp);
            if (line == 1) nodes.insert(id.substr(20));
        }
        for (uint64_t timestamp : timestamps) ++processesPerTimestamp[timestamp];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(cProcesses * cCount));
    EXPECT_EQ(nodes.size(), static_cast<size_t>(cProcesses));
    // Started from the clock, the eight would have walked the same names one after the other.
    std::vector<long long> numbers;
    for (const std::string& name : names) numbers.push_back(std::stoll(name));
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i] - numbers[i - 1], 1) << "neighbouring names";
    int shared = 0;
    for (const auto& timestamp : processesPerTimestamp) shared += timestamp.second > 1;
    RecordProperty("TimestampsOfMoreThanOneProcess", shared);
    GFileSystem::TryToRemoveFolder(folder, -1, -1);
    GPlatformLayer::Finalize();
}
