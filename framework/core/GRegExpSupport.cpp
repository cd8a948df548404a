/*
 * Compiles the pattern afresh on each call and hands Boost the text as a C string, so a malformed
 * pattern throws before any matching starts.
 */
#include "GRegExpSupport.h"

#include <boost/regex.hpp>

#include <string>

namespace {

/// The bytes up to the first zero byte.
const char* CString(const GBuffer& buffer) { return reinterpret_cast<const char*>(buffer.GetPtr()); }

} // namespace

bool GRegExpSupport::Match(const GBuffer& text, const GBuffer& pattern)
{
    const boost::regex expression(CString(pattern), boost::regex::perl);
    return boost::regex_match(CString(text), expression);
}

GBuffer GRegExpSupport::Replace(const GBuffer& text, const GBuffer& pattern, const GBuffer& format)
{
    const boost::regex expression(CString(pattern), boost::regex::perl);
    // For the text "a1b2", the pattern "[0-9]" and the format "<$&>", the result is "<1><2>".
    const std::string result =
        boost::regex_replace(std::string(CString(text)), expression, CString(format), boost::format_no_copy);
    return GBuffer(reinterpret_cast<const unsigned char*>(result.data()), static_cast<int32_t>(result.size()));
}
