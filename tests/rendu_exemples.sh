#!/usr/bin/env bash
# Chaque exemple de examples/ va jusqu'à l'image : Brolix puis POV-Ray sur
# examples/scene.pov, par scripts/rendu.sh, en tout petit (32 x 24) ; de
# même un bosquet (GRAINES) de examples/bosquet.inc, et une scène qui
# apporte ses propres objets avant d'inclure examples/scene.pov.
# Échoue sur un statut non nul, une image absente ou de la mauvaise taille,
# une erreur ou un avertissement de POV-Ray dans son journal.
#
#   tests/rendu_exemples.sh CHEMIN/DE/Brolix
#
# Sans povray, le test est sauté (statut 77), sauf si CI est défini.
set -euo pipefail
shopt -s nullglob

[ $# -eq 1 ] || { echo "usage : $0 CHEMIN/DE/Brolix" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
racine=$(cd "$(dirname "$0")/.." && pwd)
rendu=$racine/scripts/rendu.sh

if ! command -v povray >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : povray est introuvable alors que CI est défini (paquet Debian povray)"
    echo "0 passed, 1 failed"
    exit 1
  fi
  echo "povray est introuvable : rendu des exemples sauté (paquet Debian povray)"
  echo "0 passed, 0 failed, 1 skipped"
  exit 77
fi

# Un répertoire de construction à part, pour ne rien mêler à BUILD/rendu/.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ln -s "$brolix" "$tmp/Brolix"

reussis=0
echecs=0
ok() { reussis=$((reussis + 1)); echo "ok   $1"; }
ko() { echecs=$((echecs + 1)); echo "ÉCHEC $1"; }

# Largeur et hauteur d'un PNG, lues dans son en-tête IHDR.
taille_png() {
  local t
  t=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${t:0:8}))x$((16#${t:8:8}))"
}

for exemple in "$racine"/examples/*.l; do
  nom=$(basename "$exemple" .l)
  image=$tmp/$nom.png
  if ! LARGEUR=32 HAUTEUR=24 ANTICRENELAGE=0 "$rendu" "$tmp" "$exemple" "$image" \
    >"$tmp/$nom.out" 2>&1; then
    ko "$nom : rendu.sh a échoué"
    sed 's/^/     /' "$tmp/$nom.out"
    continue
  fi
  journal=$tmp/rendu/$nom/povray.log
  if grep -E 'Parse Error|Parse Warning|Possible|Warning:' "$journal" >/dev/null; then
    ko "$nom : POV-Ray se plaint"
    grep -E -A3 'Error|Warning:' "$journal" | sed 's/^/     /'
    continue
  fi
  if [ "$(head -c 8 "$image" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    ko "$nom : $image n'est pas un PNG"
    continue
  fi
  t=$(taille_png "$image")
  if [ "$t" != 32x24 ]; then
    ko "$nom : image de $t au lieu de 32x24"
    continue
  fi
  ok "$nom"
done

# Sans POV-Ray, le script s'arrête avant Brolix, avec le nom du paquet.
mkdir -p "$tmp/sans"
if POVRAY=/chemin/absent/povray "$rendu" "$tmp" "$racine/examples/arbre.l" \
  "$tmp/sans/image.png" >"$tmp/sans.out" 2>&1; then
  ko "povray absent : statut 0"
elif ! grep -q 'apt-get install povray' "$tmp/sans.out"; then
  ko "povray absent : message sans le paquet à installer"
  sed 's/^/     /' "$tmp/sans.out"
elif [ -e "$tmp/sans/image.png" ]; then
  ko "povray absent : une image a tout de même été écrite"
else
  ok "povray absent : message et statut 1"
fi

# Un fichier de définition refusé par Brolix ne donne pas d'image, même
# quand un rendu précédent du même nom a laissé son arbre.inc.
cp "$racine/examples/arbre.l" "$tmp/casse.l"
LARGEUR=32 HAUTEUR=24 "$rendu" "$tmp" "$tmp/casse.l" "$tmp/casse-1.png" >/dev/null 2>&1 || true
echo "Q Z" >>"$tmp/casse.l"
if LARGEUR=32 HAUTEUR=24 "$rendu" "$tmp" "$tmp/casse.l" "$tmp/casse-2.png" \
  >"$tmp/casse.out" 2>&1; then
  ko "définition refusée : statut 0"
elif [ -e "$tmp/casse-2.png" ]; then
  ko "définition refusée : image écrite depuis l'ancien modèle"
elif ! grep -q 'La regle d.evolution de Z n.existe pas' "$tmp/casse.out"; then
  ko "définition refusée : le diagnostic de Brolix n'est pas montré"
  sed 's/^/     /' "$tmp/casse.out"
else
  ok "définition refusée : diagnostic, statut 1, pas d'image"
fi

# Une scène qui apporte ses propres feuille, fleur, fruit et textures, avant
# d'inclure examples/scene.pov : la scène les garde (#ifndef) au lieu de les
# redéclarer, et les siens servent au modèle. Chaque objet apporté a une
# boîte reconnaissable, vérifiée après l'include ; une texture n'a rien de
# tel, mais elle doit au moins passer là où le modèle la nomme.
# rendu.sh copie la scène donnée sous le nom scene.pov : celle-ci inclut la
# scène fournie sous un autre nom, copiée d'avance dans le répertoire de
# travail (POV-Ray ne lit parfois que là).
mkdir -p "$tmp/propres" "$tmp/rendu/propres"
cp "$racine/examples/scene.pov" "$tmp/rendu/propres/scene-fournie.pov"
cat >"$tmp/propres/propres.l" <<'FIN'
axiome F[+L][-R]P
niveau 0
texture F:Jeune_bois
objet L:Feuille
objet R:Fleur
objet P:Fruit
texture L:Texture_feuille_claire
FIN
cat >"$tmp/propres/scene.pov" <<'FIN'
#version 3.7;
#declare Vert = texture { pigment { color rgb <0.1, 0.5, 0.1> } }
#declare Jeune_bois = texture { pigment { color rgb <0.3, 0.2, 0.1> } }
#declare Texture_feuille_claire = texture { Vert }
#declare Feuille = box { <-0.11, 0, 0>, <0.11, 1, 0.01> texture { Vert } }
#declare Fleur = sphere { 0.5 * y, 0.33 pigment { color rgb 1 } }
#declare Fruit = sphere { 0.5 * y, 0.44 pigment { color rgb <1, 0, 0> } }
#include "scene-fournie.pov"
#if (abs(max_extent(Feuille).x - 0.11) > 1e-6 | abs(max_extent(Fleur).x - 0.33) > 1e-6
     | abs(max_extent(Fruit).x - 0.44) > 1e-6)
  #error "scene.pov redeclare un objet que la scene incluante a deja"
#end
FIN
if ! SCENE=$tmp/propres/scene.pov LARGEUR=32 HAUTEUR=24 ANTICRENELAGE=0 "$rendu" "$tmp" \
  "$tmp/propres/propres.l" "$tmp/propres.png" >"$tmp/propres.out" 2>&1; then
  ko "scène aux objets apportés : rendu.sh a échoué"
  sed 's/^/     /' "$tmp/propres.out"
  grep -E -A3 'Error' "$tmp/rendu/propres/povray.log" 2>/dev/null | sed 's/^/     /' || true
elif grep -E -A3 'Parse Error|Parse Warning|Possible|Warning:' \
  "$tmp/rendu/propres/povray.log" >"$tmp/propres.plaintes"; then
  ko "scène aux objets apportés : POV-Ray se plaint"
  sed 's/^/     /' "$tmp/propres.plaintes"
else
  ok "scène aux objets apportés : scene.pov les garde"
fi

# Des feuilles en polygones, penchées dans tous les sens, sans tige : POV-Ray
# doit les montrer. Il laisse tomber sans un mot un polygon dont les sommets
# écrits ne sont pas dans un même plan à 1e-10 près ; blanches sur du noir,
# elles doivent couvrir une part de l'image.
mkdir -p "$tmp/feuilles"
cat >"$tmp/feuilles/feuilles.l" <<'FIN'
lsystem: feuilles
derivation length: 2
axiom: A
A --> /(11)&(7)B/(37)&(23)B/(61)^(41)B\(13)&(71)B+(29)/(53)B-(17)&(31)B
B --> [{.-f.+f.+f.-|-f.+f.+f.}]f(0.3)
endlsystem
angle1 22.5
FIN
cat >"$tmp/feuilles/scene.pov" <<'FIN'
#version 3.7;
global_settings { assumed_gamma 1.0 }
#include "arbre.inc"
#declare Centre = (min_extent(Arbre) + max_extent(Arbre)) / 2;
camera { location Centre - 1.3 * z look_at Centre }
background { color rgb 0 }
object { Arbre texture { pigment { color rgb 1 } finish { ambient 1 diffuse 0 } } }
FIN
if ! (cd "$tmp/feuilles" && "$brolix" -I:feuilles.l -O:arbre.inc >/dev/null 2>&1 &&
      povray -D +FP -W64 -H48 +Ofeuilles.ppm scene.pov >povray.log 2>&1); then
  ko "feuilles penchées : Brolix ou POV-Ray a échoué"
  tail -5 "$tmp/feuilles/povray.log" | sed 's/^/     /'
else
  part=$(python3 - "$tmp/feuilles/feuilles.ppm" <<'FIN'
import sys
d = open(sys.argv[1], 'rb').read()
# En-tête P6 : quatre champs, puis les pixels.
champs, i = [], 0
while len(champs) < 4:
    while d[i:i + 1].isspace(): i += 1
    j = i
    while not d[j:j + 1].isspace(): j += 1
    champs.append(d[i:j]); i = j
px = d[i + 1:]
print(round(100 * sum(1 for k in range(0, len(px), 3) if px[k] > 128) / (len(px) // 3)))
FIN
)
  if [ "$part" -lt 5 ]; then
    ko "feuilles penchées : POV-Ray n'en montre presque rien ($part % de l'image)"
  else
    ok "feuilles penchées : POV-Ray les montre ($part % de l'image)"
  fi
fi

# Une feuille vue du côté que ni le soleil ni la lumière d'appoint
# n'éclairent, dans la scène fournie : un carré en deux triangles (la
# notation des livres, dans l'union Arbre), penché vers le soleil, que la
# caméra voit par-dessous. Éclairée des deux côtés, elle est verte au centre
# de l'image ; sans cela elle était noire (0), avec la seule lumière du
# ciel d'un vert sombre (moins de 40).
mkdir -p "$tmp/dessous"
cat >"$tmp/dessous/feuille.l" <<'FIN'
lsystem: feuille
derivation length: 0
axiom: ;(1)&(63.4349){.f.+(90)f.+(90)f.+(90)f.}
endlsystem
texture 1:Texture_feuille
FIN
cp "$racine/examples/scene.pov" "$tmp/dessous/scene.pov"
if ! (cd "$tmp/dessous" && "$brolix" -I:feuille.l -O:arbre.inc >/dev/null 2>&1 &&
      povray -D +FP -W32 -H24 -A +Ofeuille.ppm scene.pov >povray.log 2>&1); then
  ko "feuille vue de dessous : Brolix ou POV-Ray a échoué"
  tail -5 "$tmp/dessous/povray.log" | sed 's/^/     /'
elif grep -E -A3 'Parse Error|Parse Warning|Possible|Warning:' \
  "$tmp/dessous/povray.log" >"$tmp/dessous.plaintes"; then
  ko "feuille vue de dessous : POV-Ray se plaint"
  sed 's/^/     /' "$tmp/dessous.plaintes"
else
  read -r rouge vert bleu < <(python3 - "$tmp/dessous/feuille.ppm" <<'FIN'
import sys
d = open(sys.argv[1], 'rb').read()
# En-tête P6 : quatre champs, entre des lignes de commentaire (#), puis
# les pixels.
champs, i = [], 0
while len(champs) < 4:
    while d[i:i + 1].isspace(): i += 1
    if d[i:i + 1] == b'#':
        i = d.index(b'\n', i)
        continue
    j = i
    while not d[j:j + 1].isspace(): j += 1
    champs.append(d[i:j]); i = j
w = int(champs[1])
px = d[i + 1:]
# Les 4 x 4 pixels du centre, sur la feuille : leur couleur moyenne.
zone = [px[3 * (y * w + x):3 * (y * w + x) + 3] for y in range(10, 14) for x in range(14, 18)]
print(*(sum(c[k] for c in zone) // len(zone) for k in range(3)))
FIN
) || true
  if [ -z "${bleu:-}" ]; then
    ko "feuille vue de dessous : image illisible"
  elif [ "$vert" -lt 60 ] || [ "$vert" -le "$rouge" ] || [ "$vert" -le "$bleu" ]; then
    ko "feuille vue de dessous : pas verte (rgb $rouge $vert $bleu au centre)"
  else
    ok "feuille vue de dessous : verte (rgb $rouge $vert $bleu au centre)"
  fi
fi

# Bosquet (GRAINES) : feuillu.l porte déjà « graine 5 ». La graine ajoutée
# l'emporte : avec 5, le premier arbre est celui du rendu seul (plus haut) ;
# avec 6, un autre. Une graine seule donne un objet, pas une union d'un
# objet, dont POV-Ray se plaindrait.
bosquet_ok() { # NOM GRAINES
  local nom=$1 graines=$2
  if ! GRAINES=$graines LARGEUR=32 HAUTEUR=24 ANTICRENELAGE=0 "$rendu" "$tmp" \
    "$racine/examples/feuillu.l" "$tmp/$nom.png" >"$tmp/$nom.out" 2>&1; then
    ko "$nom : rendu.sh a échoué"
    sed 's/^/     /' "$tmp/$nom.out"
  elif grep -E -A3 'Parse Error|Parse Warning|Possible|Warning:' \
    "$tmp/rendu/feuillu-bosquet/povray.log" >"$tmp/$nom.plaintes"; then
    ko "$nom : POV-Ray se plaint"
    sed 's/^/     /' "$tmp/$nom.plaintes"
  elif [ "$(taille_png "$tmp/$nom.png")" != 32x24 ]; then
    ko "$nom : pas d'image de 32x24"
  else
    return 0
  fi
  return 1
}
travail=$tmp/rendu/feuillu-bosquet
if bosquet_ok bosquet "5 6"; then
  if ! cmp -s "$travail/arbre-1.inc" "$tmp/rendu/feuillu/arbre.inc"; then
    ko "bosquet : la graine 5 ne redonne pas le feuillu seul"
  elif cmp -s "$travail/arbre-1.inc" "$travail/arbre-2.inc"; then
    ko "bosquet : les graines 5 et 6 donnent le même arbre"
  else
    ok "bosquet de deux graines, la graine ajoutée l'emporte"
  fi
fi
bosquet_ok bosquet-seul "3" && ok "bosquet d'une seule graine"

# Forêt (FORET) : chaque graine en maillage, des copies qui partagent ses
# triangles ; POV-Ray lit tout sans se plaindre.
if ! FORET=6 GRAINES="1 2" LARGEUR=32 HAUTEUR=24 ANTICRENELAGE=0 "$rendu" "$tmp" \
  "$racine/examples/meleze.l" "$tmp/foret.png" >"$tmp/foret.out" 2>&1; then
  ko "forêt : rendu.sh a échoué"
  sed 's/^/     /' "$tmp/foret.out"
elif grep -E -A3 'Parse Error|Parse Warning|Possible|Warning:' \
  "$tmp/rendu/meleze-foret/povray.log" >"$tmp/foret.plaintes"; then
  ko "forêt : POV-Ray se plaint"
  sed 's/^/     /' "$tmp/foret.plaintes"
elif ! grep -q 'mesh2' "$tmp/rendu/meleze-foret/arbre-2.inc"; then
  ko "forêt : les arbres ne sont pas en maillage"
else
  ok "forêt de six copies de deux graines, en maillage"
fi

# Une graine refusée (par le script ou par Brolix) ne donne pas d'image.
while IFS='|' read -r graines message; do
  if GRAINES=$graines LARGEUR=32 HAUTEUR=24 "$rendu" "$tmp" "$racine/examples/feuillu.l" \
    "$tmp/refus.png" >"$tmp/refus.out" 2>&1; then
    ko "GRAINES=« $graines » : statut 0"
  elif [ -e "$tmp/refus.png" ]; then
    ko "GRAINES=« $graines » : une image a tout de même été écrite"
  elif ! grep -q "$message" "$tmp/refus.out"; then
    ko "GRAINES=« $graines » : message attendu absent ($message)"
    sed 's/^/     /' "$tmp/refus.out"
  else
    ok "GRAINES=« $graines » refusée"
  fi
done <<'FIN'
1 x|« x » n'est pas une graine
1 4294967296|Graine incorrecte : un entier de 0
FIN

echo "$reussis passed, $echecs failed"
[ "$echecs" -eq 0 ]
