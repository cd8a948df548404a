#include "GDebugSupport.h"

#include "win32/PWin32StackDump.h"

// The bytes as they are: a dump must work before any encoding starts.
GString GDebugSupport::GetStackDump() { return GString(PWin32StackDump::GetStackDump().c_str()); }
