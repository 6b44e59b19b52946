#!/usr/bin/env bash
# Generates the game's sound clips with sox into the addressable assets:
#   Sound/SE/click  - a short soft UI click
#   Sound/SE/shot   - the flick of a shot
#   Sound/SE/merge  - the pop of two balls merging
#   Sound/SE/goal   - a bright rising chime for the hole
#   Sound/SE/fall   - a falling slide-whistle as the ball drops off the green
#   Sound/BGM/main  - a calm 8-second music loop
# Run from anywhere; the output is committed, so the build never needs sox.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../Addressables/Sound"
mkdir -p "$out/SE" "$out/BGM"
fmt=(-r 22050 -c 1 -b 16)

sox -n "${fmt[@]}" "$out/SE/click.wav" synth 0.05 sine 1800 fade q 0.002 0.05 0.04 gain -6
sox -n "${fmt[@]}" "$out/SE/shot.wav" synth 0.18 sine 500:180 fade q 0.005 0.18 0.12 gain -4
sox -n "${fmt[@]}" "$out/SE/merge.wav" synth 0.12 sine 660:1320 fade q 0.003 0.12 0.08 gain -5
sox -n "${fmt[@]}" "$out/SE/goal.wav" synth 0.5 sine 988:1319 fade q 0.005 0.5 0.3 gain -6
sox -n "${fmt[@]}" "$out/SE/fall.wav" synth 0.9 sine 880:140 tremolo 9 35 fade q 0.01 0.9 0.45 gain -7

# Music: a soft chord progression (C, Am, F, G), two seconds each, as Vorbis.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
i=0
for chord in "261.63 329.63 392.00" "220.00 261.63 329.63" "174.61 220.00 261.63" "196.00 246.94 293.66"; do
    set -- $chord
    sox -n "${fmt[@]}" "$tmp/$i.wav" synth 2 sine "$1" sine "$2" sine "$3" remix - \
        fade q 0.3 2 0.4 tremolo 4 20 gain -14
    i=$((i + 1))
done
sox "$tmp/0.wav" "$tmp/1.wav" "$tmp/2.wav" "$tmp/3.wav" -C 0 "$out/BGM/main.ogg"
echo "sounds written to $out"
