#!/bin/bash
# Makes version-product-file.dll: a resource-only 32-bit DLL whose product version (1.2.3.4)
# differs from its file version (1.2.3.5), built with the mingw-w64 tools.
set -e
cd "$(dirname "$0")"
cat > product-file.rc <<RC
1 VERSIONINFO
FILEVERSION 1,2,3,5
PRODUCTVERSION 1,2,3,4
FILEOS 0x4
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "FileDescription", "Version test file"
      VALUE "FileVersion", "1.2.3.5"
      VALUE "ProductVersion", "1.2.3.4"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
i686-w64-mingw32-windres product-file.rc -O coff -o product-file.res.o
i686-w64-mingw32-gcc -shared -nostdlib -Wl,--entry,0 -s -o version-product-file.dll product-file.res.o
rm -f product-file.rc product-file.res.o
