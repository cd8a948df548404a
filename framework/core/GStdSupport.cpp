/*
 * Passes bytes between std::string and framework text by pointer and length. Text is built with
 * keepEncoding true, so it stays in the given encoding, and reading it back converts into the
 * encoding asked for.
 */
#include "GStdSupport.h"

GBuffer GStdSupport::ToGBuffer(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

GString GStdSupport::ToGString(const std::string& s, const GEncoding* encoding)
{
    return GString(ToGBuffer(s), encoding, true);
}

void GStdSupport::ToGString(const std::string& s, const GEncoding* encoding, GString& out)
{
    out.Set(ToGBuffer(s), encoding, true);
}

std::string GStdSupport::ToStdString(const GBuffer& b)
{
    // An empty buffer returns first, so its data pointer is not used.
    if (b.IsEmpty()) return std::string();
    return std::string(reinterpret_cast<const char*>(b.GetRawData()), static_cast<size_t>(b.GetLength()));
}

std::string GStdSupport::ToStdString(const GString& s, const GEncoding* encoding)
{
    return ToStdString(s.GetBuffer(encoding));
}
