/*
 * Cleans the argument table that the platform implementation fills, and picks that implementation
 * for both constructors.
 */
#include "GCommandArgs.h"

#include "GBufferSupport.h"
#include "GUnicodeEncoding.h"
#include "win32/PWinCommandArgsImp.h"

void GCommandArgsImp::ProcessArgs(bool replaceEscapeCodes)
{
    // Backwards, so that removing an entry does not shift those still to be visited.
    for (int32_t i = mArgs.GetCount() - 1; i >= 0; --i) {
        if (mArgs[i].IsEmpty()) {
            mArgs.Remove(i);
            continue;
        }
        GBuffer units = mArgs[i].GetBuffer(GUnicodeEncoding::GetInstance());
        const unsigned char* bytes = units.GetPtr();
        // Lengths are in bytes of UTF-16, low byte first: more than 4 means over two characters,
        // and 2 bytes go at either end.
        if (units.GetLength() > 4 && bytes[0] == '"' && bytes[1] == 0)
            units = GBuffer(bytes + 2, units.GetLength() - 4);
        if (replaceEscapeCodes) GBufferSupport::UniReplaceEscapeCodes(units);
        mArgs[i] = GString(units, GUnicodeEncoding::GetInstance(), false);
    }
}

GCommandArgs::GCommandArgs(int argc, const char** argv, bool replaceEscapeCodes)
    : mImp(new PWinCommandArgsImp(argc, argv, replaceEscapeCodes))
{
}

GCommandArgs::GCommandArgs(int argc, const GUniChar** argv, bool replaceEscapeCodes)
    : mImp(new PWinCommandArgsImp(argc, argv, replaceEscapeCodes))
{
}

GCommandArgs::~GCommandArgs()
{
    delete mImp;
}
