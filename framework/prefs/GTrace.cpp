/*
 * Writes categorised, indented trace lines to a stream, and lets a preference file decide which
 * categories are written. Constructing a GTrace reads the module's ".tpr" file: its "Defaults"
 * group sets the general flags, and the other groups become per-category bits in mCategories.
 * TraceData consults those bits or flags and hands accepted lines to TraceSelf, which opens the
 * ".tra" file at the first written line unless a stream was given. TraceStreamData depends on the
 * outcome of the latest TraceData, kept in mLastLogged. GTraceBlock brackets a scope with a start
 * and an ending line through the one installed instance, and does nothing while none is installed.
 */
#include "GTrace.h"

#include "GASCIIEncoding.h"
#include "GCallbackAssert.h"
#include "GDateTime.h"
#include "GDictListReader.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFile.h"
#include "GFileOutStream.h"
#include "GFileSystem.h"
#include "GInStream.h"
#include "GOutStream.h"
#include "GPathName.h"
#include "GPlatformEncoding.h"
#include "PSystem.h"

#include <charconv>
#include <cstring>

GTrace* GTrace::sInstance = nullptr;
GTrace::GClock GTrace::sClock = nullptr;

namespace {

// Bits of a value in mCategories: 3 logs and alerts, 2 alerts without logging, and 0 silences the
// category whatever the general flags say.
constexpr int32_t cLogBit = 1;
constexpr int32_t cAlertBit = 2;

GString ASCIIWord(const char* word) { return GString(word, GASCIIEncoding::GetInstance(), true); }

/// The bytes of a text in the platform encoding; ASCII while the platform layer has installed
/// none (a trace made before the framework starts).
GBuffer PlatformBytes(const GString& text)
{
    const GEncoding* platform = GPlatformEncoding::GetInstance();
    return text.GetBuffer(platform ? platform : static_cast<const GEncoding*>(GASCIIEncoding::GetInstance()));
}

GDateTime MachineLocalTime() { return GDateTime(true); }

} // namespace

// ---- the instance

GTrace* GTrace::GetInstance() { return sInstance; }

// Takes ownership: the installed trace is deleted when another replaces it. Null is allowed and
// turns tracing off for TraceAssert and GTraceBlock.
void GTrace::SetInstance(GTrace* trace)
{
    if (trace == sInstance) return;  // installing the installed one must not delete it
    delete sInstance;
    sInstance = trace;
}

// With a null clock, TraceSelf falls back to MachineLocalTime.
void GTrace::SetClock(GClock clock) { sClock = clock; }

GTrace::GTrace()
    : mTrueDigit(ASCIIWord("1")), mFalseDigit(ASCIIWord("0")), mTrueWord(ASCIIWord("TRUE")),
      mFalseWord(ASCIIWord("FALSE")), mIndent(" "), mPrefix(" *** ")
{
    // Must come after the member initialisers: ApplyFlag compares against the four true and false
    // words, and the file may replace the indent and prefix set there.
    ReadPrefs();
}

// Delegates first, so the preferences are read here too. With a non-null stream, TraceSelf finds
// mStream set and opens no trace file.
GTrace::GTrace(const GAutoPtr<GOutStream, GDeletePtr>& stream) : GTrace()
{
    mStream = const_cast<GAutoPtr<GOutStream, GDeletePtr>&>(stream);
}

GTrace::GTrace(const GTrace& other)
    : mStream(const_cast<GTrace&>(other).mStream), mCategories(other.mCategories), mTrueDigit(other.mTrueDigit),
      mFalseDigit(other.mFalseDigit), mTrueWord(other.mTrueWord), mFalseWord(other.mFalseWord), mLog(other.mLog),
      mLogAssert(other.mLogAssert), mLogDetail(other.mLogDetail), mAssertOnLog(other.mAssertOnLog),
      mAssertOnAssert(other.mAssertOnAssert), mAssertOnDetail(other.mAssertOnDetail),
      mAlwaysUseNewFile(other.mAlwaysUseNewFile), mIndent(other.mIndent), mPrefix(other.mPrefix),
      mLogLocation(other.mLogLocation), mLogTime(other.mLogTime), mDepth(other.mDepth), mNesting(other.mNesting),
      mLastLogged(other.mLastLogged), mOwnsCallback(other.mOwnsCallback), mCallback(other.mCallback)
{
    // Both traces now point to the same callback, but only the copy may delete it, and only if the
    // source owned it before.
    const_cast<GTrace&>(other).mOwnsCallback = false;
}

