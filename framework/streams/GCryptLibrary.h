// framework/streams/GCryptLibrary.h - the one start of the cipher and digest library.
#ifndef FRAMEWORK_STREAMS_GCRYPTLIBRARY_H
#define FRAMEWORK_STREAMS_GCRYPTLIBRARY_H

#include <cstddef>
#include <cstdint>

/// libgcrypt must be started once per process before its first use. The support layers start it,
/// and every cipher filter and digest starts it again before it needs it (a no-op then), so that
/// they also work without the layers. Safe on several threads at once.
class GCryptLibrary
{
public:
    GCryptLibrary() = delete;

    /// Checks the library's version and finishes its set-up, unless the process (this module or
    /// another user of the same library) did so already. Throws GSimpleException 2450 when the
    /// library is older than the one built against.
    static void Initialize();
    /// Fills the bytes from the library's strong random source.
    static void Randomize(unsigned char* bytes, int32_t count);
    /// Overwrites the bytes with zeros in a way the compiler does not drop as a dead store.
    static void Wipe(void* bytes, size_t count);
};

#endif // FRAMEWORK_STREAMS_GCRYPTLIBRARY_H
