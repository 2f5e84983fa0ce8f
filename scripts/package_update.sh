#!/usr/bin/env bash
# Installed copies and signed update archives of the desktop application.
#
#   package_update.sh bundle BINARY FOLDER VERSION KEYDIR
#     makes FOLDER: the program, its icons (the folder "icons" that the build
#     leaves beside BINARY) and its metadata (identity, version, program name,
#     and the public key later updates must be signed with).
#   package_update.sh archive FOLDER OUTDIR VERSION KEYDIR BASEURL
#     makes OUTDIR/quorix-VERSION.tar.gz, signs it (the trusted comment names
#     the version) and writes the release manifest OUTDIR/latest.json.
#
# KEYDIR holds the signing key pair; when it has none, a throwaway pair
# without a password is made there (for tests and local trials only: a
# release signs with its own key, kept outside the repository).
set -euo pipefail
identifier=com.quorix.desktop

ensure_key() {
  local dir=$1
  mkdir -p "$dir"
  if [ ! -f "$dir/update.key" ]; then
    minisign -G -W -p "$dir/update.pub" -s "$dir/update.key" >/dev/null
    chmod 600 "$dir/update.key"
  fi
}

case "${1:-}" in
  bundle)
    binary=$2 folder=$3 version=$4 keys=$5
    icons="$(dirname "$binary")/icons"
    if [ ! -f "$icons/32x32.png" ]; then
      echo "$0: no icons beside $binary (the build makes them in $icons)" >&2
      exit 1
    fi
    ensure_key "$keys"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$binary" "$folder/quorix"
    cp -R "$icons" "$folder/icons"
    key=$(base64 -w0 "$keys/update.pub")
    printf '{"identifier":"%s","version":"%s","executable":"quorix","updatePublicKey":"%s"}\n' \
      "$identifier" "$version" "$key" > "$folder/bundle-info.json"
    echo "installed copy: $folder (version $version)"
    ;;
  archive)
    folder=$2 out=$3 version=$4 keys=$5 base=$6
    ensure_key "$keys"
    mkdir -p "$out"
    archive="$out/quorix-$version.tar.gz"
    tar -C "$(dirname "$folder")" -czf "$archive" "$(basename "$folder")"
    minisign -S -s "$keys/update.key" -m "$archive" -x "$archive.minisig" \
      -t "version:$version file:$(basename "$archive")" >/dev/null
    signature=$(base64 -w0 "$archive.minisig")
    printf '{"version":"%s","notes":"","pub_date":"%s","platforms":{"linux-x86_64":{"url":"%s/%s","signature":"%s"}}}\n' \
      "$version" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$base" "$(basename "$archive")" "$signature" > "$out/latest.json"
    echo "update archive: $archive, manifest: $out/latest.json"
    ;;
  *)
    echo "usage: $0 bundle BINARY FOLDER VERSION KEYDIR | archive FOLDER OUTDIR VERSION KEYDIR BASEURL" >&2
    exit 2
    ;;
esac
