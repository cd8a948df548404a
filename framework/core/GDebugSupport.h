// framework/core/GDebugSupport.h - the calling thread's call stack as text.
#ifndef FRAMEWORK_CORE_GDEBUGSUPPORT_H
#define FRAMEWORK_CORE_GDEBUGSUPPORT_H

#include "GString.h"

/// Developer aids for modules built on the framework.
class GDebugSupport
{
public:
    /// "=== begin stack dump ===", one line per frame, innermost first (the dump's own frames
    /// head the list): the address in hex digits of the pointer width, ": ", the module ("name! "
    /// or "<unknown module>") and the symbol ("name + n bytes" or "<unknown symbol>"), then
    /// "=== end stack dump ===". One dump at a time in the process.
    static GString GetStackDump();
};

#endif // FRAMEWORK_CORE_GDEBUGSUPPORT_H
