#!/usr/bin/env bash
# Installs what is missing and runs every check, in this order:
#  1. the layout of the C++ lines changed since .ci/format-base (check-format.sh);
#  2. the full build, warnings as errors (-Wshadow included), and every test;
#  3. the GUI-free code again in a debug build under AddressSanitizer and
#     UndefinedBehaviorSanitizer (build-asan/, tests labelled core or threads);
#  4. the tests where threads meet (sessions, locks, breaks, the query thread;
#     label threads) under ThreadSanitizer (build-tsan/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

"$root/scripts/check-format.sh"

"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_WERROR=ON
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DORVIX_SANITIZE=ON -DORVIX_GUI=OFF -DORVIX_BENCH=OFF
# LeakSanitizer does not scan thread-local storage here (use_tls=0): with
# liborvixdb.so loaded at run time next to GLib's thread-local data, its scan of
# dynamic TLS can fault at exit ("Tracer caught signal 11") depending only on
# how the test program is laid out. Not scanning it can only add reports, never
# hide a leak; tests/lsan.supp names the ones that are not ours (and the
# report of the suppressions used stays out of the outputs tests compare).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="use_tls=0:print_suppressions=0:suppressions=$root/tests/lsan.supp" \
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L 'core|threads'

cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DORVIX_TSAN=ON -DORVIX_GUI=OFF -DORVIX_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" --target threads_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L threads
