#!/usr/bin/env bash
# The workbench's own pages in headless Chromium (Debian's chromium, driven by
# playwright-core; scripts/setup.sh installs the browser).
set -euo pipefail
cd "$(dirname "$0")/../tests/browser"
npm ci --no-audit --no-fund
npm test
