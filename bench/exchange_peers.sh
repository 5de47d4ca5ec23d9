#!/bin/bash
# exchange_peers.sh - time Tavorin's exchange import and export as whole
# processes in the same hyperfine runs as the bare floors and the peers
# (GDAL's ogrinfo and ogr2ogr, ezdxf), on the shared benchmark data, with the
# peak memory of every command; then print one table per group.
#
#   bash bench/exchange_peers.sh [SIZE...]      SIZE in 10k 100k 1M (default: 100k 1M)
#
# Environment: SHARED (the shared bench folder, default ../shared/bench beside
# the sources), DATA (default bench-data), OUT (default bench-data/results),
# BUILD (the build folder holding exchange_bench and tavorin-cli, default
# build), EZDXF_1M_RUNS (default 2; 0 leaves ezdxf out at 1M).
#
# Tavorin's commands:
#   exchange_bench --import csv|gsi|dxf FILE    one import into a new drawing
#   tavorin-cli convert IN OUT                   import and export, as the pages do
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
SHARED=${SHARED:-$ROOT/../shared/bench}
DATA=${DATA:-$ROOT/bench-data}
OUT=${OUT:-$ROOT/bench-data/results}
BUILD=${BUILD:-$ROOT/build}
PY=/usr/bin/python3
SIZES=("$@")
[ ${#SIZES[@]} -eq 0 ] && SIZES=(100k 1M)

BENCH_BIN=$(find "$BUILD" -name exchange_bench -type f -perm -u+x | head -1)
CLI=$(find "$BUILD" -name tavorin-cli -type f -perm -u+x | head -1)
[ -n "$BENCH_BIN" ] || { echo "exchange_bench not found under $BUILD" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is not installed" >&2; exit 2; }

mkdir -p "$OUT/json" "$OUT/rss" "$OUT/bin" "$OUT/scratch"
SCR=$OUT/scratch
g++ -std=c++20 -O2 -o "$OUT/bin/floor_csv" "$SHARED/floor_csv.cpp"
g++ -std=c++20 -O2 -o "$OUT/bin/floor_extra" "$SHARED/floor_extra.cpp"
FCSV=$OUT/bin/floor_csv
FX=$OUT/bin/floor_extra
OO="-oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo Z_POSSIBLE_NAMES=Z"
export QT_QPA_PLATFORM=offscreen

for s in "${SIZES[@]}"; do
  for f in points_$s.csv gsi16_$s.gsi drawing_$s.dxf; do
    [ -f "$DATA/$f" ] || $PY "$SHARED/gen_data.py" --out "$DATA" --sizes "$s"
  done
done

NAMES=(); CMDS=(); OUTS=()
add() { NAMES+=("$1"); OUTS+=("$2"); CMDS+=("$3"); }
# run GROUP RUNS WARMUP: one hyperfine invocation for the commands added since the last run
run() {
  local id=$1 runs=$2 warm=$3 args=() i
  rm -f "$OUT/rss/${id}__"*.txt
  for i in "${!NAMES[@]}"; do
    if [ "${OUTS[$i]}" = - ]; then args+=(--prepare true); else args+=(--prepare "rm -f ${OUTS[$i]}"); fi
    args+=(-n "${NAMES[$i]}" "/usr/bin/time -v -a -o $OUT/rss/${id}__${NAMES[$i]}.txt ${CMDS[$i]}")
  done
  echo "=== $id ($runs runs) $(date +%T) load: $(cut -d' ' -f1-3 /proc/loadavg)"
  nice hyperfine --style basic --runs "$runs" --warmup "$warm" --export-json "$OUT/json/$id.json" "${args[@]}" >/dev/null
  NAMES=(); CMDS=(); OUTS=()
}

for s in "${SIZES[@]}"; do
  case $s in 10k) R=10; W=2;; 100k) R=7; W=1;; 1M) R=5; W=1;; esac
  csv=$DATA/points_$s.csv gsi=$DATA/gsi16_$s.gsi dxf=$DATA/drawing_$s.dxf

  add floor_csv - "$FCSV $csv"
  add tavorin_import_csv - "$BENCH_BIN --import csv $csv"
  add ogrinfo_so - "ogrinfo -ro -al -so $csv $OO"
  add floor_csv2dxf "$SCR/floor_pts_$s.dxf" "$FX csv2dxf $csv $SCR/floor_pts_$s.dxf"
  [ -n "$CLI" ] && add tavorin_convert_csv2dxf "$SCR/tavorin_pts_$s.dxf" "$CLI convert $csv $SCR/tavorin_pts_$s.dxf --separator ,"
  add ogr2ogr_csv2dxf "$SCR/gdal_pts_$s.dxf" "ogr2ogr -f DXF $SCR/gdal_pts_$s.dxf $csv $OO"
  run "csv_$s" $R $W

  add floor_gsi - "$FX gsi $gsi"
  add tavorin_import_gsi - "$BENCH_BIN --import gsi $gsi"
  run "gsi_$s" $R $W

  add floor_dxf - "$FX dxf $dxf"
  add tavorin_import_dxf - "$BENCH_BIN --import dxf $dxf"
  add ogr2ogr_dxf2csv "$SCR/gdal_$s.csv" "ogr2ogr -f CSV $SCR/gdal_$s.csv $dxf"
  add ogrinfo_so - "ogrinfo -ro -al -so $dxf"
  add floor_dxf2dxf "$SCR/floor_$s.dxf" "$FX dxf2dxf $dxf $SCR/floor_$s.dxf"
  [ -n "$CLI" ] && add tavorin_convert_dxf2dxf "$SCR/tavorin_$s.dxf" "$CLI convert $dxf $SCR/tavorin_$s.dxf"
  if [ "$s" != 1M ]; then add ezdxf_read - "$PY $SHARED/bench_ezdxf.py read $dxf"; fi
  run "dxf_$s" $R $W

  if [ "$s" = 1M ] && [ "${EZDXF_1M_RUNS:-2}" != 0 ]; then
    add floor_dxf - "$FX dxf $dxf"
    add tavorin_import_dxf - "$BENCH_BIN --import dxf $dxf"
    add ezdxf_read - "$PY $SHARED/bench_ezdxf.py read $dxf"
    run "ezdxf_$s" "${EZDXF_1M_RUNS:-2}" 0
  fi
done

# One table per group: median, min-max, peak RSS, and the ratio to the group's floor.
$PY - "$OUT" <<'EOF'
import json, os, re, statistics, sys
out = sys.argv[1]
for name in sorted(os.listdir(os.path.join(out, "json"))):
    gid = name[:-5]
    results = json.load(open(os.path.join(out, "json", name)))["results"]
    floor = next((r for r in results if r["command"].startswith("floor_")), None)
    base = statistics.median(floor["times"]) if floor else None
    print(f"\n### {gid}\n")
    print("| command | median s | min-max s | peak RSS MB | x floor |")
    print("|---|---:|---|---:|---:|")
    for r in results:
        med = statistics.median(r["times"])
        rss = "-"
        path = os.path.join(out, "rss", f"{gid}__{r['command']}.txt")
        if os.path.exists(path):
            vals = [int(v) for v in re.findall(r"Maximum resident set size \(kbytes\): (\d+)", open(path).read())]
            if vals:
                rss = f"{statistics.median(vals) / 1024:.0f}"
        ratio = f"{med / base:.2f}" if base else "-"
        print(f"| {r['command']} | {med:.3f} | {min(r['times']):.3f}-{max(r['times']):.3f} | {rss} | {ratio} |")
EOF
