// framework/imaging/GDCTErrorManager.h - the JPEG library's errors, turned into exceptions.
#ifndef FRAMEWORK_IMAGING_GDCTERRORMANAGER_H
#define FRAMEWORK_IMAGING_GDCTERRORMANAGER_H

#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jpeglib.h>

/// The library's standard error manager whose error exit jumps back to the innermost Run, and
/// whose messages (warnings, traces) are dropped. Exceptions never cross the library's C frames:
/// a callback that catches one keeps it in `pending` and calls Fail, and it goes on from Throw.
struct GDCTErrorManager
{
    /// First, so that the library's pointer to it is a pointer to the whole record.
    jpeg_error_mgr library;
    jmp_buf jump;
    std::exception_ptr pending;

    /// Fills the library part; the record must not move while the library holds it.
    jpeg_error_mgr* Install();
    /// Runs a call into the library; false when the library gave up on it. The call must hold
    /// no object with a destructor, since the jump passes over its frame.
    template <class Call>
    bool Run(Call call)
    {
        if (setjmp(jump)) return false;
        call();
        return true;
    }
    /// Abandons the library call in progress; for callbacks that kept an exception in pending.
    [[noreturn]] static void Fail(j_common_ptr info);
    /// What a failed Run throws: the exception a callback kept, else GSimpleException 2456.
    /// Static, so that the library's records can be freed before it runs.
    [[noreturn]] static void Throw(std::exception_ptr kept);
};

#endif // FRAMEWORK_IMAGING_GDCTERRORMANAGER_H
