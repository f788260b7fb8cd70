#!/usr/bin/env bash
# What a new user meets: a fresh Debian 12 system with only the package installed. Makes a minimal
# bookworm tree with debootstrap (from the Debian mirror apt is configured with; this downloads, so
# CI does not run it), installs the .deb without its recommended packages and shows `orvinel --help`,
# then installs those and shows `man orvinel` and compiles the generated unit of the sample database
# with Free Pascal, which must get past the class library's DB unit (the engine's own units BDE and
# DBTables exist only where the engine is installed: an empty BDE unit stands in for the first).
# Needs root. The bootstrapped tree is kept for the next run, which works in a fresh copy of it.
#   sudo bash scripts/chroot-check.sh [package.deb] [tree]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls build/package/orvinel_*.deb)}")
base=$(realpath -m "${2:-build/chroot-bookworm}")
tree=$base-run
for tool in debootstrap chroot dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install debootstrap)"; exit 77; }
done

# The mirror of the first of apt's sources that serves bookworm (one-line or deb822 form).
mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -r $file ]] && awk '$1 == "deb" && / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -r $file ]] && awk '/^URIs:/ { uri = $2 } /^Suites:.*bookworm( |$)/ { if (uri != "") { print uri; exit } }' "$file"
  done
  echo http://deb.debian.org/debian
}
if [[ ! -e $base/etc/debian_version ]]; then
  debootstrap --variant=minbase bookworm "$base" "$(mirror | head -n 1)" >"$base.log" 2>&1 ||
    { tail -n 20 "$base.log"; exit 1; }
fi
rm -rf "$tree" "$tree.apt.log"
cp -a "$base" "$tree"

mount -t proc proc "$tree/proc"
trap 'umount "$tree/proc"' EXIT
in_tree() {
  chroot "$tree" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb \
    DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_tree() { in_tree apt-get -y -qq "$@" >>"$tree.apt.log" 2>&1 || { tail -n 20 "$tree.apt.log"; exit 1; }; }
show() { echo; echo "\$ $*"; in_tree bash -c "$*"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$deb" "$tree/tmp/orvinel.deb"
echo "== $(basename "$deb") alone, in a fresh Debian $(cat "$tree/etc/debian_version")"
apt_in_tree update
apt_in_tree install --no-install-recommends /tmp/orvinel.deb
show orvinel --version
show orvinel --help
help=$(in_tree orvinel --help)
show "cd /tmp && orvinel DBPATH=/usr/share/doc/orvinel/examples/ DOCFILE=doc.txt; echo exit status \$?"
show "command -v man || echo 'man is not installed: the package recommends man-db'"

recommends=$(dpkg-deb --field "$deb" Recommends | tr -d ' ' | tr ',' ' ')
echo
echo "== with the recommended packages: $recommends"
# shellcheck disable=SC2086  # one word per package
apt_in_tree install $recommends
show "MANWIDTH=80 man orvinel | cat"
manual=$(in_tree env MANWIDTH=80 man orvinel)

# Each parameter and status of the usage appears in the manual page, and the reverse.
names() { grep -oE '(^|[^A-Za-z0-9_$])[A-Z]+=' | grep -oE '[A-Z]+' | sort -u | grep -vx NAME; }
[[ $(names <<<"$help") == "$(names <<<"$manual")" ]] ||
  fail "--help and man orvinel name different parameters: $(diff <(names <<<"$help") <(names <<<"$manual") | tr '\n' ' ')"
for status in 0 1 2 3; do
  grep -qE "^  $status  " <<<"$help" || fail "--help describes no exit status $status"
  grep -qE "^ {7}$status\b" <<<"$manual" || fail "man orvinel describes no exit status $status"
done

show "mkdir -p /tmp/unit && cd /tmp/unit && orvinel DBPATH=/usr/share/doc/orvinel/examples/ PROCFILE=Shop.pas PROCNAME=Shop; echo exit status \$?"
# The unit uses sysUtils, BDE, DB, DBTables in that order, and the compiler stops at the first unit it
# cannot find: an empty BDE unit lets it go on to DB, which must be found, and on to DBTables.
show "cd /tmp/unit && fpc -Mdelphi Shop.pas 2>&1 | grep -E 'Fatal|Error' || true"
in_tree bash -c 'mkdir -p /tmp/bde && printf "unit BDE;\ninterface\nimplementation\nend.\n" >/tmp/bde/bde.pas'
show "cd /tmp/unit && fpc -Mdelphi -Fu/tmp/bde Shop.pas 2>&1 | grep -E 'Fatal|Error' || true"
compiler=$(in_tree bash -c 'cd /tmp/unit && fpc -Mdelphi -Fu/tmp/bde Shop.pas 2>&1' || true)
grep -q "Can't find unit DBTables used by Shop" <<<"$compiler" ||
  fail "the generated unit does not get past the DB unit to the engine's DBTables"

echo
if ((failures)); then echo "$failures failure(s)"; exit 1; fi
echo "chroot check: --help and the manual page name the same parameters and every exit status; the unit gets past DB"
