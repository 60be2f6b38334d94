#!/usr/bin/env bash
# Set-up, build, then the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build build
exec ./build/corvane
