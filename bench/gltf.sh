#!/usr/bin/env bash
# Le glTF du buisson 16 (bench/buisson-16-glb.l, 976 561 tiges) : tubes
# maillés (-O:x.glb) contre glTF compact (-C : tiges instanciées,
# quantifiées, compressées). Pour chaque forme : taille du fichier, temps
# d'un fil (BROLIX_FILS=1) et de tous les cœurs (par défaut), leur rapport,
# mémoire maximale ; le meilleur de REPETITIONS courses (3).
#   bench/gltf.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
brolix=$(cd "$build" && pwd)/Brolix
repetitions=${REPETITIONS:-3}
travail=$build/bench-gltf
rm -rf "$travail"
mkdir -p "$travail"
cp bench/buisson-16-glb.l "$travail/buisson.l"
# Le meilleur temps et la plus grande mémoire de n courses : « s Mo ».
mesure() { # FILS OPTION...
  local fils=$1 meilleur= memoire=0 s ko
  shift
  for _ in $(seq "$repetitions"); do
    (cd "$travail" && BROLIX_FILS=$fils /usr/bin/time -f "%e %M" -o temps.txt \
      "$brolix" "$@" -I:buisson.l -O:buisson.glb >/dev/null)
    read -r s ko <"$travail/temps.txt"
    meilleur=$(awk -v a="${meilleur:-$s}" -v b="$s" 'BEGIN { print (b < a ? b : a) }')
    memoire=$(awk -v a="$memoire" -v b="$ko" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "$meilleur $memoire"
}
printf '%-10s %10s %10s %12s %8s %10s\n' forme "Mo fichier" "1 fil s" "tous cœurs s" rapport \
  "mémoire Mo"
for forme in tubes compact; do
  option=()
  [ "$forme" = tubes ] || option=(-C)
  read -r un m1 < <(mesure 1 "${option[@]}")
  read -r tous mt < <(mesure "$(nproc)" "${option[@]}")
  taille=$(stat -c %s "$travail/buisson.glb")
  awk -v f="$forme" -v t="$taille" -v u="$un" -v a="$tous" -v m1="$m1" -v mt="$mt" \
    'BEGIN { m = m1 > mt ? m1 : mt;
             printf "%-10s %10.1f %10.2f %12.2f %8.2f %10.0f\n", f, t / 1e6, u, a, u / a, m / 1024 }'
done
rm -f "$travail/buisson.glb"
