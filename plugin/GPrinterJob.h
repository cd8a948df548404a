// plugin/GPrinterJob.h - the print job that the plug-in hands to the printer processors.
#ifndef PLUGIN_GPRINTERJOB_H
#define PLUGIN_GPRINTERJOB_H

#include "GPathName.h"
#include "GString.h"

#include <cstdint>

/// A PDF to deliver, for whom, through which Parcelon and port, and how many copies. It travels
/// as the dictionary text form with the keys "UserName", "JobPath" (native path), "PrinterName",
/// "PortName" and "CopyCount" (decimal).
class GPrinterJob
{
public:
    GPrinterJob(const GString& userName, const GPathName& jobPath, const GString& printerName,
                const GString& portName, int32_t copyCount);
    /// Reads the text form: each key present sets its field; missing keys leave empty texts and
    /// a count of 0, and so does a text that is not a dictionary. A count that is not a decimal
    /// number of 1..2147483647 counts as 0.
    explicit GPrinterJob(const GString& text);
    GPrinterJob(const GPrinterJob& other) = default;
    GPrinterJob& operator=(const GPrinterJob& other) = default;
    ~GPrinterJob() = default;

    /// The user's logon name. (Not GetUserName: windows.h makes that a macro.)
    const GString& GetUser() const { return mUserName; }
    const GPathName& GetJobPath() const { return mJobPath; }
    const GString& GetPrinterName() const { return mPrinterName; }
    const GString& GetPortName() const { return mPortName; }
    int32_t GetCopyCount() const { return mCopyCount; }

    /// Every text is non-empty and holds no NUL, the count is above 0 and the text form fits a
    /// message of the printer-processor channel.
    bool IsValid() const { return GetFault() == nullptr; }
    /// Why the job is not valid, in words for a message ("the PDF path holds a NUL character"),
    /// or null when it is.
    const char* GetFault() const;
    /// Replaces `text` with the dictionary text form (lines end in CR LF).
    void ToText(GString& text) const;
    /// Sends the UTF-8 text form as message 145 to every listening printer processor
    /// ("RorerirIrazedizaZed.exe") of this user or of the system account, this process left
    /// out, and returns whether at least one took it. Nothing is thrown: a failure ends the
    /// sending, and what was taken stays taken. The job is sent whether it is valid or not.
    bool SendToPrinterProcessors() const;

    /// The message ID of a print job on the printer-processor channel.
    static constexpr int32_t cPrintJobMessage = 145;
    /// The message ID of the empty message.
    static constexpr int32_t cEmptyMessage = 146;

private:
    GString mUserName;
    GPathName mJobPath;
    GString mPrinterName;
    GString mPortName;
    int32_t mCopyCount = 0;
};

/// Posts the job's UTF-8 text form as `messageID` to the process through the printer-processor
/// manager; whether the manager took it (a message kept for a later retry counts).
bool SendJobMessage(int32_t processID, int32_t messageID, const GPrinterJob& job);
/// Posts message 146 with no data to every listening printer processor, this process only with
/// `includeSelf`; whether at least one took it. Nothing is thrown, as in SendToPrinterProcessors.
bool SendEmptyMessageToPrinterProcessors(bool includeSelf);
/// The job of an exported PDF: the user's logon name (empty when it cannot be read), the PDF,
/// the Parcelon's name, port "10987" and one copy.
GPrinterJob MakePrintJob(const GString& printerName, const GPathName& jobPath);
/// Hands MakePrintJob's job to the printer processors. A job that is not valid (an unreadable
/// logon name, an empty path or name) is not sent and gives false.
bool SendPrintJob(const GString& printerName, const GPathName& jobPath);

#endif // PLUGIN_GPRINTERJOB_H
