// framework/imaging/GDCTErrorManager.cpp
#include "GDCTErrorManager.h"

#include "GException.h"
#include "GMessageIDs.h"

namespace {


// Turns the JPEG library's fatal errors into a longjmp back to the Run that made the call, after
// which Throw raises them as C++ exceptions.
void DropMessage(j_common_ptr, int) {}

} // namespace

jpeg_error_mgr* GDCTErrorManager::Install()
{
    jpeg_std_error(&library);
    // Set after jpeg_std_error, which would overwrite both hooks.
    library.error_exit = Fail;
    library.emit_message = DropMessage;
    return &library;
}

void GDCTErrorManager::Fail(j_common_ptr info)
{
    longjmp(reinterpret_cast<GDCTErrorManager*>(info->err)->jump, 1);
}

void GDCTErrorManager::Throw(std::exception_ptr kept)
{
    if (kept) std::rethrow_exception(kept);
    throw GSimpleException(GMessageID::cJPEGLibraryFailure);
}
