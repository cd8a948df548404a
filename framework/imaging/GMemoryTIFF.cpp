// framework/imaging/GMemoryTIFF.cpp
#include "GMemoryTIFF.h"

#include "GException.h"
#include "GMessageIDs.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

/// The client procedures and message handlers the library calls with this object as its data.
struct GMemoryTIFF::Callbacks
{
    static GMemoryTIFF& Self(thandle_t handle) { return *static_cast<GMemoryTIFF*>(handle); }

    // Returning 1 keeps the message from the library's process-wide handlers.
    static int OnError(TIFF*, void* self, const char*, const char*, va_list)
    {
        // Just the count is kept; Open, Close and ThrowOnError turn it into an exception once the
        // library has returned.
        ++static_cast<GMemoryTIFF*>(self)->mErrors;
        return 1;
    }

    static int OnWarning(TIFF*, void* self, const char*, const char* format, va_list args)
    {
        char text[512];
        // Longer messages are cut to 511 characters and the terminator.
        vsnprintf(text, sizeof text, format, args);
        static_cast<GMemoryTIFF*>(self)->mWarnings.emplace_back(text);
        return 1;
    }

    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size)
    {
        GMemoryTIFF& file = Self(handle);
        // Seek may leave the position past the end; stopping here also keeps the subtraction below
        // from wrapping. With 100 bytes and position 90, a request for 20 gives 10.
        if (size <= 0 || file.mPosition >= file.mBytes.size()) return 0;
        const uint64_t left = file.mBytes.size() - file.mPosition;
        const uint64_t n = static_cast<uint64_t>(size) < left ? static_cast<uint64_t>(size) : left;
        memcpy(buffer, file.mBytes.data() + file.mPosition, n);
        file.mPosition += n;
        return static_cast<tmsize_t>(n);
    }

    static tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size)
    {
        GMemoryTIFF& file = Self(handle);
        if (size <= 0) return 0;
        const uint64_t end = file.mPosition + static_cast<uint64_t>(size);
        // A write beyond the end fills the gap with zero bytes: 2 bytes at position 10 of a 4-byte
        // file make it 12 long, with bytes 4 to 9 zero.
        if (end > file.mBytes.size()) file.mBytes.resize(end);
        memcpy(file.mBytes.data() + file.mPosition, buffer, static_cast<size_t>(size));
        file.mPosition = end;
        return size;
    }

    static toff_t Seek(thandle_t handle, toff_t offset, int whence)
    {
        GMemoryTIFF& file = Self(handle);
        uint64_t base = 0;
        if (whence == SEEK_CUR) base = file.mPosition;
        else if (whence == SEEK_END) base = file.mBytes.size();
        // Offsets are unsigned here; a step back from the current place or the end wraps round.
        file.mPosition = base + offset;
        return file.mPosition;
    }

    // The bytes belong to the object and outlive the handle, so a written file can be opened for
    // reading afterwards.
    static int Close(thandle_t) { return 0; }

    static toff_t Size(thandle_t handle) { return Self(handle).mBytes.size(); }

    // A reading handle decodes straight from the file's bytes instead of copying each strip.
    static int Map(thandle_t handle, void** base, toff_t* size)
    {
        GMemoryTIFF& file = Self(handle);
        // Write may resize the vector and move its bytes, which would leave a mapped pointer
        // dangling. Returning 0 makes the library use Read and Seek instead.
        if (file.mWriting || file.mBytes.empty()) return 0;
        *base = file.mBytes.data();
        *size = file.mBytes.size();
        return 1;
    }

    static void Unmap(thandle_t, void*, toff_t) {}
};

GMemoryTIFF::GMemoryTIFF(const char* name) : mName(name) {}

GMemoryTIFF::~GMemoryTIFF()
{
    // Close could throw, which a destructor must not do; errors from this last flush go
    // unreported.
    CloseHandle();
}

TIFF* GMemoryTIFF::OpenForWriting()
{
    // The old handle may still write its directory into mBytes, so it has to be closed before the
    // bytes are cleared.
    CloseHandle();
    mBytes.clear();
    mPosition = 0;
    return Open("w");
}

TIFF* GMemoryTIFF::OpenForReading()
{
    // Unlike CloseHandle this throws when the directory could not be written, before a damaged
    // file is read.
    Close();
    mPosition = 0;
    return Open("r");
}

TIFF* GMemoryTIFF::Open(const char* mode)
{
    ClearMessages();
    // Set before the open, because the library may call Map while opening.
    mWriting = mode[0] == 'w';
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Callbacks::OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Callbacks::OnWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, cMaxAllocation);
    mHandle = TIFFClientOpenExt(mName.c_str(), mode, this, Callbacks::Read, Callbacks::Write, Callbacks::Seek,
                                Callbacks::Close, Callbacks::Size, Callbacks::Map, Callbacks::Unmap, options);
    TIFFOpenOptionsFree(options);
    // A handle that came with reported errors is refused as well.
    if (!mHandle || mErrors > 0) {
        CloseHandle();
        throw GSimpleException(GMessageID::cTIFFLibraryFailure);
    }
    return mHandle;
}

void GMemoryTIFF::Close()
{
    if (!mHandle) return;
    // Errors counted by earlier calls are not blamed on the close; only an increase throws.
    const int32_t before = mErrors;
    CloseHandle();
    if (mErrors > before) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
}

void GMemoryTIFF::CloseHandle()
{
    if (!mHandle) return;
    TIFF* handle = mHandle;
    // Cleared first, so GetHandle no longer offers a handle that is being closed. mWriting stays
    // set until TIFFClose has flushed through the callbacks.
    mHandle = nullptr;
    TIFFClose(handle);
    mWriting = false;
}

void GMemoryTIFF::ClearMessages()
{
    mErrors = 0;
    mWarnings.clear();
}

void GMemoryTIFF::ThrowOnError(bool ok) const
{
    if (!ok || mErrors > 0) throw GSimpleException(GMessageID::cTIFFLibraryFailure);
}
