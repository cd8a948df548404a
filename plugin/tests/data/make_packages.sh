#!/bin/bash
# Makes the Parcelon package fixtures of the package tests with Info-ZIP's zip, encrypted with
# the tests' own password, and one damaged package with Python's zipfile (names as given, no
# encryption: the name check comes first). Run in this folder.
set -euo pipefail
password=test-password
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/full/Project" "$work/full/PrinterFiles" "$work/utf16/Project" "$work/utf16/PrinterFiles"
printf '#BEGINPREFS\r\n\r\n"PluginSettings"\r\n#BEGINDICT\r\n"BleedChoice" "BleedValueSet"\r\n"BleedTopValue" "9"\r\n"MarkWeight" "MarkWeight050"\r\n"UserSettings" "true"\r\n#ENDDICT\r\n\r\n"Other"\r\n#BEGINDICT\r\n"Key" "Value"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n' \
  > "$work/full/Project/Project.prefs"
printf 'press quality job options\n' > "$work/full/PrinterFiles/Press Quality.joboptions"
(cd "$work/full" && zip -q -X -D -P "$password" "$work/zip-full.pkg" Project/Project.prefs "PrinterFiles/Press Quality.joboptions")
printf '\xff\xfe' > "$work/utf16/Project/Project.prefs"
printf '#BEGINPREFS\r\n\r\n"PluginSettings"\r\n#BEGINDICT\r\n"PrintSpreads" "true"\r\n"ParcelonLabel" "Zürich"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n' \
  | iconv -f UTF-8 -t UTF-16LE >> "$work/utf16/Project/Project.prefs"
printf 'smallest\n' > "$work/utf16/PrinterFiles/Smallest.joboptions"
(cd "$work/utf16" && zip -q -X -D -P "$password" "$work/zip-utf16.pkg" Project/Project.prefs PrinterFiles/Smallest.joboptions)
python3 - "$work/traversal.pkg" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("PrinterFiles/../../escaped.joboptions", "outside\n")
    z.writestr("/PrinterFiles/absolute.joboptions", "absolute\n")
    z.writestr("C:/PrinterFiles/drive.joboptions", "drive\n")
    z.writestr("PrinterFiles/", "")
    z.writestr("PrinterFiles/Inside.joboptions", "inside\n")
PY
cp "$work/zip-full.pkg" "$work/zip-utf16.pkg" "$work/traversal.pkg" .
