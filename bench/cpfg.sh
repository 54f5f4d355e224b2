#!/usr/bin/env bash
# Deux modèles de la bibliothèque cpfg, leur derivation length relevée, par
# leur propre ligne de commande : modules dérivés par seconde et mémoire
# maximale, l'écho et la scène écrits, sur un fil et sur tous les cœurs.
#   bench/cpfg.sh BUILD [DOSSIER des modèles, ../shared/cpfg par défaut]
# Sauté si le dossier manque (les modèles ne sont pas dans le dépôt).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
racine=${2:-${CPFG:-../shared/cpfg}}
[ -d "$racine/modeles" ] && racine="$racine/modeles"
if [ ! -d "$racine" ]; then
  echo "bench cpfg : pas de dossier de modèles ($racine), sauté"
  exit 0
fi
brolix=$(realpath "$build/Brolix")
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
# modèle, longueur
charges=("01-Introduction__01-quadratic-Koch 7" "02-Mod-vis-3D__10-sympodial 400")
printf '%-34s %5s %6s %10s %8s %12s %8s\n' "modèle" "long." "fils" "modules" "s" "modules/s" "Mo max"
for c in "${charges[@]}"; do
  set -- $c
  nom=$1 longueur=$2
  [ -d "$racine/$nom" ] || { echo "bench cpfg : $nom absent, sauté"; continue; }
  rm -rf "$travail/m" && cp -r "$racine/$nom" "$travail/m"
  l=$(grep -m1 -E '^\s*cpfg ' "$travail/m/specifications" | sed 's/^\s*cpfg //')
  fichier_l=$(tr ' ' '\n' <<<"$l" | grep -m1 '\.l$')
  sed -i -E "s/^(derivation length:).*/\1 $longueur/" "$travail/m/$fichier_l"
  for fils in 1 "$(nproc)"; do
    # shellcheck disable=SC2086
    ( cd "$travail/m" && BROLIX_FILS=$fils /usr/bin/time -f '%e %M' -o ../temps \
        "$brolix" $l > ../echo )
    read -r s ko < "$travail/temps"
    modules=$(python3 -c '
import re, sys
t = open(sys.argv[1], encoding="latin-1").read()
m = re.search(r"on lance la moulinette\n(.*)\nfin de la moulinette", t, re.S)
print(len(re.sub(r"\([^)]*\)|\s", "", m.group(1))) if m else 0)' "$travail/echo")
    printf '%-34s %5s %6s %10s %8s %12.0f %8.0f\n' "${nom#*__}" "$longueur" "$fils" "$modules" "$s" \
      "$(python3 -c "print($modules / max($s, 0.001))")" "$(python3 -c "print($ko / 1024)")"
  done
done
