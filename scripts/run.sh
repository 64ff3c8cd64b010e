#!/usr/bin/env bash
# Installs what is missing, builds the Linux program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset linux
cmake --build --preset linux -j "$(nproc)"
exec build/linux/quorvelle "$@"
