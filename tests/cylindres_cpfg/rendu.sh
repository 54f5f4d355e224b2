#!/usr/bin/env bash
# Des cylindres généralisés d'un modèle cpfg, rendus par POV-Ray en petit :
# une tige rouge (trois points de contrôle) et, à son point du milieu, deux
# branches vertes qui ouvrent chacune leur cylindre dans leur [ ]. Le fond
# ne doit paraître nulle part le long de la tige, chaque branche doit
# toucher la tige (pas de fente à la fourche) et rester d'un seul tenant.
# Les couleurs sont plates (sans lumière) : un pixel est rouge, vert ou fond.
#
#   tests/cylindres_cpfg/rendu.sh CHEMIN/DE/Brolix
#
# Sans povray, le test est sauté (statut 77), sauf si CI est défini.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage : $0 CHEMIN/DE/Brolix" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if ! command -v povray >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : povray est introuvable alors que CI est défini (paquet Debian povray)"
    exit 1
  fi
  echo "povray est introuvable : rendu des cylindres généralisés sauté (paquet Debian povray)"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# La carte : l'entrée 1 rouge, la 2 verte, le fond (0) noir.
python3 -c "
import sys
c = bytearray(768)
c[3:6] = bytes([220, 30, 20])
c[6:9] = bytes([20, 200, 40])
sys.stdout.buffer.write(c)" >plante.map
# Symétrique : le cadre est centré sur la tige, la colonne du milieu de
# l'image la suit. La tige s'amincit, les branches partent de son rayon.
cat >plante.l <<'FIN'
Lsystem: 1
derivation length: 1
Axiom: ;(1)#(0.3)A
A --> @Gs f(1) @Gc(3) [+(50);(2)@Gs f(1.2) #(0.05) @Ge(4)] [-(50);(2)@Gs f(1.2) #(0.05) @Ge(4)] f(1) #(0.1) @Ge(3)
endlsystem
FIN
cat >plante.v <<'FIN'
line style: cylinder
contour sides: 12
viewpoint: 0,0,10
view reference point: 0,1,0
projection: parallel
FIN
if ! "$brolix" -m plante.map plante.l plante.v >brolix.out 2>brolix.err; then
  echo "ÉCHEC : Brolix refuse le modèle"; cat brolix.err; exit 1
fi
if ! povray +Iplante.pov +Oplante.ppm +FP +W121 +H121 -D -V -GS -GR -GD >povray.log 2>&1 ||
  grep -E -q 'Parse Error|Parse Warning|Possible' povray.log; then
  echo "ÉCHEC : POV-Ray se plaint"; grep -E -A3 'Error|Warning|Possible' povray.log; exit 1
fi
python3 - plante.ppm <<'FIN'
import sys
d = open(sys.argv[1], 'rb').read()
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
def sorte(x, y):
    r, g = px[3 * (y * w + x)], px[3 * (y * w + x) + 1]
    return 'r' if r > 100 and g < 100 else 'v' if g > 100 and r < 100 else '.'
fautes = []
# La tige le long de la colonne du milieu : rouge, ou vert où une branche
# la couvre, du premier pixel de la plante au dernier, sans trou.
col = [sorte(w // 2, y) for y in range(h)]
plante = [y for y in range(h) if col[y] != '.']
if len(plante) < h // 2:
    fautes.append('la tige est trop courte : %d pixels' % len(plante))
elif any(col[y] == '.' for y in range(plante[0], plante[-1] + 1)):
    fautes.append('le fond paraît le long de la tige : ' + ''.join(col))
# Chaque branche (une moitié de l'image) : ses pixels verts d'un seul
# tenant, et l'un d'eux à côté d'un pixel rouge.
for nom, xs in (('gauche', range(0, w // 2)), ('droite', range(w // 2 + 1, w))):
    verts = {(x, y) for x in xs for y in range(h) if sorte(x, y) == 'v'}
    if len(verts) < 20:
        fautes.append('branche %s absente (%d pixels verts)' % (nom, len(verts)))
        continue
    pile, vus = [next(iter(verts))], set()
    while pile:
        p = pile.pop()
        if p in vus: continue
        vus.add(p)
        x, y = p
        pile += [q for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)) if q in verts]
    if len(vus) != len(verts):
        fautes.append('branche %s en morceaux' % nom)
    touche = any(0 <= x + dx < w and 0 <= y + dy < h and sorte(x + dx, y + dy) == 'r'
                 for x, y in verts for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    if not touche:
        fautes.append('branche %s détachée de la tige' % nom)
for f in fautes: print('ÉCHEC ' + f)
print('%d passed, %d failed' % (3 - min(3, len(fautes)), len(fautes)))
sys.exit(1 if fautes else 0)
FIN
