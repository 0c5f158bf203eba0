#!/usr/bin/env bash
# Installs what Pomari needs, builds it and runs every test: once in the
# ordinary build and once built with AddressSanitizer and
# UndefinedBehaviorSanitizer. At the end it lists each run's slowest tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
jobs=$(nproc)

# The ten slowest tests of the run in a build folder, from ctest's JUnit file.
slowest_tests() { # BUILD_DIR
  [ -f "$1/Testing/junit.xml" ] || return 0
  python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
build = sys.argv[1]
cases = ET.parse(build + '/Testing/junit.xml').getroot().iter('testcase')
timed = sorted(((float(case.get('time', 0)), case.get('name')) for case in cases), reverse=True)
print(f'The slowest tests in {build}:')
for seconds, name in timed[:10]:
    print(f'{seconds:8.2f} s  {name}')
PY
}
rm -f build/Testing/junit.xml build-sanitize/Testing/junit.xml
trap 'slowest_tests build; slowest_tests build-sanitize' EXIT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPOMARI_BUILD_TESTS=ON -DPOMARI_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --output-junit "$PWD/build/Testing/junit.xml"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOMARI_SANITIZE=ON \
  -DPOMARI_BUILD_TESTS=ON -DPOMARI_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" \
  --output-junit "$PWD/build-sanitize/Testing/junit.xml"
