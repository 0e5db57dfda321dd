#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the MIME types as the desktop's own tools read them.
#   check_desktop_files.sh PACKAGING_DIR SCRATCH_DIR
set -euo pipefail
src=$1
scratch=$2

desktop-file-validate "$src/veldor.desktop"
appstreamcli validate --no-net "$src"/*.metainfo.xml

# The MIME database built from shared-mime-info's definitions (application/dicom among them) plus ours, as the package's trigger builds it.
rm -rf "$scratch"
mkdir -p "$scratch/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/mime/packages/"
cp "$src/veldor-mime.xml" "$scratch/mime/packages/veldor.xml"
errors=$(XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2>&1 >/dev/null)
if [ -n "$errors" ]; then
  echo "update-mime-database: $errors" >&2
  exit 1
fi
expect() { # FILE LINE
  grep -qxF "$2" "$scratch/mime/$1" || { echo "$1 lacks \"$2\"" >&2; exit 1; }
}
expect globs2 "50:application/dicom:*.dcm"
# The disc index outweighs the plain "dicomdir" glob of application/dicom.
expect globs2 "60:application/x-dicom-dicomdir:DICOMDIR:cs"
expect subclasses "application/x-dicom-dicomdir application/dicom"
grep -aq "^>128=..DICM" "$scratch/mime/magic" || { echo "magic lacks DICM at 128" >&2; exit 1; }

# Every type the entry opens is declared.
for type in $(sed -n 's/^MimeType=//p' "$src/veldor.desktop" | tr ';' ' '); do
  grep -q "^$type\$" "$scratch/mime/types" || { echo "$type is not a known MIME type" >&2; exit 1; }
done
echo "desktop entry, metadata and MIME types valid"
