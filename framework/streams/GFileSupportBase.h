// framework/streams/GFileSupportBase.h - file comparison, typing by content, and forks.
#ifndef FRAMEWORK_STREAMS_GFILESUPPORTBASE_H
#define FRAMEWORK_STREAMS_GFILESUPPORTBASE_H

#include "GBuffer.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFile.h"
#include "GFileInStream.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GStreamSupport.h"
#include "GTypeEnums.h"

#include <cstring>

/// Static operations on whole files over a platform part, which adds the forks of a file.
template <class Imp>
class GFileSupportBase : public Imp
{
public:
    GFileSupportBase() = delete;

    /// Whether both files have the same length and the same bytes. A GSimpleException gives
    /// false; a system error opening or reading passes to the caller. A missing file has no
    /// length, so it equals no file that exists.
    static bool AreEqual(const GPathName& a, const GPathName& b)
    {
        try {
            GFile first(a, false), second(b, false);
            __int64 firstLength, secondLength;
            {
                const GExceptionLocation location(a);
                firstLength = first.GetLength();
            }
            {
                const GExceptionLocation location(b);
                secondLength = second.GetLength();
            }
            if (firstLength != secondLength) return false;
            first.Open(GFile::cModeRead);
            second.Open(GFile::cModeRead);
            GBuffer x, y;
            for (;;) {
                const int32_t got = first.Read(x, cChunk);
                if (got < 1) return true;
                if (second.Read(y, cChunk) != got || std::memcmp(x.GetPtr(), y.GetPtr(), size_t(got)) != 0)
                    return false;
            }
        } catch (const GSimpleException&) {
            return false;
        }
    }

    /// False when no file exists at the path (a relative path throws 40068); otherwise the
    /// stream layer's test of the type on the file's content.
    static bool FileIsOfType(const GPathName& path, GTypeEnums::Types type)
    {
        if (!GFileSystem::FileExists(path)) return false;
        GFileInStream stream(path);
        return GStreamSupport::StreamIsOfType(stream, type);
    }

    /// 0 when no file exists at the path; otherwise the type the file's content shows.
    static GTypeEnums::Types GetFileType(const GPathName& path)
    {
        if (!GFileSystem::FileExists(path)) return GTypeEnums::cNotImplemented;
        GFileInStream stream(path);
        return GStreamSupport::GetStreamType(stream);
    }

private:
    static constexpr int32_t cChunk = 4096;
};

#endif // FRAMEWORK_STREAMS_GFILESUPPORTBASE_H
