#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for Ashvel: installs what is missing, builds,
# lays out the program folder, then starts the program ("run") or runs every
# test ("test").
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
# The dev preset for running, the ci preset (warnings are errors) for the tests.
preset=dev
[ "$mode" = test ] && preset=ci

packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
          libgl-dev libfontconfig-dev libzip-dev libssl-dev libsqlite3-dev libbenchmark-dev fonts-farsiweb fonts-noto-core
          qt6-translations-l10n locales)
# The tests read printed PDFs back, open exported documents in a real word processor and
# unpack archives made by a real zip tool; the benchmarks compare downloads with curl
# and the backup with the sqlite3 shell's .backup.
[ "$mode" = test ] && packages+=(poppler-utils libreoffice-writer-nogui zip curl sqlite3)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"

case "$mode" in
  run)
    exec build/program/ashvel
    ;;
  test)
    # The suite runs on three desktops: plain C, a comma-decimal one and a Persian one.
    locales=(C.UTF-8 de_DE.UTF-8 fa_IR.UTF-8)
    for l in "${locales[@]:1}"; do
      # "de_DE.UTF-8" is listed as "de_DE.utf8"; generated once, kept in the locale archive.
      if ! locale -a | grep -qix "${l%.UTF-8}.utf8"; then
        $sudo localedef -i "${l%.UTF-8}" -f UTF-8 "$l"
      fi
    done
    cd build
    failed=()
    for l in "${locales[@]}"; do
      echo "== tests under $l"
      env -u LANGUAGE LANG="$l" LC_ALL="$l" QT_QPA_PLATFORM=offscreen \
        ctest --output-on-failure -j"$(nproc)" || failed+=("$l")
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "tests failed under: ${failed[*]}" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
