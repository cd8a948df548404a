#include "GPrinterJob.h"

#include "GPPIPCManager.h"
#include "GPPIPCMessageQueue.h"
#include "GPluginTestSupport.h"
#include "GSessionInfo.h"
#include "GUnicodeEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GPrinterJobTest : public GChannelTestBase
{
};

GString U8(const std::string& s)
{
    return GString(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()),
                   GUTF8Encoding::GetInstance(), true);
}

std::string UTF8Of(const GString& s)
{
    const GBuffer bytes = s.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), static_cast<size_t>(bytes.GetLength()));
}

GPathName Native(const char* path)
{
    GPathName name;
    name.SetNativePathString(U8(path));
    return name;
}

/// A path with a lone surrogate, as the stand-in names a host file whose name is not UTF-8.
GPathName LonePath()
{
    const char16_t units[] = u"C:\\bad-\xDCFF.pdf";
    GPathName name;
    name.SetNativePathString(GString(reinterpret_cast<const unsigned char*>(units), 2 * (sizeof units / 2 - 1),
                                     GUnicodeEncoding::GetInstance(), true));
    return name;
}

GPrinterJob SampleJob()
{
    return GPrinterJob("jdoe", Native("C:\\Jobs\\a.pdf"), "Parcelon 1", "10987", 1);
}

void ExpectSameJob(const GPrinterJob& expected, const GPrinterJob& actual)
{
    EXPECT_EQ(UTF8Of(expected.GetUser()), UTF8Of(actual.GetUser()));
    EXPECT_EQ(UTF8Of(expected.GetJobPath().GetNativePathString()), UTF8Of(actual.GetJobPath().GetNativePathString()));
    EXPECT_EQ(UTF8Of(expected.GetPrinterName()), UTF8Of(actual.GetPrinterName()));
    EXPECT_EQ(UTF8Of(expected.GetPortName()), UTF8Of(actual.GetPortName()));
    EXPECT_EQ(expected.GetCopyCount(), actual.GetCopyCount());
}

} // namespace

// The keys come in the dictionary's slot order (the hash of each key decides it), the path in
// its native form with its backslashes escaped, the count in decimal.
TEST_F(GPrinterJobTest, TextFormIsTheDictionaryWithTheFiveKeys)
{
    GString text;
    SampleJob().ToText(text);
    EXPECT_EQ("#BEGINDICT\r\n"
              "\"PortName\" \"10987\"\r\n"
              "\"JobPath\" \"C:\\\\Jobs\\\\a.pdf\"\r\n"
              "\"PrinterName\" \"Parcelon 1\"\r\n"
              "\"CopyCount\" \"1\"\r\n"
              "\"UserName\" \"jdoe\"\r\n"
              "#ENDDICT\r\n",
              UTF8Of(text));
}

TEST_F(GPrinterJobTest, TextFormReadsBackToTheSameJob)
{
    const GPrinterJob jobs[] = {
        SampleJob(),
        GPrinterJob(U8("Zo\xC3\xAB \"Q\" M\xC3\xBCller"), Native("\\\\server\\share\\\xE6\x97\xA5 b\\job\t1.pdf"),
                    U8("Parcelon \\ \xE2\x82\xAC"), "10987", 2147483647),
        GPrinterJob("", GPathName(), "", "", 0),
    };
    for (const GPrinterJob& job : jobs) {
        GString text;
        job.ToText(text);
        SCOPED_TRACE(UTF8Of(text));
        const GPrinterJob back(text);
        ExpectSameJob(job, back);
        EXPECT_EQ(job.IsValid(), back.IsValid());
    }
}

TEST_F(GPrinterJobTest, MissingKeysLeaveEmptyFieldsAndAnInvalidJob)
{
    const GPrinterJob noCount(GString("#BEGINDICT\r\n\"UserName\" \"jdoe\"\r\n\"JobPath\" \"C:\\\\a.pdf\"\r\n"
                                      "\"PrinterName\" \"P\"\r\n\"PortName\" \"10987\"\r\n#ENDDICT\r\n"));
    EXPECT_EQ("jdoe", UTF8Of(noCount.GetUser()));
    EXPECT_EQ("C:\\a.pdf", UTF8Of(noCount.GetJobPath().GetNativePathString()));
    EXPECT_EQ(0, noCount.GetCopyCount());
    EXPECT_FALSE(noCount.IsValid());

    for (const char* text : {"", "not a dictionary", "#BEGINDICT\r\n#ENDDICT\r\n"}) {
        SCOPED_TRACE(text);
        const GPrinterJob job{GString(text)};
        ExpectSameJob(GPrinterJob("", GPathName(), "", "", 0), job);
        EXPECT_FALSE(job.IsValid());
    }
}

