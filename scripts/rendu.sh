#!/usr/bin/env bash
# Image PNG d'un fichier de définition, de bout en bout :
#   scripts/rendu.sh BUILD_DIR EXEMPLE.l [sortie.png]
#
# Lance BUILD_DIR/Brolix sur EXEMPLE.l, puis POV-Ray sur examples/scene.pov,
# qui inclut le modèle produit. Tout le travail se fait dans
# BUILD_DIR/rendu/NOM/ (NOM : le nom de l'exemple sans .l), hors des
# sources ; l'image va par défaut dans BUILD_DIR/rendu/NOM.png.
#
# Avec GRAINES, un bosquet : EXEMPLE.l est dérivé une fois par graine (une
# ligne « graine N » ajoutée à la fin d'une copie ; la dernière ligne
# l'emporte), dans arbre-1.inc, arbre-2.inc..., et examples/bosquet.inc
# pose les arbres côte à côte dans la même scène. Le travail se fait alors
# dans BUILD_DIR/rendu/NOM-bosquet/, l'image va dans NOM-bosquet.png.
#
# Variables d'environnement :
#   LARGEUR, HAUTEUR   taille de l'image en pixels (640 x 480)
#   ANTICRENELAGE      seuil d'anticrénelage de POV-Ray, entre 0 et 1 (0.3 ; 0 le coupe)
#   POVRAY             commande POV-Ray à lancer (povray)
#   SCENE              scène à utiliser à la place de examples/scene.pov
#   GRAINES            graines du bosquet, entiers séparés par des blancs
#                      (« 1 2 3 4 5 ») ; absente ou vide : un seul arbre
#   FORET              avec GRAINES, une forêt de FORET copies (examples/foret.inc) :
#                      chaque graine dérivée en maillage, les copies partagent
#                      ses triangles ; le travail va dans NOM-foret/
#   MAILLAGE           les côtés des tubes de la forêt (6)
set -euo pipefail

usage() {
  echo "usage : $0 BUILD_DIR EXEMPLE.l [sortie.png]" >&2
  exit 1
}
erreur() {
  echo "rendu.sh : $*" >&2
  exit 1
}

[ $# -ge 2 ] && [ $# -le 3 ] || usage
build=$1
exemple=$2
racine=$(cd "$(dirname "$0")/.." && pwd)
scene=${SCENE:-$racine/examples/scene.pov}
bosquet=$racine/examples/bosquet.inc
foret=${FORET:-}
maillage=${MAILLAGE:-6}
[ -z "$foret" ] || bosquet=$racine/examples/foret.inc
read -r -a graines <<<"${GRAINES:-}"
largeur=${LARGEUR:-640}
hauteur=${HAUTEUR:-480}
anticrenelage=${ANTICRENELAGE:-0.3}
povray=${POVRAY:-povray}

if ! command -v "$povray" >/dev/null 2>&1; then
  erreur "POV-Ray est introuvable (commande « $povray »)." \
    "Installez-le, par exemple sous Debian : sudo apt-get install povray"
fi
[ -x "$build/Brolix" ] || erreur "pas de programme $build/Brolix : lancez d'abord « make build »"
[ -f "$exemple" ] || erreur "fichier de définition introuvable : $exemple"
[ -f "$scene" ] || erreur "scène introuvable : $scene"
for g in "${graines[@]}"; do
  # Les chiffres seuls ; Brolix vérifie lui-même la borne (4294967295).
  [[ $g =~ ^[0-9]+$ ]] || erreur "GRAINES : « $g » n'est pas une graine (un entier de 0 à 4294967295)"
done
[ ${#graines[@]} -eq 0 ] || [ -f "$bosquet" ] || erreur "bosquet introuvable : $bosquet"
if [ -n "$foret" ]; then
  [[ $foret =~ ^[1-9][0-9]*$ ]] || erreur "FORET : « $foret » n'est pas un nombre de copies"
  [ ${#graines[@]} -gt 0 ] || erreur "FORET demande des GRAINES (« 1 2 3 4 5 »)"
  [[ $maillage =~ ^[0-9]+$ ]] || erreur "MAILLAGE : « $maillage » n'est pas un nombre de côtés"
fi
[[ $largeur =~ ^[1-9][0-9]*$ && $hauteur =~ ^[1-9][0-9]*$ ]] \
  || erreur "LARGEUR et HAUTEUR doivent être des nombres entiers positifs"
# Seuil d'anticrénelage : POV-Ray ne prend que 0.xxx ; 0 veut dire sans (-A).
if [[ $anticrenelage =~ ^0*\.?0*$ ]]; then
  option_aa=-A
elif [[ $anticrenelage =~ ^0?\.[0-9]+$ ]]; then
  option_aa=+A0.${anticrenelage#*.}
else
  erreur "ANTICRENELAGE doit valoir 0 (sans anticrénelage) ou un seuil entre 0 et 1," \
    "par exemple 0.3"
fi

base=$(basename "$exemple")
nom=${base%.l}
if [ -n "$foret" ]; then
  nom=$nom-foret
elif [ ${#graines[@]} -gt 0 ]; then
  nom=$nom-bosquet
fi
travail="$build/rendu/$nom"
sortie=${3:-$build/rendu/$nom.png}
mkdir -p "$travail" "$(dirname "$sortie")"
brolix=$(cd "$build" && pwd)/Brolix
sortie=$(cd "$(dirname "$sortie")" && pwd)/$(basename "$sortie")

# Brolix n'accepte que des noms de 79 caractères au plus : on travaille dans
# le répertoire de travail avec des noms courts. POV-Ray, de son côté, ne lit
# et n'écrit souvent que dans le répertoire courant (povray.conf).
cp "$scene" "$travail/scene.pov"
rm -f "$travail"/arbre.inc "$travail"/arbre-*.inc "$travail"/modele*.l "$travail/image.png"

# Brolix dans le répertoire de travail : derive ENTREE.l SORTIE.inc JOURNAL [PRÉCISION]
derive() {
  if ! (cd "$travail" && "$brolix" "-I:$1" "-O:$2" >"$3" 2>brolix.err); then
    # Brolix écrit en Latin-1 ; converti pour une console UTF-8.
    if [ "$(locale charmap 2>/dev/null)" = UTF-8 ] && command -v iconv >/dev/null 2>&1; then
      iconv -f ISO-8859-1 -t UTF-8 "$travail/brolix.err" >&2
    else
      cat "$travail/brolix.err" >&2
    fi
    erreur "Brolix a échoué sur $exemple${4:-} (écho complet dans $travail/$3)"
  fi
}

if [ ${#graines[@]} -eq 0 ]; then
  cp "$exemple" "$travail/modele.l"
  derive modele.l arbre.inc brolix.log
  entree=scene.pov
else
  i=0
  for g in "${graines[@]}"; do
    i=$((i + 1))
    # Une fin de ligne d'abord, au cas où la dernière ligne n'en aurait pas.
    { cat "$exemple"; printf '\ngraine %s\n' "$g"
      [ -z "$foret" ] || printf 'maillage %s\n' "$maillage"; } >"$travail/modele-$i.l"
    derive "modele-$i.l" "arbre-$i.inc" "brolix-$i.log" " avec la graine $g"
  done
  cp "$bosquet" "$travail/$(basename "$bosquet")"
  if [ -n "$foret" ]; then
    cat >"$travail/foret.pov" <<FIN
// Forêt de $base, $foret copies des graines ${graines[*]} (écrit par rendu.sh).
#version 3.7;
#declare Nombre_arbres = $i;
#declare Nombre_copies = $foret;
#declare Fichier_arbre = "foret.inc";
#include "scene.pov"
FIN
    entree=foret.pov
  else
    cat >"$travail/bosquet.pov" <<FIN
// Bosquet de $base, graines ${graines[*]} (écrit par rendu.sh).
#version 3.7;
#declare Nombre_arbres = $i;
#declare Fichier_arbre = "bosquet.inc";
#include "scene.pov"
FIN
    entree=bosquet.pov
  fi
fi

statut=0
(cd "$travail" && "$povray" "+I$entree" +Oimage.png +FN "+W$largeur" "+H$hauteur" \
  "$option_aa" -D -P >povray.log 2>&1) || statut=$?
# Les avertissements de POV-Ray sont montrés, sans le reste de son bavardage.
grep -E 'Warning:|Error' "$travail/povray.log" >&2 || true
if [ "$statut" -ne 0 ] || [ ! -s "$travail/image.png" ]; then
  erreur "POV-Ray a échoué (statut $statut) ; journal : $travail/povray.log"
fi

mv "$travail/image.png" "$sortie"
echo "Image écrite : $sortie"
