/*
 * Wraps the start of libgcrypt, its random source and the wiping of memory.
 */
#include "GCryptLibrary.h"

#include "GException.h"
#include "GMessageIDs.h"

#include <gcrypt.h>

#include <mutex>

namespace {

bool StartLibrary()
{
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;
    // libgcrypt requires the version check before other set-up calls, and it also initializes the
    // library internally.
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
    // No secret here lives longer than one filter, and the secure heap would need privileges.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
}

} // namespace

void GCryptLibrary::Initialize()
{
    // The static runs StartLibrary once, even with concurrent callers, and keeps its result, so
    // after a failure every later call throws too.
    static const bool started = StartLibrary();
    if (!started) throw GSimpleException(GMessageID::cGeneralException);
}

void GCryptLibrary::Randomize(unsigned char* bytes, int32_t count)
{
    Initialize();
    gcry_randomize(bytes, static_cast<size_t>(count), GCRY_STRONG_RANDOM);
}

void GCryptLibrary::Wipe(void* bytes, size_t count)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    while (count-- > 0) *p++ = 0;
}
