/*
 * Feeds GAllocationStatistics invented blocks and compares the report it writes, byte for byte,
 * with the expected text. The blocks are addresses inside one small array that serve as
 * identities, so a size of 4988 needs no such memory. DumpAllocationStats writes each report to a
 * file, and ReadBack fetches it again. The last test covers the shared instance, which stays null
 * until one is set.
 */
#include "GAllocationStatistics.h"
#include "GFile.h"
#include "GFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GAllocationStatisticsTest : public GFileTestBase
{
protected:
    /// The report's bytes, read back through a file object.
    std::string ReadBack(const GPathName& path)
    {
        GFile file(path, false);
        file.Open(PWin32FileImp::cModeRead);
        std::string text;
        // Pieces of 7 bytes are shorter than a report, so the text is joined from several reads.
        GBuffer piece;
        while (file.Read(piece, 7) > 0) text += Text(piece);
        return text;
    }

    /// Distinct addresses for blocks that are never touched.
    void* Block(size_t i) { return &mBlocks[i]; }

    std::vector<char> mBlocks = std::vector<char>(1000);
};

TEST_F(GAllocationStatisticsTest, ReportOfTheExample)
{
    GAllocationStatistics statistics;
    // Four 3-byte blocks and one of 4988 bytes at once: the peak of 5000 bytes.
    for (size_t i = 0; i < 4; ++i) statistics.RegisterBlock(Block(i), 3);
    statistics.RegisterBlock(Block(10), 4988);
    statistics.UnRegisterBlock(Block(10));
    // Sixteen more 3-byte blocks, never more than four at a time.
    statistics.UnRegisterBlock(Block(3));
    // Blocks 0 to 2 are still registered, so each turn brings the 3-byte blocks to four and back.
    // Max stays 4, Num rises from 4 to 20, and 4 x 3 gives the 12 of MaxNumBytes.
    for (size_t i = 4; i < 20; ++i) {
        statistics.RegisterBlock(Block(i), 3);
        statistics.UnRegisterBlock(Block(i));
    }
    // Past 3 MB requested in all, the peak untouched.
    for (int i = 0; i < 630; ++i) {
        // 630 x 4988 is 3,142,440; with the earlier 5000 and 48 bytes that makes 3,147,488, just
        // past 3 x 1,048,576. At most 9 + 4988 = 4997 bytes are registered at once, below the
        // peak.
        statistics.RegisterBlock(Block(11), 4988);
        statistics.UnRegisterBlock(Block(11));
    }
    // The test does not create this folder, so the report can appear only if DumpAllocationStats
    // does.
    const GPathName path = Path("missing folder/report.txt");
    statistics.DumpAllocationStats(path);
    EXPECT_EQ(ReadBack(path),
              "Num megabytes requested: 3\r\n"
              "Max bytes allocated: 5000\r\n"
              "Size\tMax\tNum\tMaxNumBytes\r\n"
              "0\t0\t0\r\n"
              "1\t0\t0\r\n"
              "2\t0\t0\r\n"
              "3\t4\t20\t12\r\n");

    // A second report replaces the first.
    statistics.UnRegisterBlock(Block(0));
    // The report's lines run up to the largest size seen that has a line, so size 4 now appears
    // with zeros. Size 3 keeps its maximum and count although just two such blocks remain.
    statistics.RegisterBlock(Block(0), 5);
    statistics.DumpAllocationStats(path);
    EXPECT_EQ(ReadBack(path),
              "Num megabytes requested: 3\r\n"
              "Max bytes allocated: 5000\r\n"
              "Size\tMax\tNum\tMaxNumBytes\r\n"
              "0\t0\t0\r\n1\t0\t0\r\n2\t0\t0\r\n"
              "3\t4\t20\t12\r\n"
              "4\t0\t0\r\n"
              "5\t1\t1\t5\r\n");
}

TEST_F(GAllocationStatisticsTest, CountsAndLimits)
{
    GAllocationStatistics statistics;
    statistics.RegisterBlock(Block(0), 5000);  // above 4096: no line
    statistics.RegisterBlock(Block(1), 2);
    // The peak becomes 5000 + 2 + 2 = 5004.
    statistics.RegisterBlock(Block(1), 2);  // registered twice: counted twice
    statistics.UnRegisterBlock(Block(500));  // never registered: nothing changes
    const GPathName path = Path("report.txt");
    statistics.DumpAllocationStats(path);
    const std::string report = "Num megabytes requested: 0\r\n"
                               "Max bytes allocated: 5004\r\n"
                               "Size\tMax\tNum\tMaxNumBytes\r\n"
                               "0\t0\t0\r\n1\t0\t0\r\n"
                               "2\t2\t2\t4\r\n";
    EXPECT_EQ(ReadBack(path), report);

    GAllocationStatistics copy(statistics);
    GAllocationStatistics big;
    big.RegisterBlock(Block(0), 5000);
    big.DumpAllocationStats(path);
    EXPECT_EQ(ReadBack(path), "Num megabytes requested: 0\r\nMax bytes allocated: 5000\r\nSize\tMax\tNum\tMaxNumBytes\r\n");
    // Another object has overwritten the file by now, so this text can come only from the counts
    // that the copy took over.
    copy.DumpAllocationStats(path);
    EXPECT_EQ(ReadBack(path), report);
}

TEST_F(GAllocationStatisticsTest, AFailedReportLeavesTheObjectBusy)
{
    GAllocationStatistics statistics;
    statistics.RegisterBlock(Block(0), 1);
    ASSERT_TRUE(CreateDirectoryW(W(Native(Path("folder"))), nullptr));
    EXPECT_EQ(SystemErrorOf([&] { statistics.DumpAllocationStats(Path("folder")); }), 5);
    statistics.RegisterBlock(Block(1), 2);  // ignored from now on
    const GPathName path = Path("report.txt");
    // The report still gets written, but holds just what was registered before the failure: no
    // line for size 2 and a peak of 1.
    statistics.DumpAllocationStats(path);
    EXPECT_EQ(ReadBack(path),
              "Num megabytes requested: 0\r\nMax bytes allocated: 1\r\nSize\tMax\tNum\tMaxNumBytes\r\n"
              "0\t0\t0\r\n1\t1\t1\t1\r\n");
}

TEST_F(GAllocationStatisticsTest, TheInstanceIsOnlyEverInstalled)
{
    // Holds only while no other test in the program leaves an instance installed.
    EXPECT_EQ(GAllocationStatistics::GetInstance(), nullptr);
    GAllocationStatistics* statistics = new GAllocationStatistics;
    GAllocationStatistics::SetInstance(statistics);
    EXPECT_EQ(GAllocationStatistics::GetInstance(), statistics);
    GAllocationStatistics::SetInstance(new GAllocationStatistics);
    EXPECT_NE(GAllocationStatistics::GetInstance(), nullptr);
    GAllocationStatistics::SetInstance(nullptr);
    EXPECT_EQ(GAllocationStatistics::GetInstance(), nullptr);
}

} // namespace
