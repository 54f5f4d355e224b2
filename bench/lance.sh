#!/usr/bin/env bash
# make bench : mesures de vitesse et de mémoire (hors des tests).
#   bench/lance.sh BUILD [--repetitions N] [CHARGE...]
# Avec BALAYAGE=N, vérifie aussi N millions de nombres contre snprintf.
# Puis le buisson sur tous les cœurs face au plafond de la machine
# (bench/plafond.sh), vers /dev/null et un tube (bench/tubes.sh), cylindres et maillage lus par POV-Ray (bench/maillage.sh), le
# glTF du buisson 16 maillé ou compact (bench/gltf.sh), et l'arbre
# de Honda face au paquet npm lindenmayer (bench/pair/compare.sh,
# installé dans BUILD/bench-pair) ; SANS_PAIR=1 le saute.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
python3 bench/mesure.py "$build/Brolix" "$build/bench-travail" "$@"
if [ -f bench/bench_nombre.cpp ]; then
  cmake --build "$build" --target bench_nombre >/dev/null
  if [ -n "${BALAYAGE:-}" ]; then
    "$build/bench_nombre" --balayage "$BALAYAGE"
  else
    "$build/bench_nombre"
  fi
fi
if [ -f bench/bench_langage.cpp ]; then
  cmake --build "$build" --target bench_langage >/dev/null
  "$build/bench_langage"
fi
# Le maillage (mesh2 et glTF) sur un fil et sur tous les cœurs.
bench/maillage_fils.sh "$build"
# Tous les cœurs face au plafond de la machine (des courses indépendantes).
bench/plafond.sh "$build"
# La scène vers /dev/null et vers un tube, un fil contre tous les cœurs.
bench/tubes.sh "$build"
# Un modèle à contextes (hogeweg-55) sur un fil et sur tous les cœurs.
bench/contextes.sh "$build"
# Deux modèles de la bibliothèque cpfg (sautés sans leur dossier).
bench/cpfg.sh "$build"
bench/surfaces.sh "$build"
# Une chaîne sans crochet d'un modèle cpfg : un fil face à tous les cœurs.
bench/chaine.sh "$build"
if [ -f bench/bench_cpfg.cpp ]; then
  cmake --build "$build" --target bench_cpfg >/dev/null
  "$build/bench_cpfg"
fi
# Cylindres contre maillage dans POV-Ray (sauté sans povray).
bench/maillage.sh "$build"
# Le glTF du buisson 16 : tubes maillés contre glTF compact (-C).
bench/gltf.sh "$build"
if [ -z "${SANS_PAIR:-}" ]; then
  bench/pair/compare.sh "$build"
fi
