#!/usr/bin/env bash
# The system's whole road: builds the system (native preset), then, under an X server of its
# own, starts the stand-in printer processor, installs a sample Parcelon, starts the stand-in
# host with the plug-in and a sample document, chooses "Export to Parcelon...", accepts the
# dialog and shows where the PDF is (its pages and boxes), what the printer processor received
# and where the dialog's screenshot is (scripts/road.sh). Everything of the run stays in
# build/native/road; fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/road.sh build/native build/native/road
