#!/usr/bin/env bash
# Measures loudness: what `--loudness=tags` and `--loudness=normalize` cost over `--loudness=off` (MP3
# and Opus, two jobs), how close the ReplayGain track and album gains are to ffmpeg's own measure of
# each output (loudnorm), and how close normalised outputs land to the target with their true peak
# under the ceiling. The clips differ widely in loudness and character, and some share an album.
# Usage: bench/loudness.sh [clips=20] [clip seconds=30]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
script_start=$(bench_now_ms)

clips=${1:-20}
seconds=${2:-30}
runs=2
tags_cost_limit=1.2
normalize_cost_limit=1.5
gain_limit=0.2    # dB, tag against the output's measure
target=-18        # the program's default normalising target and the ReplayGain reference
target_limit=0.5  # LU
target_close=0.2  # LU, counted
ceiling=-1        # dBTP, the program's default
peak_limit_lossless=0.1
peak_limit_lossy=0.5

echo "Building (Release, $bench_build)..."
bench_build_targets tolvane
tolvane=$PWD/$bench_build/app/tolvane

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
bench_settings_home "$tmp"
mkdir "$tmp/in" "$tmp/keep" "$tmp/measure"

# The audio of clip kind $1 as a filter graph ending in [x]: $2 seconds, noise seed $3. Kinds 6-8 (5.1,
# mono, 96 kHz) are made once; the others come back 5 dB quieter each round.
audio_graph() {
    local k=$1 d=$2 s=$3
    local pink="anoisesrc=c=pink:r=44100:d=$d" brown="anoisesrc=c=brown:r=44100:d=$d"
    case $k in
    0) echo "$pink:a=0.5:seed=${s}[l];$pink:a=0.5:seed=$((s + 1))[r];[l][r]join=inputs=2:channel_layout=stereo[x]" ;;
    1) echo "$brown:a=0.9:seed=${s}[l];$brown:a=0.9:seed=$((s + 1))[r];[l][r]join=inputs=2:channel_layout=stereo[x]" ;;
    2) echo "$pink:a=0.02:seed=${s}[l];$pink:a=0.02:seed=$((s + 1))[r];[l][r]join=inputs=2:channel_layout=stereo[x]" ;;
    # Tones half the time, silence between: the gate must leave the silence out.
    3) echo "aevalsrc=exprs='0.25*sin(2*PI*1000*t)*gt(mod(t\,4)\,2)|0.25*sin(2*PI*1500*t)*gt(mod(t\,4)\,2)':c=stereo:s=44100:d=${d}[x]" ;;
    # Mostly 60 Hz, which K-weighting counts little.
    4) echo "aevalsrc=exprs='0.7*sin(2*PI*60*t)+0.05*sin(2*PI*5000*t)':c=stereo:s=44100:d=${d}[x]" ;;
    # Quiet noise with one loud click: normalising must limit the click.
    5) echo "$pink:a=0.03:seed=${s}[n];aevalsrc=exprs='0.98*lt(abs(t-$d/2)\,0.0005)':c=mono:s=44100:d=${d}[c];[n][c]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo[x]" ;;
    6) echo "$pink:a=0.25:seed=${s}[c0];$pink:a=0.25:seed=$((s + 1))[c1];$pink:a=0.2:seed=$((s + 2))[c2];$brown:a=0.3:seed=$((s + 3))[c3];$pink:a=0.15:seed=$((s + 4))[c4];$pink:a=0.15:seed=$((s + 5))[c5];[c0][c1][c2][c3][c4][c5]join=inputs=6:channel_layout=5.1[x]" ;;
    7) echo "$brown:a=0.3:seed=${s}[x]" ;;
    # Highs above 16 kHz, which lossy encoders cut.
    8) echo "anoisesrc=c=pink:r=96000:d=$d:a=0.3:seed=${s}[l];aevalsrc=exprs='0.3*sin(2*PI*18000*t)':s=96000:d=${d}[r];[l][r]join=inputs=2:channel_layout=stereo[x]" ;;
    9) echo "aevalsrc=exprs='0.15*(sin(2*PI*220*t)+sin(2*PI*277*t)+sin(2*PI*330*t))*(0.6+0.4*sin(2*PI*2*t))|0.15*(sin(2*PI*165*t)+sin(2*PI*247*t)+sin(2*PI*330*t))*(0.6+0.4*sin(PI*t))':c=stereo:s=44100:d=${d}[x]" ;;
    10) echo "$pink:a=1:seed=${s}[l];$pink:a=1:seed=$((s + 1))[r];[l][r]join=inputs=2:channel_layout=stereo[x]" ;;
    11) echo "aevalsrc=exprs='0.003*sin(2*PI*1000*t)':c=stereo:s=44100:d=${d}[x]" ;;
    esac
}
kind_names=("pink noise" "brown noise, loud" "pink noise, quiet" "tones with silences" "60 Hz hum"
    "quiet noise, loud click" "5.1 noise" "mono brown noise" "96 kHz, 18 kHz tone" "chords with tremolo"
    "pink noise, hot" "tone at -50 dBFS")