TEST_F(GPrinterJobTest, ValidOnlyWithEveryTextAndAPositiveCount)
{
    struct Row
    {
        const char* name;
        GPrinterJob job;
        bool valid;
    };
    const GPathName path = Native("C:\\Jobs\\a.pdf");
    const Row rows[] = {
        {"complete", SampleJob(), true},
        {"no user", GPrinterJob("", path, "P", "10987", 1), false},
        {"no path", GPrinterJob("u", GPathName(), "P", "10987", 1), false},
        {"no printer", GPrinterJob("u", path, "", "10987", 1), false},
        {"no port", GPrinterJob("u", path, "P", "", 1), false},
        {"no copies", GPrinterJob("u", path, "P", "10987", 0), false},
        {"negative copies", GPrinterJob("u", path, "P", "10987", -1), false},
        {"many copies", GPrinterJob("u", path, "P", "10987", 99), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.valid, r.job.IsValid());
    }
}

TEST_F(GPrinterJobTest, NulsCountsPastTheBitsAndJobsOverTheLimitAreNotValidAndSaySo)
{
    const GPathName path = Native("C:\\Jobs\\a.pdf");
    const std::string nul("a\0b", 3);
    GPathName nulPath;
    nulPath.SetNativePathString(U8("C:\\" + nul + ".pdf"));
    struct Row
    {
        const char* name;
        GPrinterJob job;
        const char* fault;  // a word of the fault, or null for a valid job
    };
    const Row rows[] = {
        {"NUL in the user", GPrinterJob(U8(nul), path, "P", "10987", 1), "user name holds a NUL"},
        {"NUL in the PDF path", GPrinterJob("u", nulPath, "P", "10987", 1), "PDF path holds a NUL"},
        {"NUL in the Parcelon name", GPrinterJob("u", path, U8("P" + nul), "10987", 1), "Parcelon name holds a NUL"},
        {"NUL in the port", GPrinterJob("u", path, "P", U8(nul), 1), "port name holds a NUL"},
        {"a path over the message size", GPrinterJob("u", Native(("C:\\" + std::string(40000, 'x')).c_str()), "P", "10987", 1),
         "longer than a message"},
        {"a path of a host name that is not UTF-8", GPrinterJob("u", LonePath(), "P", "10987", 1), "lone surrogate"},
        {"a character past the BMP", GPrinterJob(U8("\xF0\x9F\x98\x80"), path, "P", "10987", 1), nullptr},
        {"the largest count", GPrinterJob("u", path, "P", "10987", 2147483647), nullptr},
        {"no copies", GPrinterJob("u", path, "P", "10987", 0), "copy count"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const char* fault = r.job.GetFault();
        EXPECT_EQ(r.fault == nullptr, r.job.IsValid());
        if (r.fault) {
            ASSERT_NE(nullptr, fault);
            EXPECT_NE(std::string(fault).find(r.fault), std::string::npos) << fault;
        }
    }
    // A NUL in a text read back from the text form is refused there too.
    GString text;
    GPrinterJob(U8(nul), path, "P", "10987", 1).ToText(text);
    EXPECT_FALSE(GPrinterJob(text).IsValid());

    // Counts in the text form: decimal numbers of 1..2147483647 only, nothing wraps.
    const struct
    {
        const char* count;
        int32_t read;
    } counts[] = {{"1", 1}, {"2147483647", 2147483647}, {"2147483648", 0}, {"4294967297", 0},
                  {"99999999999999999999", 0}, {"-1", 0}, {"0", 0}, {"1x", 0}, {"", 0}, {"+3", 3}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.count);
        const GPrinterJob job(GString(("#BEGINDICT\r\n\"UserName\" \"u\"\r\n\"JobPath\" \"C:\\\\a.pdf\"\r\n"
                                       "\"PrinterName\" \"P\"\r\n\"PortName\" \"1\"\r\n\"CopyCount\" \"" +
                                       std::string(c.count) + "\"\r\n#ENDDICT\r\n")
                                          .c_str()));
        EXPECT_EQ(c.read, job.GetCopyCount());
        EXPECT_EQ(c.read > 0, job.IsValid());
    }
}

