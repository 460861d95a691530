#!/usr/bin/env bash
# Synthesises the game's sound effects and its music loop with sox.
#   tools/make-sounds.sh OUTDIR
# Writes OUTDIR/{Button,PopupClose,Correct,Incorrect,WheelTick,WheelPrize,Reward,Music}.wav,
# 16-bit mono 44.1 kHz. The output is the same on every run (-R fixes sox's noise seed, -D
# turns dither off, the music is computed sample by sample).
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
out=$1
command -v sox >/dev/null || { echo "make-sounds: sox is not installed" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RATE=44100
SOX=(sox -R -D -q)
FMT=(-r "$RATE" -c 1 -b 16 -e signed-integer)

# tone FILE DURATION FREQ... : a soft bell-like note (fundamental, octave and twelfth) with a
# quick attack and exponential decay.
tone() {
    local file=$1 dur=$2 f=$3
    "${SOX[@]}" -n "${FMT[@]}" "$file" synth "$dur" sine "$f" sine "$(awk "BEGIN{print $f*2}")" \
        sine "$(awk "BEGIN{print $f*3}")" remix 1v0.7,2v0.2,3v0.08 \
        fade q 0.004 "$dur" "$(awk "BEGIN{print $dur*0.9}")" gain -n -3
}

# Button: a short, soft wooden click.
"${SOX[@]}" -n "${FMT[@]}" "$work/click_body.wav" synth 0.05 sine 1400:500 fade h 0.001 0.05 0.045
"${SOX[@]}" -n "${FMT[@]}" "$work/click_noise.wav" synth 0.012 pinknoise fade h 0 0.012 0.011 \
    highpass 2000
"${SOX[@]}" -m -v 0.9 "$work/click_body.wav" -v 0.25 "$work/click_noise.wav" "${FMT[@]}" \
    "$out/Button.wav" gain -n -6

# PopupClose: a short airy whoosh falling in pitch: three overlapping bands of noise, high to low.
i=0
for band in 3200 1600 800; do
    "${SOX[@]}" -n "${FMT[@]}" "$work/w$i.wav" synth 0.16 pinknoise band "$band" "$((band / 2))" \
        fade q 0.06 0.16 0.09 pad "$(awk "BEGIN{print $i*0.06}")" 0
    i=$((i + 1))
done
"${SOX[@]}" -m "$work/w0.wav" "$work/w1.wav" "$work/w2.wav" "${FMT[@]}" "$out/PopupClose.wav" gain -n -10

# Correct: a rising two-note chime (E6 then A6).
tone "$work/c1.wav" 0.16 1318.5
tone "$work/c2.wav" 0.45 1760
"${SOX[@]}" "$work/c1.wav" "$work/c2.wav" "${FMT[@]}" "$out/Correct.wav" gain -n -4

# Incorrect: a low, slightly detuned buzz that falls.
"${SOX[@]}" -n "${FMT[@]}" "$out/Incorrect.wav" synth 0.4 square 150:110 square 153:112 \
    remix 1v0.4,2v0.4 lowpass 900 fade q 0.01 0.4 0.12 gain -n -6

# WheelTick: the peg hitting the pointer, very short.
"${SOX[@]}" -n "${FMT[@]}" "$out/WheelTick.wav" synth 0.03 sine 2600:1800 \
    fade h 0 0.03 0.028 gain -n -8

# WheelPrize: a little fanfare, C5 E5 G5 and a held C6 chord.
tone "$work/p1.wav" 0.12 523.25
tone "$work/p2.wav" 0.12 659.25
tone "$work/p3.wav" 0.12 783.99
"${SOX[@]}" -n "${FMT[@]}" "$work/p4.wav" synth 0.9 triangle 1046.5 triangle 1318.5 triangle 1568 \
    remix 1v0.45,2v0.3,3v0.3 lowpass 5000 fade q 0.01 0.9 0.6 gain -n -3
"${SOX[@]}" "$work/p1.wav" "$work/p2.wav" "$work/p3.wav" "$work/p4.wav" "${FMT[@]}" \
    "$out/WheelPrize.wav" gain -n -3

# Reward: coins dropping, three quick bright two-note pings, each a little higher.
pings=()
k=0
for pair in "1975.5 2637" "2217.5 2960" "2489 3322.4"; do
    set -- $pair
    tone "$work/r${k}a.wav" 0.06 "$1"
    tone "$work/r${k}b.wav" 0.2 "$2"
    "${SOX[@]}" "$work/r${k}a.wav" "$work/r${k}b.wav" "${FMT[@]}" "$work/coin$k.wav" \
        pad "$(awk "BEGIN{print $k*0.09}")" 0
    pings+=("$work/coin$k.wav")
    k=$((k + 1))
done
"${SOX[@]}" -m "${pings[@]}" "${FMT[@]}" "$out/Reward.wav" gain -n -4

# Music: 24 s (8 bars at 80 bpm) of soft pads, a plucked arpeggio and a round bass over
# C - Am - F - G. Every note wraps around the end of the loop, so it repeats without a seam.
awk -v rate="$RATE" 'BEGIN {
    bars = 8; beat = 0.75; bar = 4 * beat; L = bars * bar; N = int(L * rate)
    pi2 = 6.283185307179586
    # chord roots as MIDI notes with their triad tones
    split("60 57 53 55 60 57 53 55", root, " ")
    split("0 4 7", major, " "); split("0 3 7", minor, " ")
    for (i = 0; i < N; i++) buf[i] = 0
    for (b = 1; b <= bars; b++) {
        r = root[b] + 0
        for (k = 1; k <= 3; k++) tri[k] = r + ((r == 57) ? minor[k] : major[k])
        t0 = (b - 1) * bar
        # pad: three soft voices with a slow swell that overlaps the next bar
        for (k = 1; k <= 3; k++) note(t0, bar * 1.5, midi(tri[k]), 0.05, "pad")
        # arpeggio: eighth notes climbing and falling through the chord
        split("1 2 3 2 1 2 3 2", pat, " ")
        for (e = 0; e < 8; e++) {
            m = tri[pat[e + 1] + 0] + 12 + ((e == 2 || e == 6) ? 12 : 0)
            note(t0 + e * beat / 2, 1.1, midi(m), 0.06, "pluck")
        }
        # bass on beats 1 and 3
        note(t0, 1.4, midi(r - 24), 0.16, "bass")
        note(t0 + 2 * beat, 1.4, midi(r - 24 + ((b % 2) ? 7 : 0)), 0.11, "bass")
    }
    for (i = 0; i < N; i++) printf "%.7f %.6f\n", i / rate, buf[i]
}
function midi(m) { return 440 * exp((m - 69) / 12 * log(2)) }
function note(start, dur, f, amp, kind,    s0, n, j, t, env, v, idx, w) {
    s0 = int(start * rate); n = int(dur * rate); w = pi2 * f / rate
    for (j = 0; j < n; j++) {
        t = j / rate
        if (kind == "pad") {
            env = sin(3.141592653589793 * j / n); env = env * env
            v = sin(w * j) + 0.15 * sin(2 * w * j)
        } else if (kind == "pluck") {
            env = exp(-t * 5) * (t < 0.005 ? t / 0.005 : 1)
            v = sin(w * j) + 0.3 * sin(2 * w * j) * exp(-t * 8)
        } else {
            env = exp(-t * 3) * (t < 0.01 ? t / 0.01 : 1)
            v = sin(w * j)
        }
        if (j > n - 2000) env *= (n - j) / 2000
        idx = (s0 + j) % N
        buf[idx] += amp * env * v
    }
}' > "$work/music.dat"
"${SOX[@]}" -t dat -r "$RATE" -c 1 "$work/music.dat" "${FMT[@]}" "$out/Music.wav" gain -n -14
