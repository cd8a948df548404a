// framework/platform/GCommandArgs.h - the program's command-line arguments.
#ifndef FRAMEWORK_PLATFORM_GCOMMANDARGS_H
#define FRAMEWORK_PLATFORM_GCOMMANDARGS_H

#include "GBasicTypes.h"
#include "GString.h"
#include "GTable.h"

/// Holds the argument table that the platform implementation fills.
class GCommandArgsImp
{
public:
    GCommandArgsImp() = default;
    virtual ~GCommandArgsImp() = default;
    GCommandArgsImp(const GCommandArgsImp&) = delete;
    GCommandArgsImp& operator=(const GCommandArgsImp&) = delete;

    const GTable<GString>& Get() const { return mArgs; }

protected:
    /// Walking from the last entry to the first: removes empty entries, strips an entry of more
    /// than two characters that starts with a double quote of its first and last character, and
    /// then, when asked, replaces its escape codes (GBufferSupport::UniReplaceEscapeCodes).
    void ProcessArgs(bool replaceEscapeCodes);

    GTable<GString> mArgs;
};

/// The arguments, program path first as the system gives it, cleaned of surrounding quotes and
/// empty entries.
class GCommandArgs
{
public:
    /// Ignores argc and argv and takes the current process's own command line.
    GCommandArgs(int argc, const char** argv, bool replaceEscapeCodes);
    /// Takes the argc zero-terminated UTF-16 texts of argv.
    GCommandArgs(int argc, const GUniChar** argv, bool replaceEscapeCodes);
    ~GCommandArgs();
    GCommandArgs(const GCommandArgs&) = delete;
    GCommandArgs& operator=(const GCommandArgs&) = delete;

    const GTable<GString>& Get() const { return mImp->Get(); }

private:
    GCommandArgsImp* mImp;
};

#endif // FRAMEWORK_PLATFORM_GCOMMANDARGS_H
