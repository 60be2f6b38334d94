#!/usr/bin/env bash
# Set-up, build and every test. CORVANE_SANITIZE=address|thread runs the sanitizer build too.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build build
ctest --preset default -j2
(cd web && npm test)
./scripts/test-browser.sh
if [ -n "${CORVANE_SANITIZE:-}" ]; then
  preset=$([ "$CORVANE_SANITIZE" = thread ] && echo tsan || echo asan)
  cmake --preset "$preset"
  cmake --build "build-$preset"
  ctest --preset "$preset" -j2
fi
