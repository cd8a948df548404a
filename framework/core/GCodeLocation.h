// framework/core/GCodeLocation.h - a position in the source code.
#ifndef FRAMEWORK_CORE_GCODELOCATION_H
#define FRAMEWORK_CORE_GCODELOCATION_H

#include <cstdint>

/// File, function and line of a trace call or an assertion. The strings are not copied: they
/// are expected to be literals such as __FILE__ and __func__.
class GCodeLocation
{
public:
    GCodeLocation(const char* file, int32_t line, const char* function)
        : mFile(file), mFunction(function), mLine(line)
    {
    }

    const char* GetFile() const { return mFile; }
    const char* GetFunction() const { return mFunction; }
    int32_t GetLine() const { return mLine; }

private:
    const char* mFile;
    const char* mFunction;
    int32_t mLine;
};

#endif // FRAMEWORK_CORE_GCODELOCATION_H
