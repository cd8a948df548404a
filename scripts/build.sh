#!/usr/bin/env bash
# Installs what is needed and builds the system (native preset).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_INSTALL:-0}" = 1 ] || bash scripts/install-deps.sh
cmake --preset native
cmake --build --preset native
