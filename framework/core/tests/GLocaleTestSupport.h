// framework/core/tests/GLocaleTestSupport.h - runs checks under the C locale and a German one.
#ifndef FRAMEWORK_CORE_TESTS_GLOCALETESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GLOCALETESTSUPPORT_H

#include <gtest/gtest.h>

#include <clocale>
#include <string>

/// Sets the first of a list of locale names that the runtime accepts, for one scope.
class GScopedLocale
{
public:
    explicit GScopedLocale(const char* const* names) : mPrevious(std::setlocale(LC_ALL, nullptr))
    {
        for (; *names && !mName; ++names)
            if (std::setlocale(LC_ALL, *names)) mName = *names;
    }
    ~GScopedLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
    GScopedLocale(const GScopedLocale&) = delete;
    GScopedLocale& operator=(const GScopedLocale&) = delete;

    /// The name that was set, or null when none was accepted.
    const char* GetName() const { return mName; }

private:
    std::string mPrevious;
    const char* mName = nullptr;
};

/// Number text must not follow the C locale: runs check() in "C", then again in a German locale
/// (decimal comma), and skips the rest of the test when no German locale can be set.
template <class Check>
void InCAndGermanLocales(Check check)
{
    {
        SCOPED_TRACE("C locale");
        check();
    }
    static const char* const cGerman[] = {"de_DE.UTF-8", "German_Germany.1252", nullptr};
    const GScopedLocale german(cGerman);
    if (!german.GetName()) GTEST_SKIP() << "no German locale can be set";
    SCOPED_TRACE(german.GetName());
    check();
}

#endif // FRAMEWORK_CORE_TESTS_GLOCALETESTSUPPORT_H
