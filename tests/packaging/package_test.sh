#!/usr/bin/env bash
# package_test.sh BUILD SOURCE: builds the Debian package from the release build BUILD, unpacks
# it into a temporary root and runs that program (--version, init, render); checks its control
# data, files and maintainer scripts; runs lintian on it and systemd-analyze on its unit where
# they are installed. Exits 77 (skipped) when the packaging tools are missing.
set -euo pipefail
build=$1
source=$2

for tool in cpack dpkg-deb dpkg-shlibdeps help2man; do
  if ! command -v "$tool" >/dev/null; then
    echo "package test: $tool is not installed (scripts/install-deps installs it); skipped"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cmake --build "$build" --target manpage >/dev/null
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/orvo-graph_*.deb)
[ -f "$deb" ] || fail "no package made"

# The version is the program's own.
version=$("$build/orvo-graph" --version | awk '{print $2}')
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
[ "$(dpkg-deb -f "$deb" Package)" = orvo-graph ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "dpkg-shlibdeps gave no libc6 in Depends: $depends" ;; esac
case "$depends" in *adduser*) ;; *) fail "Depends lacks adduser for the system user" ;; esac
recommends=$(dpkg-deb -f "$deb" Recommends)
for lib in librsvg2-2 libodbc2 libsodium23 libmdb3; do
  case "$recommends" in *"$lib"*) ;; *) fail "Recommends lacks $lib: $recommends" ;; esac
done

# Its files, and its maintainer scripts (executable, valid shell, making the user).
dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/orvo-graph ./usr/share/man/man1/orvo-graph.1.gz \
            ./usr/share/doc/orvo-graph/copyright ./usr/share/doc/orvo-graph/changelog.gz \
            ./usr/share/doc/orvo-graph/README.md ./usr/share/doc/orvo-graph/operations.md \
            ./usr/share/doc/orvo-graph/examples/override.conf \
            ./lib/systemd/system/orvo-graph@.service; do
  grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "$script is missing or not executable"
  sh -n "$work/control/$script" || fail "$script is not valid shell"
done
grep -q "adduser --system" "$work/control/postinst" || fail "postinst makes no system user"

# The unpacked program works from its own place.
root="$work/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/orvo-graph"
[ "$("$program" --version)" = "orvo-graph $version" ] || fail "unpacked --version"
"$program" init "$work/charts" --demo >/dev/null || fail "unpacked init"
"$program" render "$work/charts" 2 --time1 2026-01-01 --time2 2026-12-31 >"$work/page" ||
  fail "unpacked render exited $?"
grep -q "v:rect\|<svg" "$work/page" || fail "render drew no chart: $(head -c 300 "$work/page")"
gzip -t "$root/usr/share/man/man1/orvo-graph.1.gz" || fail "the man page is no gzip file"
zcat "$root/usr/share/man/man1/orvo-graph.1.gz" | grep -q '^\.SS "orvo-graph serve"' ||
  fail "the man page lacks the serve command"

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
  if grep -q '^E:' "$work/lintian"; then cat "$work/lintian"; fail "lintian found errors"; fi
  echo "package test: lintian: no errors ($(grep -c '^W:' "$work/lintian" || true) warnings)"
else
  echo "package test: lintian is not installed; its check is skipped"
fi

if command -v systemd-analyze >/dev/null && [ -d /lib/systemd/system ]; then
  # An offline root: this system's units (the targets the unit is ordered after) and the
  # package's files.
  mkdir -p "$work/sysroot/lib/systemd" "$work/sysroot/bin"
  cp -a /lib/systemd/system "$work/sysroot/lib/systemd/"
  cp -a "$root/." "$work/sysroot/"
  cp /bin/kill "$work/sysroot/bin/"
  systemd-analyze verify --man=no --root="$work/sysroot" orvo-graph@charts.service ||
    fail "systemd-analyze verify found problems"
  # What the exposure report still counts against the unit is what docs/operations.md explains.
  explained='SystemCallFilter=~@resources|RootDirectory=/RootImage=|RestrictAddressFamilies=~AF_UNIX|RestrictAddressFamilies=~AF_\(INET\|INET6\)|PrivateNetwork=|DeviceAllow=|IPAddressDeny=|UMask='
  systemd-analyze security --offline=yes --root="$work/sysroot" orvo-graph@charts.service \
    >"$work/security" 2>&1 || true
  grep -q 'Overall exposure level' "$work/security" || { cat "$work/security"; fail "no security report"; }
  if grep '✗' "$work/security" | grep -Ev "^✗ ($explained) " >"$work/unexplained"; then
    cat "$work/unexplained"; fail "systemd-analyze security counts what the docs do not explain"
  fi
  grep 'Overall exposure level' "$work/security"
else
  echo "package test: systemd-analyze is not installed; the unit's checks are skipped"
fi
echo "package test: $deb passed"
