#!/usr/bin/env bash
# Installs what building and running the Linux program needs, builds the
# program alone (no tests, benchmarks or fuzzers) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset linux -DQUORVELLE_TESTS=OFF -DQUORVELLE_BENCH=OFF
cmake --build --preset linux -j "$(nproc)" --target quorvelle
exec build/linux/quorvelle "$@"
