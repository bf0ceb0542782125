#!/usr/bin/env bash
# The show's last still frame, made by zotcapture, read back by OCR: the party's name, its date,
# its place and every heading of the invitation must come out as written.
# usage: final_card_reads.sh ZOTCAPTURE DATA_DIR
set -euo pipefail
capture=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$capture" --data "$data" --out "$work/frames/" --from 16:0 --to 16:1 > /dev/null 2> "$work/capture.log" ||
  { cat "$work/capture.log"; exit 1; }
frame=$(ls "$work"/frames/frame-*.png | tail -n 1)
# Every lit pixel of the card has a channel at full: the brightest channel cut at half turns the
# glyphs of every colour into black ink on white and drops the faint stars; a soft enlargement
# gives the recogniser the smooth edges it was trained on.
convert "$frame" -separate -evaluate-sequence max -threshold 50% -negate -scale 400% -blur 0x2 "$work/card.png"
text=$(tesseract "$work/card.png" - 2> /dev/null)

status=0
for wanted in "ZOT!PARTY 00" "FRI 14 - SUN 16 JULY 2000" "KEZ HARBOUR HALL, WUBO" \
              "WHEN" "WHERE" "COMPOS" "BRING" "SEE YOU THERE!"; do
  if ! grep -qF -- "$wanted" <<< "$text"; then
    echo "not read: $wanted"
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "--- what the recogniser read from $frame:"
  echo "$text"
fi
exit "$status"