album_of_kind=(Alpha Alpha Alpha Alpha Beta "" "" "" "" Beta Beta "")
again_kinds=(0 1 2 3 4 5 9 10 11)

# MP4 rather than Matroska: the album tag of an MKV is not read as the file's album.
phase=$(bench_now_ms)
echo "Making $clips clips of $seconds s (64x48 mpeg4 at 5 fps, AAC 192k; albums Alpha and Beta)..."
: >"$tmp/clips.txt"
for ((i = 1; i <= clips; i++)); do
    round=$(((i - 1) / 12))
    ((round == 0)) && kind=$((i - 1)) || kind=${again_kinds[$(((i - 13) % ${#again_kinds[@]}))]}
    name=$(printf 'clip%02d' "$i")
    album=${album_of_kind[kind]}
    channels=(-ac 2)
    ((kind == 6)) && channels=(-ac 6)
    ((kind == 7)) && channels=(-ac 1)
    tag=()
    [[ -n $album ]] && tag=(-metadata "album=$album")
    ffmpeg -v error -nostdin -y -f lavfi -i "testsrc=size=64x48:rate=5:duration=$seconds" \
        -filter_complex "$(audio_graph "$kind" "$seconds" $((i * 10)));[x]volume=$((-5 * round))dB[a]" \
        -map 0:v -map "[a]" -c:v mpeg4 -c:a aac -b:a 192k "${channels[@]}" \
        "${tag[@]}" -shortest "$tmp/in/$name.mp4"
    label=${kind_names[kind]}
    ((round > 0)) && label+=", $((-5 * round)) dB"
    printf '%s\t%s\t%s\n' "$name" "${album:--}" "$label" >>"$tmp/clips.txt"
done
clips_s=$((($(bench_now_ms) - phase) / 1000))

# Each run starts from an empty output folder and the same settings (the program saves its own).
fresh() {
    rm -rf "${tmp:?}/out"
    mkdir "$tmp/out"
    bench_fresh_settings "$tmp"
}

# run FORMAT MODE: the batch, which must leave one output per clip.
run() {
    "$tolvane" /AUTOMATE --jobs=2 --existing=overwrite --format="$1" --loudness="$2" "$tmp/in"/*.mp4 \
        >"$tmp/tolvane.txt" 2>"$tmp/tolvane.err" ||
        { echo "$1 $2: tolvane failed" >&2; cat "$tmp/tolvane.txt" "$tmp/tolvane.err" >&2; return 1; }
    local made
    made=$(find "$tmp/out" -type f -size +0 | wc -l)
    [[ $made -eq $clips ]] || { echo "$1 $2: $made of $clips files made" >&2; cat "$tmp/tolvane.err" >&2; return 1; }
    [[ $2 == off ]] && return
    # Not fatal: the measures below show which outputs lack their figures.
    made=$(grep -c "^loudness"$'\t' "$tmp/tolvane.err" || true)
    [[ $made -eq $clips ]] || echo "  $1 $2: $made of $clips loudness lines" >&2
}

# The outputs of a run are kept for the measures as $tmp/keep/MODE-FORMAT, its messages beside them.
keep() {
    mv "$tmp/out" "$tmp/keep/$2-$1"
    cp "$tmp/tolvane.err" "$tmp/keep/$2-$1.err"
    mkdir "$tmp/out"
}

# Cost: the three modes take turns, so a busy moment of the machine falls on all of them alike.
declare -A best
phase=$(bench_now_ms)
modes=(off tags normalize)
for format in mp3 opus; do
    echo "Timing $format, --jobs=2, best of $runs runs each of ${modes[*]}..."
    for ((r = 1; r <= runs; r++)); do
        for mode in "${modes[@]}"; do
            fresh
            start=$(bench_now_ms)
            run "$format" "$mode"
            ms=$(($(bench_now_ms) - start))
            key=$format-$mode
            [[ -z ${best[$key]:-} || $ms -lt ${best[$key]} ]] && best[$key]=$ms
            ((r == runs)) && [[ $mode != off ]] && keep "$format" "$mode"
        done
    done
done
timed_s=$((($(bench_now_ms) - phase) / 1000))
phase=$(bench_now_ms)
echo "Converting once with tags (aac, ogg, flac, original) and normalising (aac, ogg, flac, wav)..."
for format in aac ogg flac original; do
    fresh
    run "$format" tags
    keep "$format" tags
done
for format in aac ogg flac wav; do
    fresh
    run "$format" normalize
    keep "$format" normalize
done
once_s=$((($(bench_now_ms) - phase) / 1000))

# Runs FUNCTION on each argument in the background, two at a time (the machine has two cores).
two_at_a_time() {
    local fn=$1 arg pids=()
    shift
    for arg in "$@"; do
        "$fn" "$arg" &
        pids+=($!)
        if ((${#pids[@]} >= 2)); then
            wait "${pids[0]}"
            pids=("${pids[@]:1}")
        fi
    done
    for arg in "${pids[@]}"; do wait "$arg"; done
}

# ffmpeg's measures of audio, in LOG: loudnorm's JSON and, beside it for a second opinion, the ebur128
# filter's integrated loudness to three decimals (its summary has one) in LOG.i and its true peak in the
# summary when PEAK is "true": ffmpeg_measure LOG PEAK GRAPH_START INPUT_OPTIONS...
ffmpeg_measure() {
    local log=$1 peak=$2 graph=$3
    shift 3
    ffmpeg -nostdin -hide_banner -nostats "$@" -filter_complex \
        "${graph}ebur128=peak=$peak:metadata=1,ametadata=mode=print:key=lavfi.r128.I:file=$log.i,loudnorm=print_format=json" \
        -f null - >/dev/null 2>"$log" || true
}

# One kept output: $tmp/keep/SET/NAME.EXT measured into $tmp/measure/SET/NAME.log.
measure_output() {
    local set name
    set=$(basename "$(dirname "$1")")
    name=$(basename "${1%.*}")
    local peak=none
    [[ $set == normalize-* ]] && peak=true
    ffmpeg_measure "$tmp/measure/$set/$name.log" "$peak" "[0:a:0]" -i "$1"
}

# One album of the outputs of a format, "FORMAT ALBUM": its members played one after another.
measure_album() {
    local format=${1% *} album=${1#* } name files=() pads="" j=0
    while read -r name; do
        files+=(-i "$(echo "$tmp/keep/tags-$format/$name".*)")
        pads+="[$j:a:0]"
        j=$((j + 1))
    done < <(awk -F'\t' -v a="$album" '$2 == a { print $1 }' "$tmp/clips.txt")
    ffmpeg_measure "$tmp/measure/album-$format-$album.log" none "${pads}concat=n=$j:v=0:a=1," "${files[@]}"
}

json_field() { # LOG FIELD
    sed -n "s/.*\"$2\" : \"\\(.*\\)\",.*/\\1/p" "$1" | tail -n 1
}
ebur128_i() {
    [[ -s $1.i ]] && tail -n 1 "$1.i" | sed 's/.*=//'
}
# The ebur128 summary's true peak (one decimal). The last summary: a graph set up twice prints an empty
# one first.
ebur128_peak() {
    awk '/True peak:/ { t = 1 } t && /Peak:/ { p = $2; t = 0 } END { print p }' "$1"
}

# A ReplayGain gain (dB, to -18 LUFS) from the file's tags, "track" or "album"; Opus's R128 gain is to
# -23 LUFS in 1/256 dB. Empty when the file has none.
gain_tag() {
    ffprobe -v error -show_entries format_tags:stream_tags -of default=nw=1 "$1" | awk -F= -v w="$2" '
        tolower($1) == "tag:replaygain_" w "_gain" { split($2, v, " "); print v[1] + 0; exit }
        tolower($1) == "tag:r128_" w "_gain" { printf "%.4f\n", $2 / 256 + 5; exit }'
}

# |gain - (-18 - loudness)|, "-" when either is missing.
gain_error() {
    awk -v g="$1" -v i="$2" -v t="$target" 'BEGIN {
        if (g == "" || i == "") { print "-"; exit }
        d = g - (t - i); printf "%.2f", d < 0 ? -d : d }'
}

tag_formats=(mp3 aac opus ogg flac original)
norm_formats=(mp3 aac opus ogg flac wav)
# Albums of two clips or more, space-separated.
albums=$(awk -F'\t' '$2 != "-" { n[$2]++ } END { for (a in n) if (n[a] > 1) print a }' "$tmp/clips.txt" |
    sort | tr '\n' ' ')
echo "Measuring every output and album with ffmpeg (loudnorm; ebur128 beside it)..."
phase=$(bench_now_ms)
outputs=() album_jobs=()
for format in "${tag_formats[@]}"; do
    mkdir -p "$tmp/measure/tags-$format"
    outputs+=("$tmp/keep/tags-$format"/*)
    for album in $albums; do album_jobs+=("$format $album"); done
done
for format in "${norm_formats[@]}"; do
    mkdir -p "$tmp/measure/normalize-$format"
    outputs+=("$tmp/keep/normalize-$format"/*)
done
two_at_a_time measure_output "${outputs[@]}"
two_at_a_time measure_album "${album_jobs[@]}"
measure_s=$((($(bench_now_ms) - phase) / 1000))

# Rows "FORMAT WHERE LOUDNORM EBUR128 ...", one per output or album member, for the summaries below.
: >"$tmp/track.txt"
: >"$tmp/album.txt"
: >"$tmp/normalized.txt"
for format in "${tag_formats[@]}"; do
    for f in "$tmp/keep/tags-$format"/*; do
        name=$(basename "${f%.*}")
        log=$tmp/measure/tags-$format/$name.log
        gain=$(gain_tag "$f" track)
        echo "$format $name $(gain_error "$gain" "$(json_field "$log" input_i)")" \
            "$(gain_error "$gain" "$(ebur128_i "$log")")" >>"$tmp/track.txt"
        album=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$tmp/clips.txt")
        [[ " $albums" == *" $album "* ]] || continue
        log=$tmp/measure/album-$format-$album.log
        gain=$(gain_tag "$f" album)
        echo "$format $album:$name $(gain_error "$gain" "$(json_field "$log" input_i)")" \
            "$(gain_error "$gain" "$(ebur128_i "$log")")" >>"$tmp/album.txt"
    done
done
for format in "${norm_formats[@]}"; do
    for log in "$tmp/measure/normalize-$format"/*.log; do
        name=$(basename "${log%.log}")
        # The source as the program told it: how far over the ceiling the target gain alone would take it.
        source=$(awk -F'\t' -v n="/$name.mp4" '$1 == "loudness" && substr($2, length($2) - length(n) + 1) == n {
            print $3, $4 }' "$tmp/keep/normalize-$format.err")
        # |I - target| by both, then the true peak over the ceiling by ebur128's summary and loudnorm.
        awk -v f="$format" -v n="$name" -v a="$(json_field "$log" input_i)" -v b="$(ebur128_i "$log")" \
            -v p="$(ebur128_peak "$log")" -v q="$(json_field "$log" input_tp)" -v t="$target" -v c="$ceiling" \
            -v s="$source" '
            function off(x) { if (x == "") return "-"; x -= t; return sprintf("%.2f", x < 0 ? -x : x) }
            function over(x, d) { return x == "" ? "-" : sprintf("%+." d "f", x - c) }
            BEGIN {
                split(s, v, " ")
                need = s == "" ? "-" : sprintf("%.1f", t - v[1] + v[3] - c)
                print f, n, off(a), off(b), over(p, 1), over(q, 2), need
            }' >>"$tmp/normalized.txt"
    done
done

# The worst of a column for a format, with where: "VALUE WHERE", or "missing N" when values are
# missing: worst FILE FORMAT COLUMN
worst() {
    awk -v f="$2" -v c="$3" '$1 == f {
            if ($c == "-") { missing++; next }
            if (!seen || $c + 0 > w + 0) { w = $c; where = $2; seen = 1 }
        }
        END { if (missing) print "missing", missing; else if (!seen) print "none -"; else print w, where }' "$1"
}
# The rows of a column over a limit for a format, "WHERE VALUE, ...", with other columns' values in
# brackets when given: beyond FILE FORMAT COLUMN LIMIT [OTHER_COLUMN...]
beyond() {
    local file=$1 format=$2 column=$3 limit=$4
    shift 4
    awk -v f="$format" -v c="$column" -v l="$limit" -v others="$*" '$1 == f && $c != "-" && $c + 0 > l + 0 {
            k = split(others, o, " "); more = ""
            for (i = 1; i <= k; i++) more = more (i > 1 ? "; " : "") $(o[i])
            s = s (s == "" ? "" : ", ") $2 " " $c (k ? " (" more ")" : "") }
        END { print s }' "$file"
}
within() { # FILE FORMAT COLUMN LIMIT: how many rows are within it
    awk -v f="$2" -v c="$3" -v l="$4" '$1 == f { n++; if ($c != "-" && $c + 0 <= l + 0) k++ }
        END { printf "%d/%d", k, n }' "$1"
}
# A worst figure with its verdict and where: judged "VALUE WHERE" LIMIT
judged() {
    local value=${1% *} where=${1#* }
    [[ $value == missing ]] && { echo "$where without figure MISSED"; return; }
    [[ $value == none ]] && { echo "none"; return; }
    printf '%6s %-6s %-12s' "$value" "$(bench_verdict "$value" "<=" "$2")" "$where"
}

total_s=$((($(bench_now_ms) - script_start) / 1000))
seconds_of() { awk -v ms="$1" 'BEGIN { printf "%.2f", ms / 1000 }'; }
echo
echo "Clips ($seconds s each):"
awk -F'\t' '{ printf "  %s  album %-5s  %s\n", $1, $2, $3 }' "$tmp/clips.txt"

echo
echo "Cost: $clips clips of $seconds s, --jobs=2, wall time, best of $runs runs"
printf '  %-6s %9s %9s %11s   %-22s %-22s\n' format off tags normalize "tags/off (<= $tags_cost_limit)" \
    "normalize/off (<= $normalize_cost_limit)"
for format in mp3 opus; do
    off=${best[$format-off]} tags=${best[$format-tags]} norm=${best[$format-normalize]}
    tr=$(bench_ratio "$tags" "$off")
    nr=$(bench_ratio "$norm" "$off")
    printf '  %-6s %7s s %7s s %9s s   %-22s %-22s\n' "$format" "$(seconds_of "$off")" "$(seconds_of "$tags")" \
        "$(seconds_of "$norm")" "$tr $(bench_verdict "$tr" "<=" "$tags_cost_limit")" \
        "$nr $(bench_verdict "$nr" "<=" "$normalize_cost_limit")"
done
# A source whose true peak may pass the ceiling is measured again with it; its figures say dBTP.
for format in mp3 opus; do
    echo "  $format normalize: $(grep -c 'dBTP$' "$tmp/keep/normalize-$format.err" || true) of $clips sources" \
        "whose true peak decided the limiting"
done

echo
echo "Tags: |gain - ($target - integrated loudness of the output)|, dB, worst (target <= $gain_limit);"
echo "loudnorm's input_i judged, the ebur128 filter's beside it"
printf '  %-6s %-27s %-8s %-27s %-8s\n' format "track, loudnorm" ebur128 "album, loudnorm" ebur128
for format in "${tag_formats[@]}"; do
    t=$(worst "$tmp/track.txt" "$format" 3)
    a=$(worst "$tmp/album.txt" "$format" 3)
    printf '  %-6s %-27s %-8s %-27s %-8s\n' "$([[ $format == original ]] && echo copy || echo "$format")" \
        "$(judged "$t" "$gain_limit")" "$(worst "$tmp/track.txt" "$format" 4 | cut -d' ' -f1)" \
        "$(judged "$a" "$gain_limit")" "$(worst "$tmp/album.txt" "$format" 4 | cut -d' ' -f1)"
done

echo
echo "Normalize to $target LUFS: |integrated loudness - target|, LU, worst (target <= $target_limit), and"
echo "how many within $target_close; true peak - ceiling ($ceiling dBTP), dB, worst (target <= +$peak_limit_lossless"
echo "flac/wav, +$peak_limit_lossy lossy) by the ebur128 summary (0.1 dB steps), loudnorm's input_tp beside it"
printf '  %-6s %-27s %-8s %-8s %-27s %-8s\n' format "loudnorm" ebur128 "within" "peak, ebur128" loudnorm
for format in "${norm_formats[@]}"; do
    limit=$peak_limit_lossy
    [[ $format == wav || $format == flac ]] && limit=$peak_limit_lossless
    printf '  %-6s %-27s %-8s %-8s %-27s %-8s\n' "$format" \
        "$(judged "$(worst "$tmp/normalized.txt" "$format" 3)" "$target_limit")" \
        "$(worst "$tmp/normalized.txt" "$format" 4 | cut -d' ' -f1)" \
        "$(within "$tmp/normalized.txt" "$format" 3 "$target_close")" \
        "$(judged "$(worst "$tmp/normalized.txt" "$format" 5)" "$limit")" \
        "$(worst "$tmp/normalized.txt" "$format" 6 | cut -d' ' -f1)"
done

# Every figure past its limit, so a miss can be traced to its clips.
misses=()
for format in "${tag_formats[@]}"; do
    m=$(beyond "$tmp/track.txt" "$format" 3 "$gain_limit" 4)
    [[ -n $m ]] && misses+=("tags $format, track gain, loudnorm (ebur128): $m")
    m=$(beyond "$tmp/album.txt" "$format" 3 "$gain_limit" 4)
    [[ -n $m ]] && misses+=("tags $format, album gain, loudnorm (ebur128): $m")
done
for format in "${norm_formats[@]}"; do
    limit=$peak_limit_lossy
    [[ $format == wav || $format == flac ]] && limit=$peak_limit_lossless
    m=$(beyond "$tmp/normalized.txt" "$format" 3 "$target_close" 4 7)
    what="normalize $format, off the target by more than $target_close, loudnorm (ebur128; dB of limiting"
    [[ -n $m ]] && misses+=("$what the target gain would need): $m")
    m=$(beyond "$tmp/normalized.txt" "$format" 5 "$limit" 6)
    [[ -n $m ]] && misses+=("normalize $format, true peak - ceiling over $limit, ebur128 (loudnorm): $m")
done
if ((${#misses[@]} > 0)); then
    echo
    echo "Outputs past a limit (and normalised ones off the target by more than $target_close):"
    printf '  %s\n' "${misses[@]}"
fi
echo
echo "Took $((total_s / 60)) min $((total_s % 60)) s: clips ${clips_s} s, timed runs ${timed_s} s, other runs" \
    "${once_s} s, measures ${measure_s} s."
