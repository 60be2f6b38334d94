#!/usr/bin/env bash
# Builds the classroom pages from web/ into static/pages/ (one self-contained
# HTML file each). Needs node and npm; installs the locked packages first.
set -euo pipefail
cd "$(dirname "$0")/../web"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
node build.mjs