TEST_F(GPrinterJobTest, CopiesAndAssignmentTakeAllFiveFields)
{
    const GPrinterJob original = SampleJob();
    const GPrinterJob copy(original);
    ExpectSameJob(original, copy);
    GPrinterJob assigned("", GPathName(), "", "", 0);
    assigned = original;
    ExpectSameJob(original, assigned);
}

namespace {

/// A job no other test sends, so that a stand-in of another test cannot have written it.
GPrinterJob UniqueJob(const char* printer)
{
    static int sCount = 0;
    const std::string path = "C:\\Jobs\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount) + ".pdf";
    return GPrinterJob(U8("J\xC3\xBCrgen"), Native(path.c_str()), U8(printer), "10987", 1);
}

std::string TextOf(const GPrinterJob& job)
{
    GString text;
    job.ToText(text);
    return UTF8Of(text);
}

/// Whether the queue block of a channel exists in a namespace.
bool QueueExists(int32_t session, int32_t processID, int32_t channelID)
{
    GBuffer mapping("HarShD");
    mapping += GPPIPCMessageQueue::ConvertToMemoryID(processID, channelID);
    return PWin32SharedMemory::Exists(GSessionInfo::GetInstance()->GetObjectNamePrefix(session), mapping);
}

} // namespace

TEST_F(GPrinterJobTest, AListeningPrinterProcessorTakesTheJobAsItsDictionaryText)
{
    GStandIn standIn;
    const GPrinterJob job = UniqueJob("Parcelon \xE2\x82\xAC");
    EXPECT_TRUE(job.SendToPrinterProcessors());
    EXPECT_EQ(TextOf(job), standIn.WaitForFile("job-1.txt", TextOf(job)));

    // The job goes out unchecked; the printer processor refuses it.
    const GPrinterJob invalid("", GPathName(), "P", "10987", 0);
    EXPECT_TRUE(invalid.SendToPrinterProcessors());
    EXPECT_EQ(TextOf(invalid), standIn.WaitForFile("refused-2.txt", TextOf(invalid)));
    EXPECT_EQ(0u, standIn.Stop());

    // With no printer processor left there is no one to take it.
    EXPECT_FALSE(UniqueJob("P").SendToPrinterProcessors());
}

TEST_F(GPrinterJobTest, EveryListeningPrinterProcessorGetsTheJob)
{
    GStandIn first;
    GStandIn second;
    const GPrinterJob job = UniqueJob("Parcelon 2");
    EXPECT_TRUE(job.SendToPrinterProcessors());
    EXPECT_EQ(TextOf(job), first.WaitForFile("job-1.txt", TextOf(job)));
    EXPECT_EQ(TextOf(job), second.WaitForFile("job-1.txt", TextOf(job)));
}

// A printer processor that registered but does not poll never takes the job: the sender gives up
// after its wait, reports it, and the job's queue block goes with its last holder.
TEST_F(GPrinterJobTest, APrinterProcessorThatDoesNotPollLeavesTheJobNotTaken)
{
    GStandIn deaf(true);
    ASSERT_EQ(GPPIPCManager::cListening, GPPIPCManager::GetInstance()->GetListeningState(deaf.GetProcessID()));
    EXPECT_FALSE(UniqueJob("P").SendToPrinterProcessors());
    EXPECT_FALSE(QueueExists(deaf.GetSession(), deaf.GetProcessID(), deaf.GetSessionChannelID()));
    EXPECT_FALSE(QueueExists(-1, deaf.GetProcessID(), deaf.GetGlobalChannelID()));
    GPPIPCMessageQueueMgr directory(false, 0);
    EXPECT_TRUE(directory.IsRegistered(deaf.GetProcessID()));
    EXPECT_FALSE(directory.IsBusy(deaf.GetProcessID(), deaf.GetSessionChannelID()));
    EXPECT_EQ(0u, deaf.Stop());
    EXPECT_FALSE(deaf.HasFile("job-1.txt"));
}

// The stand-in's session setting puts it in session 2 (Windows keeps its own session): a printer
// processor of another session is reached through its channel in the global directory.
TEST_F(GPrinterJobTest, APrinterProcessorInAnotherSessionTakesTheJobThroughTheGlobalDirectory)
{
    std::unique_ptr<GStandIn> standIn;
    {
        GScopedSetting session("W32_SESSION", "2");
        standIn = std::make_unique<GStandIn>();
    }
    const GPrinterJob job = UniqueJob("Parcelon 3");
    EXPECT_TRUE(job.SendToPrinterProcessors());
    EXPECT_EQ(TextOf(job), standIn->WaitForFile("job-1.txt", TextOf(job)));
}

