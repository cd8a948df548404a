// framework/core/GStdSupport.h - conversions between framework text and standard strings.
#ifndef FRAMEWORK_CORE_GSTDSUPPORT_H
#define FRAMEWORK_CORE_GSTDSUPPORT_H

#include "GBuffer.h"
#include "GString.h"

#include <string>

class GEncoding;

/// A standard string here is a std::string of 8-bit characters; zero bytes are kept.
namespace GStdSupport {

GBuffer ToGBuffer(const std::string& s);
/// The bytes kept in the given encoding.
GString ToGString(const std::string& s, const GEncoding* encoding);
void ToGString(const std::string& s, const GEncoding* encoding, GString& out);
std::string ToStdString(const GBuffer& b);
/// The text converted into the encoding.
std::string ToStdString(const GString& s, const GEncoding* encoding);

} // namespace GStdSupport

#endif // FRAMEWORK_CORE_GSTDSUPPORT_H
