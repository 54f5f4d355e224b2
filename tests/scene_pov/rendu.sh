#!/usr/bin/env bash
# La scène prête à rendre d'une vue cpfg, rendue par POV-Ray en tout petit :
# un modèle qui monte (+y) puis tourne à gauche (L, -x), comme la tortue de
# cpfg le trace pour F+F, doit monter dans l'image et partir vers la
# gauche ; twist, perspective, box: et les lumières changent le cadre comme
# cpfg. Les pixels clairs sont comptés par quart d'image.
#
#   tests/scene_pov/rendu.sh CHEMIN/DE/scene_pov_essai
#
# Sans povray, le test est sauté (statut 77), sauf si CI est défini.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage : $0 CHEMIN/DE/scene_pov_essai" >&2; exit 2; }
essai=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if ! command -v povray >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : povray est introuvable alors que CI est défini (paquet Debian povray)"
    exit 1
  fi
  echo "povray est introuvable : rendu des scènes cpfg sauté (paquet Debian povray)"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# Le modèle à la main, en unités du modèle : la tige de (0,0,0) à (0,1,0),
# puis le bras jusqu'à (-1,1,0), blancs sans égard aux lumières.
cat >arbre.inc <<'FIN'
#declare Arbre = union {
	cylinder { <0, 0, 0>, <0, 1, 0>, 0.08 }
	sphere { <0, 1, 0>, 0.08 }
	cylinder { <0, 1, 0>, <-1, 1, 0>, 0.08 }
	texture { pigment { color rgb 1 } finish { emission 1 diffuse 0 ambient 0 } }
}
FIN
boite="-1.08 -0.08 -0.08 0.08 1.08 0.08"

reussis=0
echecs=0
# NOM VUE ATTENDU : ATTENDU donne, pour les quarts haut-gauche, haut-droite,
# bas-gauche et bas-droite, « + » (des pixels clairs) ou « 0 » (aucun).
cas() {
  local nom=$1 vue=$2 attendu=$3
  printf '%b' "$vue" >"$nom.v"
  if ! "$essai" "$nom.v" arbre.inc $boite >"$nom.pov" 2>"$nom.err"; then
    echecs=$((echecs + 1)); echo "ÉCHEC $nom : la vue avertit"; cat "$nom.err"; return
  fi
  if ! povray "+I$nom.pov" "+O$nom.ppm" +FP +W64 +H48 -D -V -GS -GR -GD >"$nom.log" 2>&1 ||
    grep -E -q 'Parse Error|Parse Warning|Possible|Warning' "$nom.log"; then
    echecs=$((echecs + 1)); echo "ÉCHEC $nom : POV-Ray se plaint"
    grep -E -A3 'Error|Warning|Possible' "$nom.log" | sed 's/^/     /'; return
  fi
  local vu
  vu=$(python3 - "$nom.ppm" <<'FIN'
import sys
d = open(sys.argv[1], 'rb').read()
# En-tête P6 : quatre champs (et des commentaires), puis les pixels.
champs, i = [], 0
while len(champs) < 4:
    while d[i:i + 1].isspace(): i += 1
    if d[i:i + 1] == b'#':
        i = d.index(b'\n', i)
        continue
    j = i
    while not d[j:j + 1].isspace(): j += 1
    champs.append(d[i:j]); i = j
w, h = int(champs[1]), int(champs[2])
px = d[i + 1:]
quarts = [0, 0, 0, 0]
for y in range(h):
    for x in range(w):
        if px[3 * (y * w + x)] > 128:
            quarts[(2 if y >= h // 2 else 0) + (1 if x >= w // 2 else 0)] += 1
print(''.join('+' if q > 2 else '0' if q == 0 else '?' for q in quarts))
FIN
)
  if [ "$vu" = "$attendu" ]; then
    reussis=$((reussis + 1)); echo "ok   $nom ($vu)"
  else
    echecs=$((echecs + 1)); echo "ÉCHEC $nom : quarts $vu au lieu de $attendu"
  fi
}

# Vue par défaut (quarts haut-gauche, haut-droite, bas-gauche, bas-droite) :
# la tige à droite du centre, du bas en haut ; le bras en haut, vers la
# gauche. En miroir, le bras irait à droite ; la tête en bas, il serait en
# bas.
cas defaut "" "++0+"
# Les lignes les plus courantes des vues, dont deux lumières, dont un spot.
cas lumieres "projection: parallel\nviewpoint: 0,0,30\nview reference point: 0,0,0\nscale factor: 0.9\nlight: V: 1,0.5,1\nlight: O: -4.0 5.0 8.0 A:0 0 0 D: 1 0.3 0.3 P: -4 -4 -8 0 40\n" "++0+"
cas perspective "projection: perspective\nviewing angle: 40\nviewpoint: 0,0,20\n" "++0+"
# twist 90 degrés : la caméra tourne dans le sens direct, le modèle dans
# l'autre ; la tige va à droite en bas, le bras monte à droite.
cas torsion "twist: 900\n" "0+++"
# Vu de derrière (-z), la gauche de la tortue passe à droite de l'image :
# la tige à gauche, le bras en haut vers la droite.
cas derriere "viewpoint: 0,0,-10\n" "+++0"
# box: fixe le volume cadré, centré en (-2,2) : le modèle, de x -1 à 0 et
# de y 0 à 1, tient dans le quart bas-droit.
cas boite "box: x: -5,1 y: -1,5 z: -1,1\n" "000+"
echo "$reussis passed, $echecs failed"
[ "$echecs" -eq 0 ]