// Outside data: a record whose text is not UTF-8 is refused, and the processor takes the next.
TEST_F(GPrinterJobTest, APrinterProcessorRefusesRecordsOfInvalidTextAndGoesOn)
{
    GStandIn standIn;
    GString good;
    SampleJob().ToText(good);
    const std::string valid = UTF8Of(good);
    const std::string invalid[] = {
        valid.substr(0, 20) + "\xF8\x88\x80\x80\x80" + valid.substr(20),
        valid.substr(0, 20) + "\xF4\x90\x80\x80" + valid.substr(20),
        valid.substr(0, 20) + "\xC3\x28" + valid.substr(20),
        valid.substr(0, 20) + "\xED\xA0\x80" + valid.substr(20),
    };
    int32_t n = 0;
    for (const std::string& text : invalid) {
        SCOPED_TRACE(++n);
        const GBuffer payload(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()));
        ASSERT_TRUE(GPPIPCManager::GetInstance()->Send(standIn.GetProcessID(), GPrinterJob::cPrintJobMessage, payload));
        EXPECT_EQ(text, standIn.WaitForFile("refused-" + std::to_string(n) + ".txt", text));
    }
    ASSERT_TRUE(SendJobMessage(standIn.GetProcessID(), GPrinterJob::cPrintJobMessage, SampleJob()));
    EXPECT_EQ(valid, standIn.WaitForFile("job-" + std::to_string(n + 1) + ".txt", valid));
    EXPECT_TRUE(standIn.IsRunning());
    EXPECT_EQ(0u, standIn.Stop());
}

// The plug-in's job of an exported PDF: the logon name, the PDF, the Parcelon, port "10987" and
// one copy, as the printer processor reads it back.
TEST_F(GPrinterJobTest, SendPrintJobHandsTheExportedPDFToTheStandIn)
{
    GStandIn standIn;
    const GPathName pdf = Native("C:\\Users\\Export\\Parcelon 7\\doc.pdf");
    ASSERT_TRUE(SendPrintJob(U8("Parcelon 7"), pdf));
    GString logon;
    ASSERT_TRUE(PSystem::GetLogonName(logon));
    const GPrinterJob expected(logon, pdf, U8("Parcelon 7"), "10987", 1);
    const std::string received = standIn.WaitForFile("job-1.txt", TextOf(expected));
    ExpectSameJob(expected, GPrinterJob(U8(received)));
    EXPECT_EQ(UTF8Of(logon), UTF8Of(MakePrintJob("P", pdf).GetUser()));

    // A job that is not valid never goes out.
    EXPECT_FALSE(SendPrintJob(GString(), pdf));
    EXPECT_FALSE(SendPrintJob("P", GPathName()));
    EXPECT_EQ(0u, standIn.Stop());
    EXPECT_FALSE(standIn.HasFile("job-2.txt"));
    EXPECT_FALSE(standIn.HasFile("refused-2.txt"));

    EXPECT_FALSE(SendPrintJob("P", pdf));  // nobody listens
}

TEST_F(GPrinterJobTest, SendJobMessageAndTheEmptyMessageReachTheStandIn)
{
    EXPECT_FALSE(SendEmptyMessageToPrinterProcessors(false));
    EXPECT_FALSE(SendEmptyMessageToPrinterProcessors(true));
    GStandIn standIn;
    const GPrinterJob job = UniqueJob("Direct");
    ASSERT_TRUE(SendJobMessage(standIn.GetProcessID(), GPrinterJob::cPrintJobMessage, job));
    EXPECT_EQ(TextOf(job), standIn.WaitForFile("job-1.txt", TextOf(job)));
    // This process is no printer processor: with or without it in the list the stand-in alone
    // gets the message.
    EXPECT_TRUE(SendEmptyMessageToPrinterProcessors(false));
    EXPECT_EQ("", standIn.WaitForFile("empty-1.txt", ""));
    EXPECT_TRUE(SendEmptyMessageToPrinterProcessors(true));
    EXPECT_EQ("", standIn.WaitForFile("empty-2.txt", ""));
    EXPECT_EQ(0u, standIn.Stop());
    EXPECT_FALSE(standIn.HasFile("job-2.txt"));
}
