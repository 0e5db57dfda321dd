#!/usr/bin/env bash
# Installs the package that scripts/package.sh built, checks the installed program (files, file types,
# veldor-cli, start-up, the self-test) and removes it again, leaving nothing behind. Runs as root or
# with sudo, on a machine where the package is not installed yet.
#   bash scripts/package-check.sh [PACKAGE.deb]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
deb=$(realpath "${1:-$(ls build-package/veldor_*.deb | tail -n 1)}")
sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
# xdg-mime tells file types with the shared-mime-info database through mimetype(1).
bash scripts/install-deps.sh xdg-utils libfile-mimeinfo-perl desktop-file-utils xvfb xauth dcmtk

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

dpkg-query -W veldor >/dev/null 2>&1 && fail "veldor is installed already; remove it first"
# apt resolves the dependencies that dpkg -i would only report.
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
listed=$(dpkg -L veldor)
for f in /usr/bin/veldor /usr/bin/veldor-cli /usr/share/applications/veldor.desktop \
         /usr/share/mime/packages/veldor.xml /usr/share/metainfo/org.veldor.veldor.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/veldor.svg /usr/share/icons/hicolor/16x16/apps/veldor.png \
         /usr/share/icons/hicolor/256x256/apps/veldor.png /usr/share/doc/veldor/copyright \
         /usr/share/doc/veldor/changelog.Debian.gz /usr/share/veldor/demo; do
  grep -qxF "$f" <<<"$listed" || fail "$f is not in the package"
  [ -e "$f" ] || fail "$f is not installed"
done
ok "installed files"

# A glob, not ls | head: with pipefail the pipe's early close would end the script.
demos=(/usr/share/veldor/demo/*.dcm)
demo=${demos[0]}
(cd "$scratch" && veldor-cli info "$demo" | grep -q '"modality"') || fail "veldor-cli info $demo"
ok "veldor-cli info from the PATH"

# A study disc: images below a DICOMDIR written by dcmtk.
mkdir -p "$scratch/disc/DICOM"
n=0
for f in /usr/share/veldor/demo/*.dcm; do n=$((n + 1)); cp "$f" "$scratch/disc/DICOM/IM$n"; done
(cd "$scratch/disc" && dcmmkdir --quiet --recurse --invent --output-file DICOMDIR DICOM) || fail "dcmmkdir"
cp "$demo" "$scratch/image.dcm"
cp "$demo" "$scratch/noextension"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$HOME"
expect() { [ "$2" = "$3" ] || fail "$1: \"$2\", expected \"$3\""; ok "$1: $2"; }
expect "type of image.dcm" "$(xdg-mime query filetype "$scratch/image.dcm")" application/dicom
expect "type by magic" "$(xdg-mime query filetype "$scratch/noextension")" application/dicom
expect "type of DICOMDIR" "$(xdg-mime query filetype "$scratch/disc/DICOMDIR")" application/x-dicom-dicomdir
expect "default for application/dicom" "$(xdg-mime query default application/dicom)" veldor.desktop
expect "default for the disc index" "$(xdg-mime query default application/x-dicom-dicomdir)" veldor.desktop

# Starts on what it is given (under a fresh virtual screen each), for a while, and leaves its log in the
# user's data folder; $1 names the run, the rest is the environment and the command line.
log="$XDG_DATA_HOME/VELDOR/veldor.log"
run_viewer() {
  local name=$1; shift
  rm -f "$log"
  xvfb-run -a -s "-screen 0 1600x1000x24" env "$@" >"$scratch/out.txt" 2>&1 || true
  grep -q "loadFiles: готово — [1-9]" "$log" 2>/dev/null || { cat "$scratch/out.txt" "$log" >&2; fail "$name"; }
  ok "$name"
}
run_viewer "veldor FILE.dcm" timeout 20 veldor "$scratch/image.dcm"
run_viewer "veldor DICOMDIR" timeout 20 veldor "$scratch/disc/DICOMDIR"
grep -q "DICOMDIR" "$log" || fail "the DICOMDIR was not read as a disc index"
run_viewer "demo study without paths" timeout 20 veldor
run_viewer "Wayland asked for without a compositor" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=veldor-none \
  timeout 20 veldor
run_viewer "Wayland session without a compositor" XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=veldor-none \
  timeout 20 veldor
run_viewer "no OpenGL context" QT_XCB_GL_INTEGRATION=none timeout 20 veldor
grep -q "OpenGL 3.3 недоступен" "$log" || fail "no OpenGL: the CPU path was not taken"
rm -f "$log"
(cd "$scratch" && xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb veldor --selftest \
  "$scratch/selftest") >"$scratch/out.txt" 2>&1 || { tail -n 30 "$scratch/out.txt" >&2; fail "self-test"; }
[ -f "$log" ] || fail "no log in $XDG_DATA_HOME/VELDOR"
ok "self-test of the installed copy"
[ -e /usr/bin/veldor.log ] && fail "a log beside the executable"

$sudo_cmd dpkg -P veldor >/dev/null
while IFS= read -r f; do
  [ -d "$f" ] || [ ! -e "$f" ] || fail "$f left after removal"
done <<<"$listed"
[ ! -e /usr/share/veldor ] || fail "/usr/share/veldor left after removal"
! grep -q "x-dicom-dicomdir" /usr/share/mime/types || fail "the MIME database still knows the disc index"
! grep -qs "veldor.desktop" /usr/share/applications/mimeinfo.cache || fail "the desktop database still names veldor"
ok "removed without leftovers"
echo "package check passed"
