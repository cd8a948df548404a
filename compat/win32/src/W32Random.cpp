// The system's cryptographic random generator, from the kernel's.
#include "W32Internal.h"

#include <bcrypt.h>

#include <cerrno>
#include <sys/random.h>

namespace {
constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000DL);
constexpr NTSTATUS kStatusUnsuccessful = static_cast<NTSTATUS>(0xC0000001L);
}

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG size, ULONG flags)
{
    if (algorithm != nullptr || flags != BCRYPT_USE_SYSTEM_PREFERRED_RNG || (buffer == nullptr && size != 0))
        return kStatusInvalidParameter;
    // getrandom gives at most 32 MiB a call and may stop early when a signal arrives.
    for (ULONG done = 0; done < size;) {
        const ssize_t got = getrandom(buffer + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return kStatusUnsuccessful;
        }
        done += static_cast<ULONG>(got);
    }
    return 0;
}
