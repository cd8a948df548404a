// framework/prefs/GTrace.h - the developer trace: categorised lines in a trace file, turned on per
// category by a trace-preference file.
#ifndef FRAMEWORK_PREFS_GTRACE_H
#define FRAMEWORK_PREFS_GTRACE_H

#include "GAutoPtr.h"
#include "GBuffer.h"
#include "GCodeLocation.h"
#include "GDict.h"
#include "GString.h"

#include <cstdint>

class GCallbackAssert;
class GDateTime;
class GInStream;
class GOutStream;

/// A replaceable singleton. Both files live in the debug folder and are named after the module's
/// leaf: "<leaf>.tpr" holds the trace preferences (read once, by the constructor), "<leaf>.tra"
/// the trace, opened on the first logged line. Without a trace-preference file that turns
/// something on, nothing is written and no trace file is made. Not locked: one thread traces at
/// a time.
///
/// A line: "\n", Indent once per level, Prefix, the category, " ", the location ("leaf:line" or
/// "leaf:line@function") and " " when LogLocation is on, the time of day and " " when LogTime is
/// on, then the data. The stream is flushed after every line.
class GTrace
{
public:
    /// The clock of the lines' time of day.
    using GClock = GDateTime (*)();

    /// The installed trace, or null.
    static GTrace* GetInstance();
    /// Deletes the installed trace and installs this one (may be null).
    static void SetInstance(GTrace* trace);

    /// Nothing is logged until the trace-preference file, when it exists, says otherwise.
    GTrace();
    /// The same, writing to the given stream instead of the trace file; an owning holder gives
    /// its ownership to the trace.
    explicit GTrace(const GAutoPtr<GOutStream, GDeletePtr>& stream);
    /// Copies every field; the ownership of the stream and of the callback passes to the copy.
    GTrace(const GTrace& other);
    GTrace& operator=(const GTrace&) = delete;
    /// Deletes the owned callback and the owned stream.
    ~GTrace();

    /// Writes a line when the category needs logging and no other trace call is under way
    /// (a call made from inside one, by code that writing runs, writes nothing). Data: GBuffer,
    /// const char* or char*. A trace file that cannot be opened throws the GException of the
    /// last attempt, after the numbered names up to " (10)" were tried.
    template <class Data>
    void Trace(const GBuffer& category, const GCodeLocation& location, const Data& data)
    {
        TraceData(category, location, GetBufferFromData(data));
    }
    /// A trace call of the installed trace, if any, with the category "AssertAS" and the text.
    static void TraceAssert(const char* text, const GCodeLocation& location);
    /// After a trace call that wrote a line: up to `count` bytes of a clone of the stream (the
    /// stream itself does not move), written as they are after the line.
    void TraceStreamData(GInStream* stream, int32_t count);

    /// The category's log bit when the preferences name it; otherwise LogAssert, LogDetail or
    /// Log by the category's kind (a name ending in "AS" is an assertion category, one ending in
    /// "DE" a detail category).
    bool GetNeedsLogging(const GBuffer& category) const;
    /// The same for the alert bit and AssertOnAssert, AssertOnDetail or AssertOnLog. Alerts show
    /// nothing on this platform.
    bool GetAlertOnLog(const GBuffer& category) const;

    void AddIndent() { ++mDepth; }
    void RemoveIndent() { --mDepth; }
    void SetLastLogged(bool logged) { mLastLogged = logged; }

    /// Holds and owns the callback from now on; an owned one held before is deleted. The trace
    /// never calls it.
    void SetAssertCallback(GCallbackAssert* callback);
    GCallbackAssert* GetAssertCallback() const { return mCallback; }

    /// Replaces the clock of the time of day; null restores the machine's local time. For tests.
    static void SetClock(GClock clock);

private:
    friend class GTraceLock;

    enum GCatType { cPlainCategory, cAssertCategory, cDetailCategory };

    static GCatType GetCatType(const GBuffer& category);
    static GBuffer GetBufferFromData(const GBuffer& data) { return data; }
    static GBuffer GetBufferFromData(const char* data) { return data ? GBuffer(data) : GBuffer(); }
    static GBuffer GetBufferFromData(char* data) { return GetBufferFromData(static_cast<const char*>(data)); }
    /// The file name after its last path separator, ":", the line, and "@function" when known.
    static GBuffer ComposeLocation(const GCodeLocation& location);
    /// The alert hook: nothing on this platform.
    static void ShowAssert(const char* text, const GCodeLocation& location);

