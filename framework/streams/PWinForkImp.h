// framework/streams/PWinForkImp.h - the Windows forks of a file (its NTFS data streams) and the
// streams that read and write one.
#ifndef FRAMEWORK_STREAMS_PWINFORKIMP_H
#define FRAMEWORK_STREAMS_PWINFORKIMP_H

#include "GDict.h"
#include "GInStream.h"
#include "GOutStream.h"
#include "GPathName.h"
#include "GString.h"
#include "win32/PWin32ForkFile.h"

#include <cstdint>

/// The Windows part of a fork: its name, empty for the main data stream, otherwise the stream
/// name as the system reports it (":name:$DATA"). A fork's stream is the file's Windows API
/// path followed directly by that name.
class PWinForkImp
{
public:
    /// The key under which GetParams and SetParams keep the name.
    static const char* const cForkNameKey;

    PWinForkImp() = default;
    PWinForkImp(const PWinForkImp&) = default;
    PWinForkImp& operator=(const PWinForkImp&) = default;
    virtual ~PWinForkImp() = default;

    void SetForkName(const GString& name) { mForkName = name; }
    const GString& GetForkName() const { return mForkName; }
    /// Equal names, compared exactly.
    bool operator==(const PWinForkImp& other) const;

    /// A new stream on this fork of `file`; the caller owns it. Nothing is opened yet.
    GInStream* CreateInStream(const GPathName& file) const;
    GOutStream* CreateOutStream(const GPathName& file) const;

    /// Stores the name under "ForkName", replacing an earlier value.
    void GetParams(GDict<GString, GString>& params) const;
    /// Takes the name from "ForkName" when the dictionary has it.
    void SetParams(const GDict<GString, GString>& params);

private:
    GString mForkName;
};

/// Reads one fork. The fork opens on the first operation that needs it and is tried again by
/// the next one while it cannot be opened; without it Read and Skip give -1 and GetLength 0.
/// Failures are answers, never exceptions.
class PWinForkInStream : public GInStream
{
public:
    PWinForkInStream(const GPathName& file, const GString& forkName);
    PWinForkInStream(const PWinForkInStream&) = delete;
    PWinForkInStream& operator=(const PWinForkInStream&) = delete;

    /// A new stream on the same fork, through its own handle, at the same position.
    GInStream* CreateClone() const override;
    /// -1 at the end of the fork and on failure.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Never passes the end; -1 without the fork.
    __int64 Skip(__int64 count) override;
    void Reset() override;
    /// The fork's size.
    virtual uint32_t GetLength();

private:
    bool Opened();

    GPathName mFile;
    GString mForkName;
    uint32_t mPosition = 0;
    PWin32ForkFile mFork;
};

/// Writes one fork from its start: the fork is created, or emptied when it exists, at the first
/// write. Skip, Reset and Flush are GOutStream's.
class PWinForkOutStream : public GOutStream
{
public:
    PWinForkOutStream(const GPathName& file, const GString& forkName);
    PWinForkOutStream(const PWinForkOutStream&) = delete;
    PWinForkOutStream& operator=(const PWinForkOutStream&) = delete;

    /// The bytes written, or -1 (nothing written counts as a failure).
    int32_t Write(const GBuffer& buffer) override;

private:
    GPathName mFile;
    GString mForkName;
    uint32_t mWritten = 0;
    PWin32ForkFile mFork;
};

#endif // FRAMEWORK_STREAMS_PWINFORKIMP_H
