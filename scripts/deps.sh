#!/usr/bin/env bash
# Installs the Debian packages a command needs, when any is missing.
#   scripts/deps.sh run    building the library and the example host, and running it
#   scripts/deps.sh test   the same, plus the test and CI tools and a decimal-comma locale
set -euo pipefail
what=${1:-test}
run_pkgs=(cmake make g++ zlib1g-dev libxml2-dev libboost-dev)
test_pkgs=(libgtest-dev pkg-config clang libclang-rt-14-dev locales)
# The locale the tests of fixed-format texts run under.
locale_name=de_DE.UTF-8
case $what in
    run) pkgs=("${run_pkgs[@]}") ;;
    test) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qix "${locale_name/UTF-8/utf8}"; then
    echo "generating the locale $locale_name"
    if grep -q "^# *$locale_name UTF-8" /etc/locale.gen; then
        "${as_root[@]}" sed -i "s/^# *\($locale_name UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$locale_name UTF-8" /etc/locale.gen; then
        echo "$locale_name UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${as_root[@]}" locale-gen >/dev/null
fi
