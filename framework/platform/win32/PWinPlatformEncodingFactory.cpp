/*
 * Hands out one encoding object per code page, made on demand and kept in a table until the
 * factory is destroyed. Both public getters take the lock, go through the same private lookup on
 * their first call and remember the result for later ones.
 */
#include "PWinPlatformEncodingFactory.h"

#include "PWinPlatformEncoding.h"

#include <windows.h>

#include <charconv>

namespace {

/// The system's default ANSI code page, as the system locale gives it.
int32_t ReadDefaultCodePage()
{
    char text[20] = {};
    const int length = ::GetLocaleInfoA(::GetSystemDefaultLCID(), LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text);
    uint32_t codePage = 0;
    // The length counts the terminating zero: "1252" gives 5, so four characters are parsed. A
    // locale without an ANSI code page reports 0, which is refused here and leaves the answer to
    // GetACP.
    if (length > 1 && std::from_chars(text, text + length - 1, codePage).ec == std::errc() && codePage > 0 &&
        codePage <= 0xFFFF)
        return static_cast<int32_t>(codePage);
    return static_cast<int32_t>(::GetACP());  // the same setting, should the locale not give it
}

} // namespace

PWinPlatformEncodingFactory::~PWinPlatformEncodingFactory()
{
    GDictIterator<int32_t, GPlatformEncoding*> it(mEncodings);
    const int32_t* codePage = nullptr;
    GPlatformEncoding* const* encoding = nullptr;
    while (it.Next(codePage, encoding)) (*encoding)->Release();
}

GPlatformEncoding* PWinPlatformEncodingFactory::GetDefaultEncoding()
{
    GMutexLocker locker(mLock);
    // -1 means not read yet; no accepted code page is negative.
    if (mDefaultCodePage == -1) {
        mDefaultCodePage = ReadDefaultCodePage();
        mDefaultEncoding = GetEncodingForCodePage(mDefaultCodePage);
    }
    return mDefaultEncoding.Get();
}

GPlatformEncoding* PWinPlatformEncodingFactory::GetShiftJISEncoding()
{
    GMutexLocker locker(mLock);
    if (!mShiftJISEncoding.Get()) mShiftJISEncoding = GetEncodingForCodePage(932);
    return mShiftJISEncoding.Get();
}

GPlatformEncoding* PWinPlatformEncodingFactory::GetEncodingForCodePage(int32_t codePage)
{
    if (GPlatformEncoding* const* found = mEncodings.GetValuePtr(codePage)) return *found;
    GPlatformEncoding* encoding = new PWinPlatformEncoding(codePage);
    encoding->Acquire();
    mEncodings.Put(codePage, encoding);
    return encoding;
}
