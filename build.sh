#!/usr/bin/env bash
# Vexa PDF PRO: set up, build, and either start the program or run the tests.
#   ./build.sh run    install the packages the program needs (.ci/packages.txt), build the
#                     program and its uninstaller (release, into build/) and start the program
#   ./build.sh build  the same without starting it
#   ./build.sh test   install those and the packages the tests add (.ci/test-packages.txt),
#                     build everything (with sanitizers, into build-test/) and run every test
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-run}"

# Installs the packages the lists given name (files in .ci/) that are not installed yet.
install_packages() {
  local sudo="" list lists=()
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for list in "$@"; do lists+=("$here/.ci/$list"); done
  mapfile -t pkgs < <(cat "${lists[@]}" | grep -v '^\s*#' | grep -v '^\s*$')
  local missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

configure_and_build() {
  local dir="$1"; shift
  cmake -S "$here" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j"$(nproc)"
}

# Only what running needs: no tests, benchmarks or fuzz targets.
build_program() {
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF
  cmake --build "$here/build" -j"$(nproc)" --target vexapdfpro vexapdfpro-uninstall
}

case "$mode" in
  run)
    install_packages packages.txt
    build_program
    exec "$here/build/src/app/vexapdfpro"
    ;;
  build)
    install_packages packages.txt
    build_program
    ;;
  test)
    install_packages packages.txt test-packages.txt
    configure_and_build "$here/build-test" -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON
    export QT_QPA_PLATFORM=offscreen
    export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
    # Leaks are checked; the suppressions name only third-party libraries.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
    export LSAN_OPTIONS="suppressions=$here/.ci/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    cd "$here/build-test"
    ctest --output-on-failure -j"$(nproc)" --timeout 300
    ;;
  *)
    echo "usage: $0 [run|test|build]" >&2
    exit 2
    ;;
esac
