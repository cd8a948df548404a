#include "GPrinterJob.h"

#include "GBin2TextStream.h"
#include "GDict.h"
#include "GMemoryInStream.h"
#include "GPPIPCManager.h"
#include "GPPIPCMessageQueue.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"

#include <climits>

namespace {

const GBuffer cUserNameKey("UserName");
const GBuffer cJobPathKey("JobPath");
const GBuffer cPrinterNameKey("PrinterName");
const GBuffer cPortNameKey("PortName");
const GBuffer cCopyCountKey("CopyCount");
const char* const cPrinterProcessorName = "RorerirIrazedizaZed.exe";

using GJobDict = GDict<GBuffer, GString>;

/// The count of the text form: decimal digits alone (a leading "+" allowed) of 1..2147483647, or
/// 0 for anything else, so that a count past the 32 bits never wraps into a valid one.
int32_t ParseCopyCount(const GString& value)
{
    const GBuffer text = value.GetBuffer(GUTF8Encoding::GetInstance());
    const unsigned char* p = text.GetRawData();
    int32_t n = text.GetLength();
    if (n > 0 && p[0] == '+') {
        ++p;
        --n;
    }
    if (n == 0) return 0;
    int64_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
        count = count * 10 + (p[i] - '0');
        if (count > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(count);
}

/// Whether the text holds a surrogate that is not half of a pair: its UTF-8 form would not be
/// UTF-8, and the printer processor refuses such a job.
bool HoldsLoneSurrogate(const GString& text)
{
    const GBuffer units = text.GetBuffer(GUnicodeEncoding::GetInstance());
    const int32_t n = units.GetLength() / 2;
    for (int32_t i = 0; i < n; ++i) {
        const unsigned short u = units.GetWordAt(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units.GetWordAt(i + 1) >= 0xDC00 && units.GetWordAt(i + 1) <= 0xDFFF)
            ++i;
        else if (u >= 0xD800 && u <= 0xDFFF)
            return true;
    }
    return false;
}

GBuffer Payload(const GPrinterJob& job)
{
    GString text;
    job.ToText(text);
    return text.GetBuffer(GUTF8Encoding::GetInstance());
}

} // namespace

GPrinterJob::GPrinterJob(const GString& userName, const GPathName& jobPath, const GString& printerName,
                         const GString& portName, int32_t copyCount)
    : mUserName(userName), mJobPath(jobPath), mPrinterName(printerName), mPortName(portName), mCopyCount(copyCount)
{
}

GPrinterJob::GPrinterJob(const GString& text)
{
    // The reader takes bytes; UTF-8 carries every character of the text.
    const GBuffer bytes = text.GetBuffer(GUTF8Encoding::GetInstance());
    GMemoryInStream source(bytes);
    GBin2TextStream in(source, GUTF8Encoding::GetInstance());
    GJobDict dict;
    dict.ReadText(in);  // entries read before a fault still count
    if (const GString* value = dict.GetValuePtr(cUserNameKey)) mUserName = *value;
    if (const GString* value = dict.GetValuePtr(cJobPathKey)) mJobPath.SetNativePathString(*value);
    if (const GString* value = dict.GetValuePtr(cPrinterNameKey)) mPrinterName = *value;
    if (const GString* value = dict.GetValuePtr(cPortNameKey)) mPortName = *value;
    if (const GString* value = dict.GetValuePtr(cCopyCountKey)) mCopyCount = ParseCopyCount(*value);
}

const char* GPrinterJob::GetFault() const
{
    struct Field
    {
        const GString& text;
        const char* empty;
        const char* withNul;
        const char* notUTF8;
    };
    const GString path = mJobPath.GetNativePathString();
    const Field fields[] = {
        {mUserName, "the user name is empty", "the user name holds a NUL character",
         "the user name holds a lone surrogate, which UTF-8 cannot carry"},
        {path, "the PDF path is empty", "the PDF path holds a NUL character",
         "the PDF path holds a lone surrogate (a name that is not Unicode), which UTF-8 cannot carry"},
        {mPrinterName, "the Parcelon name is empty", "the Parcelon name holds a NUL character",
         "the Parcelon name holds a lone surrogate, which UTF-8 cannot carry"},
        {mPortName, "the port name is empty", "the port name holds a NUL character",
         "the port name holds a lone surrogate, which UTF-8 cannot carry"},
    };
    if (mJobPath.GetCrossPlatformString().IsEmpty()) return fields[1].empty;
    for (const Field& field : fields) {
        if (field.text.IsEmpty()) return field.empty;
        if (field.text.FindFirst(0) >= 0) return field.withNul;
        if (HoldsLoneSurrogate(field.text)) return field.notUTF8;
    }
    if (mCopyCount < 1) return "the copy count is outside 1..2147483647";
    if (!GPPIPCMessageQueue::RawDataFitsEmptyQueue(Payload(*this)))
        return "the print job is longer than a message of the printer-processor channel can be";
    return nullptr;
}

void GPrinterJob::ToText(GString& text) const
{
    GJobDict dict;
    dict.Put(cUserNameKey, mUserName);
    dict.Put(cJobPathKey, mJobPath.GetNativePathString());
    dict.Put(cPrinterNameKey, mPrinterName);
    dict.Put(cPortNameKey, mPortName);
    dict.Put(cCopyCountKey, GString(mCopyCount));
    dict.WriteText(text);
}

namespace {

/// Posts the payload to every listening printer processor, this process only when asked; whether
/// one took it. An exception ends the sending; what was taken stays taken.
bool SendToListeners(int32_t messageID, const GBuffer& payload, bool includeSelf)
{
    try {
        GPPIPCManager* manager = GPPIPCManager::GetInstance();
        return manager && manager->SendToListeners(GString(cPrinterProcessorName), messageID, payload, includeSelf);
    } catch (...) {
        // the hand-off reports only whether some printer processor took the message
    }
    return false;
}

} // namespace

bool GPrinterJob::SendToPrinterProcessors() const
{
    return SendToListeners(cPrintJobMessage, Payload(*this), false);
}

bool SendJobMessage(int32_t processID, int32_t messageID, const GPrinterJob& job)
{
    GPPIPCManager* manager = GPPIPCManager::GetInstance();
    return manager && manager->Send(processID, messageID, Payload(job));
}

bool SendEmptyMessageToPrinterProcessors(bool includeSelf)
{
    return SendToListeners(GPrinterJob::cEmptyMessage, GBuffer(), includeSelf);
}

GPrinterJob MakePrintJob(const GString& printerName, const GPathName& jobPath)
{
    static const GString sPort("10987");
    GString user;
    PSystem::GetLogonName(user);  // cleared when it cannot be read: the job is then not valid
    return GPrinterJob(user, jobPath, printerName, sPort, 1);
}

bool SendPrintJob(const GString& printerName, const GPathName& jobPath)
{
    const GPrinterJob job = MakePrintJob(printerName, jobPath);
    return job.IsValid() && job.SendToPrinterProcessors();
}
