# Sourced by the build and release scripts: archives whose bytes depend only on what they hold.
# Every entry gets the time SOURCE_DATE_EPOCH (the last commit's time when unset), owner 0:0
# and a fixed order, so the same files give the same archive on any machine.

source_date_epoch() {
  echo "${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}"
}

# reproducible_zip FOLDER OUT: the files of FOLDER (not the folder itself) in name order, with
# no extra fields (-X: no owner, no access times). A copy gets the fixed time, never FOLDER.
reproducible_zip() {
  local folder="$1" out epoch copy
  out="$(realpath -m "$2")"
  epoch="$(source_date_epoch)"
  copy="$(mktemp -d)"
  cp -r "$folder/." "$copy/"
  find "$copy" -exec touch -h -d "@$epoch" {} +
  rm -f "$out"
  (cd "$copy" && find . -type f -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -X -D -9 -q "$out" -@)
  rm -rf "$copy"
}

# reproducible_targz FOLDER OUT: FOLDER as the archive's one top folder, gzip without a name or time.
reproducible_targz() {
  local folder="$1" out epoch
  out="$(realpath -m "$2")"
  epoch="$(source_date_epoch)"
  rm -f "$out"
  (cd "$(dirname "$folder")" &&
    tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu \
      --mode='u+rwX,go+rX,go-w' -cf - "$(basename "$folder")" | gzip -9n >"$out")
}

# The first lines of every build's readme: what the show is.
readme_opening() {
  cat <<'TEXT'
zotintro - an invitation to the ZOT!Party 00
=============================================

A self-running real-time demo: a tracker song, 2D pixel effects and a flight through a
textured 3D room, about 1 min 51 s long. Keep the files of this folder together.
TEXT
}
