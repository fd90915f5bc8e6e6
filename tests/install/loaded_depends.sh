#!/usr/bin/env bash
# The libraries the game loads itself (the video decoder's, named in the
# binary as sonames) are not among its NEEDED entries, so dpkg-shlibdeps
# cannot see them: the Debian package must still depend on the package that
# holds each of them.
# Usage: loaded_depends.sh <build dir>
set -uo pipefail
build="$1"
bin="$build/grabbleton"
depends="$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
needed="$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
fail=0
sonames="$(grep -aoE 'lib(theoradec|ogg)\.so\.[0-9]+' "$bin" | sort -u)"
[ "$(echo "$sonames" | grep -c .)" -eq 2 ] || { echo "the binary names no decoder libraries: $sonames"; exit 1; }
for so in $sonames; do
  if grep -qx "$so" <<< "$needed"; then
    echo "$so is linked, not loaded when a video opens"; fail=1; continue
  fi
  path="$(ldconfig -p | awk -v so="$so" '$1 == so && /x86-64/ { print $NF; exit }')"
  [ -n "$path" ] || { echo "$so is not installed"; fail=1; continue; }
  pkg="$(dpkg-query -S "$(readlink -f "$path")" | sed 's/:.*//')"
  if [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]]; then
    echo "ok: $so is loaded when a video opens; the package depends on $pkg"
  else
    echo "the package's dependencies ($depends) lack $pkg, which holds $so"; fail=1
  fi
done
exit $fail