GTrace::~GTrace()
{
    if (mOwnsCallback) delete mCallback;
}

// ---- tracing

void GTrace::TraceAssert(const char* text, const GCodeLocation& location)
{
    // The name ends in "AS", so the assert flags apply unless the preferences have a group
    // "AssertAS" of its own.
    if (sInstance) sInstance->Trace(GBuffer("AssertAS"), location, text);
}

void GTrace::TraceData(const GBuffer& category, const GCodeLocation& location, const GBuffer& data)
{
    const GTraceLock lock(*this);
    // Without the lock nothing is written and mLastLogged keeps its earlier value. The alert check
    // below stands outside this test and does not depend on the line being logged.
    if (lock.GetIsOK()) {
        mLastLogged = GetNeedsLogging(category);
        if (mLastLogged) TraceSelf(category, location, data);
    }
    if (GetAlertOnLog(category)) ShowAssert(data, location);
}

// Builds the whole line before writing it. At depth 1 with the default indent and prefix, location
// on and time off, category "FooDE" gives a line break, two spaces, "*** FooDE a.cpp:12@Run " and
// then the data. The break comes first, not last, so bytes from TraceStreamData continue the same
// line.
void GTrace::TraceSelf(const GBuffer& category, const GCodeLocation& location, const GBuffer& data)
{
    GBuffer line("\n");
    for (int32_t level = 0; level < mDepth; ++level) line += mIndent;
    line += mPrefix;
    line += category;
    line += " ";
    if (mLogLocation) {
        line += ComposeLocation(location);
        line += " ";
    }
    if (mLogTime) {
        GString time;
        (sClock ? sClock() : MachineLocalTime()).GetTimeAsString(time, false, GString());
        line += PlatformBytes(time);
        line += " ";
    }
    line += data;
    // Opening is put off until a line is really written, so a run that logs nothing creates no
    // file. A failed open throws from here and leaves mStream empty, so the next logged line tries
    // again.
    if (!mStream.Get()) GetStream();
    mStream->Write(line);
    mStream->Flush();
}

void GTrace::TraceStreamData(GInStream* stream, int32_t count)
{
    const GTraceLock lock(*this);
    // The bytes belong to the line before them: if TraceData rejected that line, they are dropped
    // too. This method never opens the trace file itself.
    if (!lock.GetIsOK() || !mLastLogged || !stream || !mStream.Get()) return;
    // Reading goes through a clone so that the caller's own stream is not the one being read.
    GAutoPtr<GInStream, GDeletePtr> clone(stream->CreateClone());
    if (!clone.Get()) return;
    GBuffer bytes;
    if (clone->Read(bytes, count) <= 0) return;
    mStream->Write(bytes);
    mStream->Flush();
}

void GTrace::ShowAssert(const char* text, const GCodeLocation& location) {}

// ---- categories

GTrace::GCatType GTrace::GetCatType(const GBuffer& category)
{
    // The last two characters choose the type, and case matters: "FooAS" is an assert, "FooDE" a
    // detail, "Foode" plain. The length test keeps the index of the second-last character from
    // going below zero.
    const int32_t length = category.GetLength();
    if (length < 2) return cPlainCategory;
    const unsigned char last = category[length - 1];
    const unsigned char beforeLast = category[length - 2];
    if (beforeLast == 'A' && last == 'S') return cAssertCategory;
    if (beforeLast == 'D' && last == 'E') return cDetailCategory;
    return cPlainCategory;
}

bool GTrace::GetNeedsLogging(const GBuffer& category) const
{
    // A recorded category is decided by its own bits alone; the flag of its type counts only when
    // there is no record.
    if (const int32_t* bits = mCategories.GetValuePtr(category)) return (*bits & cLogBit) != 0;
    switch (GetCatType(category)) {
    case cAssertCategory: return mLogAssert;
    case cDetailCategory: return mLogDetail;
    default: return mLog;
    }
}

bool GTrace::GetAlertOnLog(const GBuffer& category) const
{
    if (const int32_t* bits = mCategories.GetValuePtr(category)) return (*bits & cAlertBit) != 0;
    switch (GetCatType(category)) {
    case cAssertCategory: return mAssertOnAssert;
    case cDetailCategory: return mAssertOnDetail;
    default: return mAssertOnLog;
    }
}

