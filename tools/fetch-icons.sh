#!/usr/bin/env bash
# Fetches the open icon set behind Quenda's symbol names (Lucide, ISC licence) at a pinned version from
# the npm registry into DEST/lucide-static-VERSION, after checking the package's integrity, and prints that
# folder. Idempotent.
set -euo pipefail

version=0.460.0
integrity=sha512-X6pIdg7jVxv7YQ/uR241hwhNiztcAfmj181TbcX7HCxxk/3mGaRtAc6b2ftUvQBufbJE6ehgyzO2uVsa604tWg==

dest="${1:?usage: fetch-icons.sh DEST}/lucide-static-$version"
if [ -f "$dest/LICENSE" ]; then
  echo "$dest"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack "lucide-static@$version" --silent >/dev/null)
archive="$work/lucide-static-$version.tgz"
actual="sha512-$(openssl dgst -sha512 -binary "$archive" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
  echo "lucide-static $version: the downloaded package does not match the pinned integrity" >&2
  exit 1
fi
tar -xzf "$archive" -C "$work" package/icons package/LICENSE
mkdir -p "$(dirname "$dest")"
rm -rf "$dest.partial"
mv "$work/package" "$dest.partial"
mv "$dest.partial" "$dest"
echo "$dest"
