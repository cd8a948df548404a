#!/bin/bash
# Makes the version-resource fixtures: resource-only 32-bit DLLs built with the mingw-w64 tools.
# mk <name> <FileVersion text> <fixed block numbers a,b,c,d>
set -e
cd "$(dirname "$0")"
mk() {
  cat > "$1.rc" <<RC
1 VERSIONINFO
FILEVERSION $3
PRODUCTVERSION $3
FILEOS 0x4
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "FileDescription", "Version test file"
      VALUE "FileVersion", "$2"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
  i686-w64-mingw32-windres "$1.rc" -O coff -o "$1.res.o"
  i686-w64-mingw32-gcc -shared -nostdlib -Wl,--entry,0 -s -o "$1.dll" "$1.res.o"
  rm -f "$1.rc" "$1.res.o"
}
mk version6 "6.1.7601.17514" "6,1,7601,17514"
mk version1 "1, 0, 3, 0" "1,0,3,0"
mk version25 "2.5" "2,5,9,0"
mk version-mixed "1.2, 3, 4" "9,9,9,9"
# A library without any version resource.
echo 'int f(void) { return 0; }' > noversion.c
i686-w64-mingw32-gcc -c noversion.c -o noversion.o
i686-w64-mingw32-gcc -shared -nostdlib -Wl,--entry,0 -s -o noversion.dll noversion.o
rm -f noversion.c noversion.o