void GTrace::SetAssertCallback(GCallbackAssert* callback)
{
    // The trace owns the callback from here on and deletes it on replacement or destruction.
    // Passing the current pointer again must not delete it, hence the comparison.
    if (callback != mCallback && mOwnsCallback) delete mCallback;
    mCallback = callback;
    mOwnsCallback = true;
}

// Gives "leaf:line@function", such as "a.cpp:12@Run". A null file leaves ":12", and a null or
// empty function drops the "@" part. Only the platform's separator is searched for, so a path
// written with another one stays whole.
GBuffer GTrace::ComposeLocation(const GCodeLocation& location)
{
    GBuffer text;
    if (const char* file = location.GetFile()) {
        const char* leaf = std::strrchr(file, static_cast<char>(PSystem::GetPathSeparator()));
        text = leaf ? leaf + 1 : file;
    }
    char digits[16];
    // to_chars writes no terminating zero, so the length has to come from the returned end
    // pointer.
    const auto end = std::to_chars(digits, digits + sizeof digits, location.GetLine()).ptr;
    text += ":";
    text.AppendByteArray(reinterpret_cast<const unsigned char*>(digits), static_cast<int32_t>(end - digits));
    if (const char* function = location.GetFunction()) {
        if (*function) {
            text += "@";
            text += function;
        }
    }
    return text;
}

// ---- the trace preferences

void GTrace::ApplyFlag(const GDict<GBuffer, GString>& keys, const char* key, bool& field) const
{
    // A missing key, an empty value or an unknown word leaves the field as it was, so callers
    // preset it with the fallback. "true", "TRUE" and "1" all set it.
    const GString* value = keys.GetValuePtr(GBuffer(key));
    if (!value || value->IsEmpty()) return;
    GString word(*value);
    word.ToUpper();
    if (word == mTrueWord || word == mTrueDigit)
        field = true;
    else if (word == mFalseWord || word == mFalseDigit)
        field = false;
}

void GTrace::ApplyDefaults(const GDict<GBuffer, GString>& keys)
{
    auto text = [&keys](const char* key, GBuffer& field) {
        const GString* value = keys.GetValuePtr(GBuffer(key));
        // An empty value counts as not given, so the file cannot set an empty indent or prefix.
        if (value && !value->IsEmpty()) field = PlatformBytes(*value);
    };
    ApplyFlag(keys, "Log", mLog);
    ApplyFlag(keys, "LogAssert", mLogAssert);
    ApplyFlag(keys, "LogDetail", mLogDetail);
    ApplyFlag(keys, "AssertOnLog", mAssertOnLog);
    ApplyFlag(keys, "AssertOnAssert", mAssertOnAssert);
    ApplyFlag(keys, "AssertOnDetail", mAssertOnDetail);
    text("Indent", mIndent);
    text("Prefix", mPrefix);
    ApplyFlag(keys, "LogLocation", mLogLocation);
    ApplyFlag(keys, "LogTime", mLogTime);
    ApplyFlag(keys, "AlwaysUseNewFile", mAlwaysUseNewFile);
}

void GTrace::ApplyCategory(const GBuffer& category, const GDict<GBuffer, GString>& keys)
{
    // Starts from the general flags of the category's type and stores the result as fixed bits, so
    // ApplyDefaults has to run earlier. With LogDetail on, a group "FooDE" holding only Assert=1
    // is stored as 1 | 2 = 3.
    bool log = mLog;
    bool alert = mAssertOnLog;
    switch (GetCatType(category)) {
    case cAssertCategory:
        log = mLogAssert;
        alert = mAssertOnAssert;
        break;
    case cDetailCategory:
        log = mLogDetail;
        alert = mAssertOnDetail;
        break;
    default: break;
    }
    ApplyFlag(keys, "Log", log);
    ApplyFlag(keys, "Assert", alert);
    mCategories.Put(category, (log ? cLogBit : 0) | (alert ? cAlertBit : 0));
}

void GTrace::GetStream()
{
    GAutoPtr<GOutStream, GDeletePtr> opened(OpenTraceFile(mAlwaysUseNewFile));
    mStream = opened;
}

// ---- blocks

GTraceBlock::GTraceBlock(const GBuffer& category, const GBuffer& text, const GCodeLocation& location)
    : mCategory(category), mText(text), mLocation(location)
{
    // The start line is traced before indenting and the destructor removes the indent before
    // tracing the ending, so both stand at the same depth with the inner lines one deeper. Each
    // end looks the instance up afresh; the indents balance only if the same one stays installed.
    if (GTrace* trace = GTrace::GetInstance()) {
        trace->Trace(mCategory, mLocation, mText);
        trace->AddIndent();
    }
}

