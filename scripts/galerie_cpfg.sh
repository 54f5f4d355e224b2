#!/usr/bin/env bash
# Les images cpfg de la galerie (docs/cpfg_NOM.png), rendues de nouveau :
#   scripts/galerie_cpfg.sh [DOSSIER]
#
# DOSSIER (../shared/cpfg par défaut, vu de la racine du dépôt) tient
# modeles/ (les dossiers de la bibliothèque vlab) et attendu/ (les dessins de
# cpfg lui-même, attendu/MODELE/X.png). Chaque modèle de la liste est copié
# dans build/galerie-cpfg/travail/NOM/ (ses fichiers ne sont jamais touchés
# sur place), passé à Brolix par sa propre ligne de commande (la première
# ligne « cpfg ... » après « * » de son fichier specifications, cpfg
# remplacé par Brolix), puis la scène X.pov que Brolix écrit à côté de X.inc
# est rendue par POV-Ray : docs/cpfg_NOM.png. Seul notre rendu va dans
# docs/ ; à côté, dans build/galerie-cpfg/NOM.png (jamais dans le dépôt),
# notre rendu et le dessin de cpfg côte à côte, pour comparer.
#
# Les images ont la hauteur de celles de la galerie (240 pixels) et les
# proportions de la fenêtre de cpfg : celles de « -w X Y » sur sa ligne,
# sinon celles de sa fenêtre par défaut (390 x 267 dans ses dessins) ; le
# cadrage se compare ainsi tel quel.
#
# Variables d'environnement :
#   BUILD              le dossier de construction (build)
#   HAUTEUR            hauteur des images (240)
#   LARGEUR            largeur de toutes les images, à la place des
#                      proportions de la fenêtre de cpfg
#   ANTICRENELAGE      seuil d'anticrénelage de POV-Ray (0.3)
#   MODELES            à la place de la liste, des paires MODELE:NOM
#                      séparées par des blancs (pour essayer d'autres modèles)
#   SORTIE             le dossier des images (docs)
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
erreur() {
  echo "galerie_cpfg.sh : $*" >&2
  exit 1
}
[ $# -le 1 ] || erreur "usage : $0 [DOSSIER]"
source_cpfg=${1:-$racine/../shared/cpfg}
build=${BUILD:-$racine/build}
hauteur=${HAUTEUR:-240}
anticrenelage=${ANTICRENELAGE:-0.3}
sortie=${SORTIE:-$racine/docs}

# Les douze modèles, variés : une courbe, deux feuilles, un arbre en 3D
# (matières et fonctions), une phyllotaxie de disques, un signal qui fait
# fleurir ; puis des surfaces (une feuille texturée, des folioles, les
# fleurs et les fruits de Mycelis), des cylindres généralisés (un lis, une
# fronde) et des requêtes à la tortue ; le nom court est celui de l'image.
liste="01-Introduction__01-quadratic-Koch:koch
01-Introduction__05-compound-homo:feuille_composee
01-Introduction__07-fractal-ferns:fougeres
02-Mod-vis-3D__10-sympodial:sympodial
07-Open__05-phyllotaxis-Vogel:vogel
04-Signaling__09-mycelis-schematic:mycelis
02-Mod-vis-3D__06-comp-leaf-perspective:feuille_texturee
02-Mod-vis-3D__08-leaf-pos:folioles
04-Signaling__10-mycelis-realistic:mycelis_realiste
03-inverse-modeling__01-herb-lily:lis
03-inverse-modeling__03-pallaea:pallaea
06-Enviro-sensitive__query-position:requetes"
read -r -d '' -a paires <<<"${MODELES:-$liste}" || true

command -v povray >/dev/null 2>&1 \
  || erreur "POV-Ray est introuvable ; sous Debian : sudo apt-get install povray"
[ -x "$build/Brolix" ] || erreur "pas de programme $build/Brolix : lancez d'abord « make build »"
modeles=$source_cpfg/modeles
[ -d "$modeles" ] || modeles=$source_cpfg
[ -d "$modeles" ] || erreur "dossier des modèles introuvable : $source_cpfg"
brolix=$(cd "$build" && pwd)/Brolix
galerie=$build/galerie-cpfg
mkdir -p "$galerie" "$sortie"
sortie=$(cd "$sortie" && pwd)

# Les mots de la ligne de cpfg du fichier specifications, cpfg ôté.
ligne_cpfg() {
  awk '{ t = $0; gsub(/^[ \t\r]+|[ \t\r]+$/, "", t) }
       t == "*" { etoile = 1; next }
       etoile && t ~ /^cpfg[ \t]/ { sub(/^cpfg[ \t]+/, "", t); print t; exit }' "$1"
}

# Notre image et celle de cpfg côte à côte, celle de cpfg ramenée à notre
# hauteur (moyenne des pixels) ; Python seul, sans paquet : PNG 8 bits RVB.
cote_a_cote() {
  python3 - "$@" <<'FIN'
import struct, sys, zlib

def lis(nom):
    d = open(nom, "rb").read()
    i, idat, tete = 8, b"", None
    while i < len(d):
        n, t = struct.unpack(">I4s", d[i:i + 8])
        if t == b"IHDR":
            tete = struct.unpack(">IIBBBBB", d[i + 8:i + 21])
        elif t == b"IDAT":
            idat += d[i + 8:i + 8 + n]
        i += 12 + n
    w, h, prof, genre = tete[:4]
    if prof != 8 or genre not in (2, 6):
        sys.exit("%s : PNG 8 bits RVB attendu" % nom)
    k = 3 if genre == 2 else 4
    brut, ligne, lignes, p = zlib.decompress(idat), bytearray(w * k), [], 0
    for _ in range(h):
        f, cur = brut[p], bytearray(brut[p + 1:p + 1 + w * k])
        p += 1 + w * k
        for x in range(w * k):
            a = cur[x - k] if x >= k else 0
            b, c = ligne[x], ligne[x - k] if x >= k else 0
            if f == 1: cur[x] = (cur[x] + a) & 255
            elif f == 2: cur[x] = (cur[x] + b) & 255
            elif f == 3: cur[x] = (cur[x] + (a + b) // 2) & 255
            elif f == 4:
                e = a + b - c
                pa, pb, pc = abs(e - a), abs(e - b), abs(e - c)
                cur[x] = (cur[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        ligne = cur
        lignes.append([tuple(cur[x * k:x * k + 3]) for x in range(w)])
    return w, h, lignes

def reduit(img, h2):
    w, h, px = img
    w2 = max(1, round(w * h2 / h))
    sortie = []
    for y in range(h2):
        y0, y1 = y * h // h2, max(y * h // h2 + 1, (y + 1) * h // h2)
        rang = []
        for x in range(w2):
            x0, x1 = x * w // w2, max(x * w // w2 + 1, (x + 1) * w // w2)
            s, n = [0, 0, 0], (y1 - y0) * (x1 - x0)
            for yy in range(y0, y1):
                for v in px[yy][x0:x1]:
                    s[0] += v[0]; s[1] += v[1]; s[2] += v[2]
            rang.append(tuple(c // n for c in s))
        sortie.append(rang)
    return w2, h2, sortie

def fenetre(img):
    # Le dessin de cpfg est sa fenêtre posée sur une page blanche : on la
    # découpe (les pixels qui ne sont pas blancs), la page entière sinon.
    w, h, px = img
    ys = [y for y in range(h) if any(v != (255, 255, 255) for v in px[y])]
    if not ys:
        return img
    xs = [x for x in range(w) if any(px[y][x] != (255, 255, 255) for y in ys)]
    return xs[-1] - xs[0] + 1, ys[-1] - ys[0] + 1, [r[xs[0]:xs[-1] + 1] for r in px[ys[0]:ys[-1] + 1]]

a, b, nom = sys.argv[1:4]
gauche = lis(a)
droite = reduit(fenetre(lis(b)), gauche[1])
w, h = gauche[0] + 4 + droite[0], gauche[1]
brut = bytearray()
for y in range(h):
    brut.append(0)
    for v in gauche[2][y] + [(128, 128, 128)] * 4 + droite[2][y]:
        brut.extend(v)
def bloc(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
open(nom, "wb").write(b"\x89PNG\r\n\x1a\n" + bloc(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                      + bloc(b"IDAT", zlib.compress(bytes(brut), 9)) + bloc(b"IEND", b""))
FIN
}

# rend MODELE NOM : le modèle dans sa copie, Brolix, POV-Ray, les deux images.
rend() {
  local modele=$1 nom=$2 debut mots l x pov
  debut=$(date +%s%N)
  [ -f "$modeles/$modele/specifications" ] || erreur "$modele : pas de fichier specifications"
  read -r -a mots <<<"$(ligne_cpfg "$modeles/$modele/specifications")"
  [ ${#mots[@]} -gt 0 ] || erreur "$modele : pas de ligne cpfg dans specifications"
  l=""
  for x in "${mots[@]}"; do
    case $x in -I:*.l) l=${x#-I:}; break ;; *.l) l=$x; break ;; esac
  done
  [ -n "$l" ] || erreur "$modele : pas de fichier .l dans sa ligne de cpfg"
  # La fenêtre de cpfg : -w X Y, ou 390 x 267.
  local fx=390 fy=267 i largeur=${LARGEUR:-}
  for ((i = 0; i + 2 < ${#mots[@]}; i++)); do
    [ "${mots[i]}" = -w ] && fx=${mots[i + 1]} fy=${mots[i + 2]}
  done
  [[ $fx =~ ^[1-9][0-9]*$ && $fy =~ ^[1-9][0-9]*$ ]] || erreur "$modele : -w $fx $fy"
  [ -n "$largeur" ] || largeur=$(((2 * hauteur * fx + fy) / (2 * fy)))
  local travail=$galerie/travail/$nom
  rm -rf "$travail"
  mkdir -p "$travail"
  cp -R "$modeles/$modele/." "$travail/"
  (cd "$travail" && "$brolix" "${mots[@]}" >brolix.log 2>brolix.err) \
    || { cat "$travail/brolix.err" >&2; erreur "$modele : Brolix a échoué (voir $travail)"; }
  # La scène : celle que Brolix vient d'écrire (sa première ligne le dit).
  pov=$(cd "$travail" && grep -l '^// Scene POV-Ray ecrite par Brolix' -- *.pov | head -n 1)
  [ -n "$pov" ] || erreur "$modele : Brolix n'a pas écrit de scène .pov"
  (cd "$travail" && povray "+I$pov" +Oimage.png +FN "+W$largeur" "+H$hauteur" \
    "+A$anticrenelage" -D -P >povray.log 2>&1) \
    || erreur "$modele : POV-Ray a échoué (journal : $travail/povray.log)"
  cp "$travail/image.png" "$sortie/cpfg_$nom.png"
  local dessin
  dessin=$source_cpfg/attendu/$modele/$(basename "$l" .l).png
  if [ -f "$dessin" ]; then
    cote_a_cote "$travail/image.png" "$dessin" "$galerie/$nom.png"
  else
    echo "galerie_cpfg.sh : $modele : pas de dessin de cpfg ($dessin)" >&2
  fi
  local cs=$((($(date +%s%N) - debut) / 10000000))
  printf '%-12s %3d.%02d s  %s\n' "$nom" $((cs / 100)) $((cs % 100)) "$sortie/cpfg_$nom.png"
}

for paire in "${paires[@]}"; do
  rend "${paire%%:*}" "${paire##*:}"
done
echo "Côte à côte (notre rendu, puis cpfg) : $galerie/"
