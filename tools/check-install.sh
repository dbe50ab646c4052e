#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what the desktop reads there: every file in its
# place, the launcher entry and the software-centre description valid, ".quenda" files typed as packages.
# Usage: tools/check-install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=app.quenda.Quenda
share=$prefix/share
expected=(bin/quenda bin/quenda-cli share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg)
for size in 16 24 32 48 64 128 256 512; do
  expected+=(share/icons/hicolor/${size}x${size}/apps/$id.png)
done
for file in "${expected[@]}"; do
  [ -s "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
for size in 16 256 512; do
  header=$(od -An -tu1 -j16 -N8 "$share/icons/hicolor/${size}x${size}/apps/$id.png" | tr -s ' ')
  [ "$header" = " 0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ] ||
    { echo "the ${size}px icon has the wrong size" >&2; exit 1; }
done

desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
XDG_DATA_DIRS="$share" update-mime-database "$share/mime"
grep -qx 'application/x-quenda-package:\*\.quenda' "$share/mime/globs" ||
  { echo "*.quenda is not typed as application/x-quenda-package" >&2; exit 1; }
echo "installed files are complete and valid"
