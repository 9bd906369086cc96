#!/usr/bin/env bash
# Vexa PDF PRO: set up, build, and either start the program or run the tests.
#   ./build.sh run    install packages, build (release) and start the program
#   ./build.sh test   install packages, build (with sanitizers) and run every test
#   ./build.sh build  install packages and build only
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-run}"

install_packages() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  mapfile -t pkgs < <(grep -v '^\s*#' "$here/.ci/packages.txt" | grep -v '^\s*$')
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

case "$mode" in
  run)
    install_packages
    configure_and_build "$here/build" -DCMAKE_BUILD_TYPE=Release
    exec "$here/build/src/app/vexapdfpro"
    ;;
  build)
    install_packages
    configure_and_build "$here/build" -DCMAKE_BUILD_TYPE=Release
    ;;
  test)
    install_packages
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
