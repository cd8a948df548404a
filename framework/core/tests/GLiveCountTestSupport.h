// framework/core/tests/GLiveCountTestSupport.h - objects that count their live instances, for the
// suites of the holders that own them.
#ifndef FRAMEWORK_CORE_TESTS_GLIVECOUNTTESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GLIVECOUNTTESTSUPPORT_H

/// Each test sets sLive to 0 first; it then says how many instances are alive.
struct GLiveCounted
{
    static inline int sLive = 0;
    GLiveCounted() { ++sLive; }
    ~GLiveCounted() { --sLive; }
};

#endif // FRAMEWORK_CORE_TESTS_GLIVECOUNTTESTSUPPORT_H
