#!/usr/bin/env bash
# scripts/configure on a small project of its own. A new build directory is configured; a run that asks for nothing,
# or only for what the cache holds, configures nothing (the build stays incremental); an option whose value differs
# from the cached one, a new one, or one that cannot be compared configures again, and the cache then holds it.
# Then scripts/build beside it, on a probe with a program and tests: --program-only builds the program alone, --quiet
# prints nothing when all goes well and the failing step's output when not.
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The probe gets its own copy of the scripts (they build the project they sit in), its packages taken as installed.
probe=$work/probe
mkdir -p "$probe/scripts"
scripts=$(dirname "$configure")
cp "$scripts/build" "$scripts/configure" "$scripts/quietly" "$probe/scripts/"
printf '#!/usr/bin/env bash\n' >"$probe/scripts/ensure-packages"
chmod +x "$probe/scripts/ensure-packages"
cat >"$probe/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
option(PROBE_BROKEN "the program does not build" OFF)
set(program ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/program-built)
if(PROBE_BROKEN)
    set(program ${CMAKE_COMMAND} -E false)
endif()
add_custom_target(varnolet ALL COMMAND ${program})
add_custom_target(tests ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/tests-built)
PROJECT
built=$work/probe-build
output=$("$probe/scripts/build" "$built" --program-only --quiet 2>&1) || fail "the program's quiet build failed: $output"
[ -z "$output" ] || fail "the program's quiet build printed: $output"
[ -f "$built/program-built" ] || fail "--program-only did not build the program"
[ ! -e "$built/tests-built" ] || fail "--program-only built the tests too"
"$probe/scripts/build" "$built" >"$work/log" 2>&1 || { cat "$work/log"; fail "the whole build failed"; }
[ -f "$built/tests-built" ] || fail "the whole build did not build the tests"
if output=$("$probe/scripts/build" "$built" --program-only --quiet -DPROBE_BROKEN=ON 2>&1); then
    fail "a broken program built"
fi
case $output in
*FAILED*"Failed (exit status"*"$built/build.log"*) ;;
*) fail "a failed quiet build did not show its output and its log: $output" ;;
esac
echo "build steps as expected"
