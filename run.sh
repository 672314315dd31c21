#!/usr/bin/env bash
# Installs what is missing, builds, and starts orvdesk from the program folder build/bin/.
set -euo pipefail
ORV_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ORV_ROOT/scripts/deps.sh"
orv_install_deps
orv_build "$ORV_ROOT/build" -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF
exec "$ORV_ROOT/build/bin/orvdesk" "$@"