    /// Nesting count up; true when it was 0.
    bool Enter() { return mNesting++ == 0; }
    void Leave() { --mNesting; }
    void TraceData(const GBuffer& category, const GCodeLocation& location, const GBuffer& data);
    void TraceSelf(const GBuffer& category, const GCodeLocation& location, const GBuffer& data);
    /// The "Defaults" group of the trace preferences: the eleven fields, in the order of Log,
    /// LogAssert, LogDetail, AssertOnLog, AssertOnAssert, AssertOnDetail, Indent, Prefix,
    /// LogLocation, LogTime and AlwaysUseNewFile.
    void ApplyDefaults(const GDict<GBuffer, GString>& keys);
    /// A category's group: the defaults of its kind changed by its "Log" and "Assert" keys.
    void ApplyCategory(const GBuffer& category, const GDict<GBuffer, GString>& keys);
    /// Sets `field` when the value is one of the four true and false words.
    void ApplyFlag(const GDict<GBuffer, GString>& keys, const char* key, bool& field) const;
    /// Opens the trace file on the first line.
    void GetStream();

    /// Reads the trace-preference file, when there is one, and applies its "Defaults" group,
    /// then each category's group. A file that cannot be read leaves the defaults.
    void ReadPrefs();
    /// Opens the trace file for writing: "<leaf>.tra", or "<leaf> (n).tra" from n = 0 while the
    /// file is in use, AlwaysUseNewFile is on or opening failed; the caller owns the stream.
    static GOutStream* OpenTraceFile(bool alwaysUseNewFile);

    GAutoPtr<GOutStream, GDeletePtr> mStream;
    GDict<GBuffer, int32_t> mCategories;  // bit 0 log, bit 1 alert
    GString mTrueDigit;
    GString mFalseDigit;
    GString mTrueWord;
    GString mFalseWord;
    bool mLog = false;
    bool mLogAssert = false;
    bool mLogDetail = false;
    bool mAssertOnLog = false;
    bool mAssertOnAssert = false;
    bool mAssertOnDetail = false;
    bool mAlwaysUseNewFile = false;
    GBuffer mIndent;
    GBuffer mPrefix;
    bool mLogLocation = true;
    bool mLogTime = true;
    int32_t mDepth = 0;
    int32_t mNesting = 0;
    bool mLastLogged = false;
    bool mOwnsCallback = false;
    GCallbackAssert* mCallback = nullptr;

    static GTrace* sInstance;
    static GClock sClock;
};

/// Guards one trace object against re-entry for its scope (not a lock between threads).
class GTraceLock
{
public:
    explicit GTraceLock(GTrace& trace) : mTrace(trace), mIsOK(trace.Enter()) {}
    ~GTraceLock() { mTrace.Leave(); }
    GTraceLock(const GTraceLock&) = delete;
    GTraceLock& operator=(const GTraceLock&) = delete;

    /// Whether no other trace call of the object was under way.
    bool GetIsOK() const { return mIsOK; }

private:
    GTrace& mTrace;
    bool mIsOK;
};

/// An indented block of trace lines: the constructor traces the text and indents, the
/// destructor removes the indentation and traces "Ending:" and the text, each through the
/// trace installed at that moment, if any. Trace failures never leave the destructor.
class GTraceBlock
{
public:
    GTraceBlock(const GBuffer& category, const GBuffer& text, const GCodeLocation& location);
    GTraceBlock(const GTraceBlock& other) = default;
    GTraceBlock& operator=(const GTraceBlock& other) = default;
    ~GTraceBlock();

private:
    GBuffer mCategory;
    GBuffer mText;
    GCodeLocation mLocation;
};

#define G_TRACE_CONCAT_(a, b) a##b
#define G_TRACE_CONCAT(a, b) G_TRACE_CONCAT_(a, b)
/// An indented trace block for the rest of the enclosing scope.
#define G_TRACE_BLOCK(category, text)                                                           \
    const GTraceBlock G_TRACE_CONCAT(gTraceBlock, __LINE__)(GBuffer(category), GBuffer(text), \
                                                             GCodeLocation(__FILE__, __LINE__, __func__))

#endif // FRAMEWORK_PREFS_GTRACE_H
