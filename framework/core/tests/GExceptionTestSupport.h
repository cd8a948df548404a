// framework/core/tests/GExceptionTestSupport.h - the message ID of a thrown framework exception.
#ifndef FRAMEWORK_CORE_TESTS_GEXCEPTIONTESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GEXCEPTIONTESTSUPPORT_H

#include "GException.h"

#include <cstdint>

/// The message ID of the GException that `action` throws, or 0 when it throws none.
template <class Action>
int32_t ExceptionIDOf(Action action)
{
    try {
        action();
    } catch (const GException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

#endif // FRAMEWORK_CORE_TESTS_GEXCEPTIONTESTSUPPORT_H
