#!/bin/sh
# Installs the Debian packages that building kora and running its tests need, only those
# that are missing: as root directly, otherwise through sudo. Without either it names the
# missing packages and stops with status 1; with nothing missing it installs nothing.
packages="cmake g++ make pkg-config git libeigen3-dev libboost-math-dev libnlopt-dev
libnlopt-cxx-dev libgtest-dev libgmock-dev librsvg2-bin"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing="$missing $p"
  fi
done
missing=${missing# }
if [ -z "$missing" ]; then
  echo "All packages kora needs are installed."
  exit 0
fi
echo "Missing packages: $missing"

if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  as_root="sudo"
else
  echo "They cannot be installed: this needs root or sudo. Ask an administrator to run:" >&2
  echo "  apt-get install $missing" >&2
  exit 1
fi
# shellcheck disable=SC2086  # the list is split into package names on purpose
if $as_root env DEBIAN_FRONTEND=noninteractive apt-get update &&
   $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing; then
  exit 0
fi
echo "The packages could not be installed. Ask an administrator to run:" >&2
echo "  apt-get install $missing" >&2
exit 1
