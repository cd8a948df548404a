// framework/platform/win32/PWinCommandArgsImp.h - command-line arguments from Windows.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINCOMMANDARGSIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWINCOMMANDARGSIMP_H

#include "GCommandArgs.h"

class PWinCommandArgsImp : public GCommandArgsImp
{
public:
    /// Splits the process's own command line with CommandLineToArgvW; argc and argv are ignored.
    PWinCommandArgsImp(int argc, const char** argv, bool replaceEscapeCodes);
    /// Takes the argc zero-terminated UTF-16 texts of argv.
    PWinCommandArgsImp(int argc, const GUniChar** argv, bool replaceEscapeCodes);
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINCOMMANDARGSIMP_H
