#!/usr/bin/env bash
# Les images de la galerie du README (docs/*.png), rendues de nouveau :
#   scripts/galerie.sh BUILD_DIR [DOSSIER]
#
# Chaque exemple de examples/ par scripts/rendu.sh, avec examples/scene.pov,
# en 320 x 240 ; le pommier, l'image du haut du README, en 640 x 480. Puis le
# bosquet et la forêt de mélèzes, comme make bosquet et make foret (graines
# 1 à 5 ; cent copies en maillage de 6 côtés). meleze.l n'a pas d'image à
# lui : il sert au bosquet et à la forêt. Les images vont dans DOSSIER
# (docs par défaut), le temps de chacune est écrit.
#
# L'image de l'aperçu (docs/apercu.png) vient de Chromium, pas de POV-Ray :
#   scripts/apercu.sh --image docs/apercu.png BUILD_DIR examples/pommier.l
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage : $0 BUILD_DIR [DOSSIER]" >&2; exit 1; }
build=$1
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${2:-$racine/docs}
rendu=$racine/scripts/rendu.sh
mkdir -p "$dossier"

# rend NOM [VARIABLE=VALEUR...] -- ARGUMENTS DE rendu.sh
rend() {
  local nom=$1 debut
  shift
  debut=$(date +%s%N)
  env "$@" >"$build/galerie-$nom.log" 2>&1 \
    || { cat "$build/galerie-$nom.log" >&2; echo "galerie.sh : $nom a échoué" >&2; exit 1; }
  duree "$nom" "$debut"
}
# duree NOM DÉBUT : le temps passé depuis DÉBUT (date +%s%N), au centième.
duree() {
  local cs=$((($(date +%s%N) - $2) / 10000000))
  printf '%-12s %3d.%02d s\n' "$1" $((cs / 100)) $((cs % 100))
}

debut=$(date +%s%N)
for exemple in "$racine"/examples/*.l; do
  nom=$(basename "$exemple" .l)
  case $nom in
    meleze) continue ;;
    pommier) taille=(LARGEUR=640 HAUTEUR=480) ;;
    *) taille=(LARGEUR=320 HAUTEUR=240) ;;
  esac
  rend "$nom" "${taille[@]}" "$rendu" "$build" "$exemple" "$dossier/$nom.png"
done
rend bosquet LARGEUR=320 HAUTEUR=240 GRAINES="1 2 3 4 5" \
  "$rendu" "$build" "$racine/examples/meleze.l" "$dossier/bosquet.png"
rend foret LARGEUR=320 HAUTEUR=240 GRAINES="1 2 3 4 5" FORET=100 MAILLAGE=6 \
  "$rendu" "$build" "$racine/examples/meleze.l" "$dossier/foret.png"
duree "en tout" "$debut"
