// framework/core/GRegExpSupport.h - regular-expression matching and replacing on byte strings.
#ifndef FRAMEWORK_CORE_GREGEXPSUPPORT_H
#define FRAMEWORK_CORE_GREGEXPSUPPORT_H

#include "GBuffer.h"

/// Perl-syntax, case-sensitive regular expressions. Text, pattern and format are read up to
/// their first zero byte. A malformed pattern, or a match past the engine's complexity limits,
/// throws the engine's exception (a std::runtime_error); no match is not an error.
namespace GRegExpSupport {

/// Whether the pattern matches the whole text ("b" does not match "abc").
bool Match(const GBuffer& text, const GBuffer& pattern);

/// The format expanded for each match in turn ("$&" the match, "$1".."$9" its groups, backslash
/// escapes), concatenated; the text around the matches is dropped. Empty when nothing matches.
GBuffer Replace(const GBuffer& text, const GBuffer& pattern, const GBuffer& format);

} // namespace GRegExpSupport

#endif // FRAMEWORK_CORE_GREGEXPSUPPORT_H
