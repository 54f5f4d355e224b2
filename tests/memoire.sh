#!/usr/bin/env bash
# Manque de mémoire : message et statut 1, jamais de plantage, et l'ancien
# fichier scène reste intact.
set -euo pipefail
brolix=$(realpath "$1")
# Sous AddressSanitizer, la limite de mémoire virtuelle n'a pas de sens.
# Statut 77 : sauté (ctest le compte ainsi).
if grep -q __asan_init "$brolix"; then echo "sauté sous AddressSanitizer"; exit 77; fi
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
cd "$travail"
ok=0; ko=0
verifie() { # nom, fichier, message attendu sur stderr[, limite en Ko]
  printf 'ancien\n' > arbre.inc
  set +e
  (ulimit -v "${4:-200000}"; "$brolix" -I:"$2" > /dev/null 2> err.txt)
  rc=$?
  set -e
  if [ "$rc" = 1 ] && [ "$(cat err.txt)" = "$3" ] && [ "$(cat arbre.inc)" = ancien ] \
     && [ "$(ls -A | sort | tr '\n' ' ')" = "$(printf '%s\n' "$2" arbre.inc err.txt | sort | tr '\n' ' ')" ]; then
    ok=$((ok + 1))
  else
    ko=$((ko + 1)); echo "ÉCHEC $1 : statut $rc"; cat err.txt; ls -A
  fi
  rm "$2"
}
printf 'niveau 10000000\nA [[[[[[[[A\n' > pile.l
verifie pile pile.l "$(printf 'Erreur dans push \nimpossible d'"'"'alluoer la memoire! ')"
printf 'niveau 100000000\nA AF\nF F\n' > profond.l
verifie derivation profond.l "defaut d'allocation de memoire - arret"
# Dans un morceau tracé par un autre fil : le groupe [B] descend de vingt
# millions de niveaux. 700 Mo laissent partager la course entre les fils.
printf 'niveau 20000000\nA F[B]F\nB BF\nF F\n' > morceau.l
BROLIX_FILS=4 BROLIX_GRAIN=1 verifie morceau morceau.l "defaut d'allocation de memoire - arret" 700000
echo "$ok passed, $ko failed"
[ "$ko" = 0 ]
