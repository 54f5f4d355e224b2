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
verifie() { # nom, fichier, message attendu sur stderr[, limite en Ko[, début seul]]
  printf 'ancien\n' > arbre.inc
  set +e
  (ulimit -v "${4:-200000}"; "$brolix" -I:"$2" > /dev/null 2> err.txt)
  rc=$?
  set -e
  erreur=$(cat err.txt)
  # Le message d'un modèle au-delà du budget dit des nombres qui dépendent
  # de la machine : seul son début est comparé.
  [ -n "${5:-}" ] && erreur=${erreur:0:${#3}}
  if [ "$rc" = 1 ] && [ "$erreur" = "$3" ] && [ "$(cat arbre.inc)" = ancien ] \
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
# La notation des livres : tout ce qui grandit avec le modèle s'arrête au
# budget de la course, sur son message, avant que la mémoire manque (aucune
# allocation refusée : le message du manque ne paraît pas).
livre() { printf 'lsystem: 1\nderivation length: %s\naxiom: %s\n%s\nendlsystem\n' "$@"; }
memoire=$(printf 'M\xE9moire insuffisante pour ')
livre 4294967295 A 'A --> A B' > niveaux.l
verifie niveaux niveaux.l "$memoire$(printf 'd\xE9river ce mod\xE8le : au niveau ')" 200000 debut
livre 1 A $'homomorphism\nmaximum depth: 4294967295\nA --> A' > image.l
verifie homomorphisme image.l "$memoire$(printf "tracer ce mod\xE8le : l'homomorphisme \xE0 la profondeur ")" 200000 debut
livre 4294967295 A 'A --> [A' > etats.l
verifie etats etats.l "$memoire$(printf 'tracer ce mod\xE8le : ')" 200000 debut
livre 100000000 '{A' 'A --> fA' > polygone.l
verifie polygone polygone.l "$memoire$(printf 'tracer ce mod\xE8le : un polygone ouvert de ')" 200000 debut
livre 100000000 A 'A --> {.fA' > polygones.l
verifie polygones polygones.l "$memoire$(printf 'tracer ce mod\xE8le : ')" 200000 debut
# Un "%" qui paraît au cinquante millionième niveau, sans rien d'ouvert.
livre 4294967295 'A(50000000)' $'A(n) : n > 0 --> A(n-1)\nA(n) : n == 0 --> %' > coupe.l
verifie coupe coupe.l "$memoire$(printf 'd\xE9river ce mod\xE8le : au niveau ')" 200000 debut
# En glTF, les listes du JSON attendent sur le disque comme le tampon : trois
# cent mille sphères (un fichier de 45 Mo) tiennent dans 200 Mo.
livre 300000 A 'A --> @O(0.1)f(1)+(1)A' > spheres.l
set +e
(ulimit -v 200000; "$brolix" -I:spheres.l -O:spheres.glb > /dev/null 2> err.txt)
rc=$?
set -e
if [ "$rc" = 0 ] && [ "$(head -c 4 spheres.glb)" = glTF ] && [ ! -s err.txt ]; then
  ok=$((ok + 1))
else
  ko=$((ko + 1)); echo "ÉCHEC glTF en mémoire bornée : statut $rc"; cat err.txt
fi
rm -f spheres.l spheres.glb err.txt
# Le glTF compact (-C) écrit ses poses à mesure, par réserves bornées :
# quatre millions de tiges (128 Mo de poses, un fichier de 58 Mo) tiennent
# dans 100 Mo.
printf 'axiome A\nniveau 21\nA F[+A][-A]\nF F\nangle1 20\n' > compact.l
set +e
(ulimit -v 100000; "$brolix" -C -I:compact.l -O:compact.glb > /dev/null 2> err.txt)
rc=$?
set -e
if [ "$rc" = 0 ] && [ "$(head -c 4 compact.glb)" = glTF ] && [ ! -s err.txt ]; then
  ok=$((ok + 1))
else
  ko=$((ko + 1)); echo "ÉCHEC glTF compact en mémoire bornée : statut $rc"; cat err.txt
fi
rm -f compact.l compact.glb err.txt
# Le glTF sur plusieurs fils : ce que le Glb écrit entre deux morceaux part
# à mesure ; cent trente mille feuilles sans tige (un fichier de 105 Mo)
# tiennent sous 64 Mo de mémoire résidente, sur quatre fils.
livre 17 A 'A --> A[+(1){.-f(1).+(120)f(1).+(120)f(1).}]f(0.01)A' > feuilles.l
rss=$(BROLIX_FILS=4 python3 -c '
import os, subprocess, sys
p = subprocess.Popen([sys.argv[1], "-I:feuilles.l", "-O:feuilles.glb"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, statut, usage = os.wait4(p.pid, 0)
print(usage.ru_maxrss if statut == 0 else -1)' "$brolix")
if [ "$rss" -gt 0 ] && [ "$rss" -lt 65536 ] && [ "$(head -c 4 feuilles.glb)" = glTF ]; then
  ok=$((ok + 1))
else
  ko=$((ko + 1)); echo "ÉCHEC glTF sur plusieurs fils en mémoire bornée : $rss Ko"
fi
rm -f feuilles.l feuilles.glb
echo "$ok passed, $ko failed"
[ "$ko" = 0 ]
