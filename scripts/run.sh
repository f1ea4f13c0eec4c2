#!/usr/bin/env bash
# Sets up this machine, builds Vantorel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/vantorel "$@"
