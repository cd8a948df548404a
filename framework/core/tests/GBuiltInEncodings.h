// framework/core/tests/GBuiltInEncodings.h - the built-in encodings started and stopped as the
// framework's start-up does, for test suites, helper processes and fuzz targets that do not start it.
#ifndef FRAMEWORK_CORE_TESTS_GBUILTINENCODINGS_H
#define FRAMEWORK_CORE_TESTS_GBUILTINENCODINGS_H

#include "GASCIIEncoding.h"
#include "GMacExpertEncoding.h"
#include "GMacRomanEncoding.h"
#include "GPDFDocEncoding.h"
#include "GStandardEncoding.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

inline void StartBuiltInEncodings()
{
    GUnicodeEncoding::Initialize();
    GASCIIEncoding::SetInstance(new GASCIIEncoding);
    GMacRomanEncoding::SetInstance(new GMacRomanEncoding);
    GPDFDocEncoding::SetInstance(new GPDFDocEncoding);
    GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    GMacExpertEncoding::SetInstance(new GMacExpertEncoding);
    GStandardEncoding::SetInstance(new GStandardEncoding);
    GUTF8Encoding::SetInstance(new GUTF8Encoding);
    GWinAnsiEncoding::SetInstance(new GWinAnsiEncoding);
}

/// In the shut-down order.
inline void StopBuiltInEncodings()
{
    GUnicodeEncoding::Finalize();
    GWinAnsiEncoding::SetInstance(nullptr);
    GUTF8Encoding::SetInstance(nullptr);
    GUnicodeEncoding::SetInstance(nullptr);
    GStandardEncoding::SetInstance(nullptr);
    GPDFDocEncoding::SetInstance(nullptr);
    GMacRomanEncoding::SetInstance(nullptr);
    GMacExpertEncoding::SetInstance(nullptr);
    GASCIIEncoding::SetInstance(nullptr);
}

#endif
