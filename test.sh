#!/usr/bin/env bash
# Installs what is missing, builds, starts the services the tests need (an X server with a
# window manager, a private PulseAudio server with a null sink), runs every test, and stops
# what it started; then the bounded fuzz run over the readers of outside data.
set -euo pipefail
ORV_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ORV_ROOT/scripts/deps.sh"
orv_install_deps test
orv_build "$ORV_ROOT/build" -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=ON

source "$ORV_ROOT/scripts/services.sh"
trap orv_stop_services EXIT
orv_start_services

(cd "$ORV_ROOT/build" && ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@")

source "$ORV_ROOT/scripts/fuzz.sh"
orv_fuzz_run --iterations 4000
