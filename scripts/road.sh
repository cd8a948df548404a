#!/usr/bin/env bash
# The whole road on a build: under an X server of its own, the stand-in printer processor starts,
# a sample Parcelon is installed (package and registry entry), and the stand-in host loads the
# plug-in, opens a sample document, chooses "Export to Parcelon..." and accepts the dialog; the
# plug-in exports the PDF through the host and hands it to the printer processor. Shows where the
# PDF is (its page count and boxes as qpdf reads them), what the printer processor received and
# where the dialog's screenshot is. Fails when any step fails.
#
# usage: scripts/road.sh <build folder> <output folder>
# The output folder is made, or must be empty, or hold only what an earlier road left there
# (which is then removed): the road never empties a folder of anything else.
set -euo pipefail
refuse() { echo "road: $*" >&2; exit 2; }
fail() { echo "road: $*" >&2; exit 1; }
[ $# -eq 2 ] || refuse "usage: $0 <build folder> <output folder>"
repo=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$1" ] || refuse "the build folder $1 does not exist"
build=$(cd "$1" && pwd)
out=$2
# What the road makes in its output folder, and the mark that says the road made the folder.
made=(.road root objects tmp processor parcelons screenshots Brochure.txt host.txt pdf.json)
if [ -L "$out" ]; then
  refuse "the output folder $out is a symbolic link"
elif [ -e "$out" ]; then
  [ -d "$out" ] || refuse "the output folder $out is not a folder"
  for entry in "$out"/* "$out"/.[!.]* "$out"/..?*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    leaf=${entry##*/}
    known=0
    for name in "${made[@]}"; do [ "$leaf" = "$name" ] && known=1; done
    [ "$known" -eq 1 ] && [ -e "$out/.road" ] ||
      refuse "the output folder $out holds $leaf, which the road did not make; name an empty or new folder"
  done
  for name in "${made[@]}"; do rm -rf "${out:?}/$name"; done
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
touch "$out/.road"

# A stand-in root and named objects of this run only: nothing of another run reaches it.
export W32_ROOT="$out/root" W32_OBJECTS="$out/objects" TMPDIR="$out/tmp"
mkdir -p "$W32_ROOT/c/Windows" "$W32_OBJECTS" "$TMPDIR" "$out/processor"
# The programs see the host's root as drive Z:, as under Wine.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
# A path on the stand-in's drive C as the host names it.
host_path() {
  local p=${1//\\//}
  case "$p" in [Cc]:*) printf '%s/c%s' "$W32_ROOT" "${p:2}" ;; [Zz]:*) printf '%s' "${p:2}" ;; *) printf '%s' "$p" ;; esac
}

"$build/compat/printer-processor/RorerirIrazedizaZed.exe" "$(windows_path "$out/processor")" &
printer_processor=$!
finish() {
  touch "$out/processor/stop"
  wait "$printer_processor" 2>/dev/null || true
  rm -rf "$W32_OBJECTS"
}
trap finish EXIT

for _ in $(seq 1 500); do [ -s "$out/processor/ready.txt" ] && break; sleep 0.02; done
[ -s "$out/processor/ready.txt" ] || fail "the stand-in printer processor did not start"
read -r pid session channel global_channel < "$out/processor/ready.txt"
echo "printer processor $pid listening (session $session, channels $channel and $global_channel)"

"$build/plugin/module/make-sample-parcelon" "$out/parcelons" "Sample Press" || fail "the sample Parcelon was not installed"

document="$out/Brochure.txt"
printf '%%StandInDocument 1\nname=Brochure.indd\npages=4\nsize=595x842\n' > "$document"
echo "document: $document (Brochure.indd, 4 pages of 595 x 842 pt)"

echo "host: Export to Parcelon... with the plug-in $build/plugin/module/Dovrane_CS6.pln"
status=0
"$repo/cmake/xvfb-test.sh" "$build/compat/host/standin-host" --gui \
  --plugin "$build/plugin/module/Dovrane_CS6.pln" --doc "$document" \
  --invoke "Export to Parcelon..." --auto accept --screenshots "$out/screenshots" > "$out/host.txt" 2>&1 || status=$?
sed 's/^/  /' "$out/host.txt"
[ "$status" -eq 0 ] || fail "the host reported a failure ($status)"
grep -q '^invoked: Export to Parcelon\.\.\.$' "$out/host.txt" || fail "the menu item did not run"
grep -q '^modal state: balanced' "$out/host.txt" || fail "the host's modal state did not balance"
! grep -q '^box: ' "$out/host.txt" || fail "the plug-in showed an error box"

pdf_line=$(grep '^pdf: ' "$out/host.txt" | tail -n 1) || fail "no PDF was exported"
pdf=$(host_path "$(sed -E 's/^pdf: (.*) \([0-9]+ page\(s\)\)$/\1/' <<<"$pdf_line")")
[ -s "$pdf" ] || fail "the PDF $pdf is missing"
pages=$(qpdf --show-npages "$pdf") || fail "qpdf cannot read $pdf"
echo "PDF: $pdf"
echo "  pages (qpdf): $pages"
[ "$pages" -eq 4 ] || fail "the PDF has $pages pages, not 4"
# Each page is the document's page with the Parcelon's bleed of 9 pt on every side.
qpdf --json=2 --json-key=qpdf "$pdf" > "$out/pdf.json"
python3 - "$out/pdf.json" <<'PY' || fail "the PDF's boxes are not the page with its bleeds"
import json, sys
objects = json.load(open(sys.argv[1]))["qpdf"][1]
boxes = []
for key, obj in objects.items():
    value = obj.get("value", {})
    if isinstance(value, dict) and value.get("/Type") == "/Page":
        boxes.append({k: value[k] for k in ("/MediaBox", "/TrimBox", "/BleedBox", "/CropBox") if k in value})
for i, b in enumerate(boxes, 1):
    print("  page %d: %s" % (i, ", ".join("%s %s" % (k[1:], v) for k, v in sorted(b.items()))))
media = boxes[0]["/MediaBox"]
sys.exit(0 if abs((media[2] - media[0]) - (595 + 18)) < 0.01 and abs((media[3] - media[1]) - (842 + 18)) < 0.01 else 1)
PY

for _ in $(seq 1 200); do compgen -G "$out/processor/job-*.txt" >/dev/null && break; sleep 0.05; done
compgen -G "$out/processor/job-*.txt" >/dev/null || fail "no print job arrived at the printer processor"
for job in "$out"/processor/job-*.txt; do
  echo "the printer processor received ($job):"
  tr -d '\r' < "$job" | sed 's/^/  /'
done
grep -q "Brochure.pdf" "$out"/processor/job-*.txt || fail "the print job does not name the PDF"

shot=$(grep '^screenshot: ' "$out/host.txt" | head -n 1 | cut -d' ' -f2-)
[ -s "$shot" ] || fail "no screenshot of the dialog"
echo "screenshot of the dialog: $shot"
