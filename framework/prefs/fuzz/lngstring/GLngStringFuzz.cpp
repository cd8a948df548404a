// Feeds arbitrary texts to the reader of the messages' text form, as UTF-16 units and as UTF-8.
// Whatever it reads must render, and its own text form must read back to the same form: the
// first writing makes numbers, paths and lengths canonical, after that nothing changes.
#include "../../../core/tests/GBuiltInEncodings.h"
#include "GLngString.h"
#include "GPathName.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

GString Form(const GLngString& message)
{
    GString text;
    GLngString::ToString(message, text);
    return text;
}

void Exercise(const GString& input)
{
    const std::unique_ptr<GLngString> first(GLngString::FromString(input));
    GString rendered;
    first->GetReadableString(rendered);
    first->GetReadableString(GString("frFR"), rendered);
    first->GetBaseStringID();

    const GString form = Form(*first);
    const std::unique_ptr<GLngString> second(GLngString::FromString(form));
    const GString again = Form(*second);
    Check(again == form);
    const std::unique_ptr<GLngString> third(GLngString::FromString(again));
    Check(third->GetHash() == second->GetHash());
    Check(*third == *second || form.Find(GString("nan")) >= 0);  // NaN equals nothing

    const GLngString copy(*third);
    Check(copy.GetHash() == third->GetHash());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartBuiltInEncodings();
    GStringPool::Initialize();
    std::atexit(GStringPool::Finalize);
    GEncoding* win = GWinAnsiEncoding::GetInstance();
    GStringPool::GetTable(GString("enUS")).SetString(1, GString("one %1 %2 %s"), win);
    GStringPool::GetTable(GString("enUS")).SetString(2, GString("%9%8%7%6%5%4%3%2%1"), win);
    GStringPool::GetTable(GString("frFR")).SetString(1, GString("un %2 %1"), win);
    // Path parameters are real paths only when the path names' calls are in.
    GLngString probe;
    probe.AddPathName(GPathName("C:/"));
    Check(Form(probe) == GString("S 0  1 p 3 C:/"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t n = static_cast<int32_t>(size);
    Exercise(GString(data, n & ~1, GUnicodeEncoding::GetInstance(), true));
    Exercise(GString(data, n, GUTF8Encoding::GetInstance(), true));
    return 0;
}
