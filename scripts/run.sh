#!/usr/bin/env bash
# The system's road as far as it goes: builds the system (native preset), starts the stand-in
# printer processor on a temporary folder, hands it a print job for a small PDF file the way the
# plug-in does after an export, and shows what the printer processor received. Fails when no job
# arrives.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

bin=build/native/compat/printer-processor
pdf=$(realpath compat/printer-processor/data/sample.pdf)
out=$(mktemp -d)
# Shared-memory objects of this run only, so that no other run's printer processor takes the job.
export W32_OBJECTS
W32_OBJECTS=$(mktemp -d)
# The programs see the host's root as drive Z:, as under Wine.
windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

"$bin/RorerirIrazedizaZed.exe" "$(windows_path "$out")" &
printer_processor=$!
finish() {
  touch "$out/stop"
  wait "$printer_processor" 2>/dev/null || true
  rm -rf "$out" "$W32_OBJECTS"
}
trap finish EXIT

for _ in $(seq 1 500); do [ -s "$out/ready.txt" ] && break; sleep 0.02; done
if [ ! -s "$out/ready.txt" ]; then
  echo "the stand-in printer processor did not start" >&2
  exit 1
fi
read -r pid session channel global_channel < "$out/ready.txt"
echo "printer processor $pid listening (session $session, channels $channel and $global_channel)"

echo "handing over a print job for $pdf"
"$bin/send-print-job" "$(windows_path "$pdf")" "Parcelon" || true

for _ in $(seq 1 100); do compgen -G "$out/job-*.txt" >/dev/null && break; sleep 0.05; done
if ! compgen -G "$out/job-*.txt" >/dev/null; then
  echo "no print job arrived at the printer processor" >&2
  exit 1
fi
for job in "$out"/job-*.txt; do
  echo "the printer processor received ($(basename "$job")):"
  tr -d '\r' < "$job"
done
