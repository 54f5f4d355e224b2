#!/usr/bin/env bash
# Cylindres contre maillage, dans POV-Ray : le buisson de bench/ au niveau
# 12 (39 061 tiges), un arbre puis cent copies, rendus en 320 x 240.
# Pour chaque forme : taille du fichier, temps de lecture (Parse Time de
# POV-Ray), de rendu (Trace Time), mémoire maximale et temps total.
#   bench/maillage.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v povray >/dev/null 2>&1 || { echo "povray absent : mesure du maillage sautée"; exit 0; }
brolix=$(cd "$build" && pwd)/Brolix
travail=$build/bench-maillage
rm -rf "$travail"
mkdir -p "$travail"
sed 's/^niveau 16/niveau 12/' bench/buisson-16-q0.l >"$travail/buisson.l"
formes=("cylindres:0" "maillage 3:3" "maillage 6:6")
for f in "${formes[@]}"; do
  n=${f#*:}
  { cat "$travail/buisson.l"; [ "$n" = 0 ] || printf 'maillage %s\n' "$n"; } >"$travail/m$n.l"
  (cd "$travail" && "$brolix" "-I:m$n.l" "-O:m$n.inc" >/dev/null)
done
printf '%-12s %7s %10s %10s %10s %10s %10s\n' forme copies "Mo fichier" "lecture s" "rendu s" \
  "mémoire Mo" "total s"
for f in "${formes[@]}"; do
  nom=${f%%:*}
  n=${f#*:}
  for copies in 1 100; do
    cat >"$travail/s$n-$copies.pov" <<FIN
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "m$n.inc"
camera { location <5, 4, -12> look_at <5, 0.5, 5> }
light_source { <10, 20, -10> color rgb 1 }
background { color rgb <0.7, 0.8, 1> }
#for (I, 0, $copies - 1)
  object { Arbre pigment { color rgb <0.5, 0.35, 0.2> }
           translate <mod(I, 10) * 1.1, 0, div(I, 10) * 1.1> }
#end
FIN
    (cd "$travail" && /usr/bin/time -f "%e %M" -o temps.txt \
      povray -D -W320 -H240 "+Os$n-$copies.png" "s$n-$copies.pov" >journal.txt 2>&1)
    lecture=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$travail/journal.txt" |
      sed -n 's/.*Parse Time:.*(\([0-9.]*\) seconds).*/\1/p' | head -1)
    rendu=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$travail/journal.txt" |
      sed -n 's/.*Trace Time:.*(\([0-9.]*\) seconds).*/\1/p' | head -1)
    read -r total ko <"$travail/temps.txt"
    taille=$(stat -c %s "$travail/m$n.inc")
    awk -v n="$nom" -v c="$copies" -v t="$taille" -v l="$lecture" -v r="$rendu" -v k="$ko" \
      -v s="$total" 'BEGIN { printf "%-12s %7s %10.1f %10s %10s %10.0f %10s\n", n, c, t / 1e6, l, r, k / 1024, s }'
  done
done