GTraceBlock::~GTraceBlock()
{
    GTrace* trace = GTrace::GetInstance();
    if (!trace) return;
    trace->RemoveIndent();
    // A destructor that throws ends the process: a trace that fails here is dropped.
    try {
        GBuffer data("Ending:");
        data += mText;
        trace->Trace(mCategory, mLocation, data);
    } catch (...) {
    }
}

// ---- the trace's files: its preference file and its output file in the debug folder

namespace {

/// Write, create or truncate with the parent folder created, write-through, others may read.
constexpr int32_t cTraceFileMode = PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways |
                                   PWin32FileImp::cModeCreateAlways | PWin32FileImp::cModeWriteThrough;
// Stops the build if a flag value in PWin32FileImp changes the combined mode.
static_assert(cTraceFileMode == 78, "the trace file's open mode");
/// The numbered names tried after failed opens, " (0)" to " (10)".
constexpr int32_t cLastRetryNumber = 10;

/// The module's leaf without its extension.
GString ModuleLeaf() { return GFileSystem::GetSpecialPath(-6).GetLeafWithoutExtension(); }

// For a module leaf "Foo" and ".tra" this is "Foo.tra" in the debug folder.
GPathName DebugFile(const char* extension)
{
    GPathName folder;
    GFileSystem::GetDebugFolder(folder);
    GString leaf = ModuleLeaf();
    leaf += GString(extension);
    return folder / GPathName(leaf);
}

GString NumberedLeaf(int32_t number)
{
    GString leaf = ModuleLeaf();
    leaf += GString(" (");
    leaf += GString(number);
    leaf += GString(").tra");
    return leaf;
}

bool InUse(const GPathName& path) { return GFileSystem::FileInUse(path); }

} // namespace

void GTrace::ReadPrefs()
{
    const GPathName path = DebugFile(".tpr");
    if (!GFileSystem::FileExists(path)) return;
    GDict<GBuffer, GDict<GBuffer, GString>> groups;
    GDictBufferReader<GBuffer, GString> reader(&groups);
    try {
        reader.ReadFromFile(path, nullptr);  // the groups read before a fault count as well
    } catch (const GException&) {
        return;  // a file that cannot be read leaves every default
    }
    const GBuffer defaultsName("Defaults");
    if (const GDict<GBuffer, GString>* defaults = groups.GetValuePtr(defaultsName)) {
        ApplyDefaults(*defaults);
        // Removed so that the walk below does not record "Defaults" as a category. It is applied
        // first because ApplyCategory copies the general flags.
        groups.Remove(defaultsName);
    }
    GDictIterator<GBuffer, GDict<GBuffer, GString>> walk(groups);
    const GBuffer* category;
    const GDict<GBuffer, GString>* keys;
    while (walk.Next(category, keys)) ApplyCategory(*category, *keys);
}

GOutStream* GTrace::OpenTraceFile(bool alwaysUseNewFile)
{
    GPathName path = DebugFile(".tra");
    int32_t number = 0;
    bool retry = false;
    for (;;) {
        // Looks for a usable name. If "Foo.tra" and "Foo (0).tra" are both in use, number becomes
        // 1 and "Foo (1).tra" is taken. A numbered file that exists but is not in use ends the
        // search and is overwritten, even with alwaysUseNewFile.
        while (GFileSystem::FileExists(path) && (alwaysUseNewFile || retry || InUse(path))) {
            path.ReplaceLeaf(NumberedLeaf(number));
            if (!GFileSystem::FileExists(path) || !InUse(path)) break;
            ++number;
        }
        try {
            const GExceptionLocation location(path);
            GAutoPtr<GFile, GDeletePtr> file(new GFile(path, false));
            file->Open(cTraceFileMode);
            return new GFileOutStream(file);
        } catch (const GException&) {
            // From now on an existing path is passed over even when it is not in use. If "Foo.tra"
            // exists but fails to open, number goes from 0 to 1 and "Foo (1).tra" is next; a path
            // that does not exist is tried again unchanged. A failure with number at 11 or more is
            // rethrown to the caller.
            retry = true;
            if (number > cLastRetryNumber) throw;
            ++number;
        }
    }
}
