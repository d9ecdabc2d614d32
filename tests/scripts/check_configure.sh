#!/usr/bin/env bash
# scripts/configure on a small project of its own. A new build directory is configured; a run that asks for nothing,
# or only for what the cache holds, configures nothing (the build stays incremental); an option whose value differs
# from the cached one, a new one, or one that cannot be compared configures again, and the cache then holds it.
# Usage: check_configure.sh CONFIGURE_SCRIPT WORK_DIR
set -euo pipefail
configure=$1
work=$2
rm -rf "$work"
mkdir -p "$work/source"
cat >"$work/source/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
option(PROBE_CHECKED "an option of the project's own" OFF)
file(APPEND "${CMAKE_BINARY_DIR}/configured" "x")
PROJECT
build=$work/build

cachedValue() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

# step CONFIGURES CHECKED [options...]: runs the script with the options, then expects the number of configures so
# far and the cached value of PROBE_CHECKED.
step() {
    local configures=$1 checked=$2
    shift 2
    "$configure" "$work/source" "$build" "$@" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
    local got gotChecked
    got=$(wc -c <"$build/configured")
    gotChecked=$(cachedValue PROBE_CHECKED)
    if [ "$got" != "$configures" ] || [ "$gotChecked" != "$checked" ]; then
        echo "FAIL after configure $*: $got configures, PROBE_CHECKED=$gotChecked;" \
            "expected $configures configures, PROBE_CHECKED=$checked" >&2
        exit 1
    fi
}

step 1 OFF                                   # a new directory
[ "$(cachedValue CMAKE_BUILD_TYPE)" = RelWithDebInfo ] || { echo "FAIL: no default build type" >&2; exit 1; }
step 1 OFF                                   # nothing asked
step 2 ON -DPROBE_CHECKED=ON                 # a reused directory asked for another value
step 2 ON -DPROBE_CHECKED=ON                 # the same again
step 2 ON                                    # nothing asked: the value given once stays
step 2 ON -DCMAKE_BUILD_TYPE=RelWithDebInfo  # what the cache holds
step 3 OFF -DPROBE_CHECKED:BOOL=OFF          # with a type
step 4 OFF -DPROBE_FLAGS=-x=1                # a new option, its value holding "="
step 4 OFF -DPROBE_FLAGS=-x=1
step 5 OFF -UPROBE_FLAGS                     # cannot be compared
echo "configure steps as expected"
