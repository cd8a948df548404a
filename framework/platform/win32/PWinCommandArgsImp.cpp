/*
 * Fills the inherited argument table from UTF-16 texts; ProcessArgs works on that table and so
 * runs last in both constructors.
 */
#include "PWinCommandArgsImp.h"

#include "PWin32WideString.h"

#include <windows.h>
#include <shellapi.h>

PWinCommandArgsImp::PWinCommandArgsImp(int, const char**, bool replaceEscapeCodes)
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words) {
        for (int i = 0; i < count; ++i) mArgs.Append(PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(words[i])));
        // The array and its words are one block, so a single call frees them, after the loop has
        // read them.
        LocalFree(words);
    }
    ProcessArgs(replaceEscapeCodes);
}

PWinCommandArgsImp::PWinCommandArgsImp(int argc, const GUniChar** argv, bool replaceEscapeCodes)
{
    for (int i = 0; i < argc; ++i) mArgs.Append(PWin32WideString::ToString(argv[i]));
    ProcessArgs(replaceEscapeCodes);
}
