#!/bin/sh
# Generates the gameplay's short sound effects with sox into content/Sounds/Game:
# touch (a soft tick), shot (a thump with a swish), merge (a rising pop),
# goal (a cup rattle and a bright two-note chime).
set -eu
out="$(dirname "$0")/../../content/Sounds/Game"
mkdir -p "$out"
rate=22050
sox -n -r $rate -c 1 -b 16 "$out/touch.wav" synth 0.05 sine 1400 fade q 0 0.05 0.04 vol 0.5
sox -n -r $rate -c 1 -b 16 "$out/shot.wav" synth 0.18 sine 180:60 synth 0.18 pinknoise mix fade q 0 0.18 0.15 vol 0.8
sox -n -r $rate -c 1 -b 16 "$out/merge.wav" synth 0.16 sine 520:1240 fade q 0.005 0.16 0.1 vol 0.6
sox -n -r $rate -c 1 -b 16 /tmp/quorl-rattle.wav synth 0.12 brownnoise fade q 0 0.12 0.1 vol 0.6
sox -n -r $rate -c 1 -b 16 /tmp/quorl-c1.wav synth 0.18 sine 1046.5 fade q 0 0.18 0.12 vol 0.5
sox -n -r $rate -c 1 -b 16 /tmp/quorl-c2.wav synth 0.35 sine 1568 fade q 0 0.35 0.3 vol 0.5
sox /tmp/quorl-rattle.wav /tmp/quorl-c1.wav /tmp/quorl-c2.wav "$out/goal.wav"
rm -f /tmp/quorl-rattle.wav /tmp/quorl-c1.wav /tmp/quorl-c2.wav
echo "sounds written to $out"
