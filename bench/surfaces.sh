#!/usr/bin/env bash
# 10 000 feuilles en surfaces (~l, un .s d'un carreau) face à 10 000 en
# polygones ({ . f . f . } de forme voisine) : tailles de l'include et du
# .glb, temps de Brolix et temps de lecture par POV-Ray (image 1 × 1).
#   bench/surfaces.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
feuilles() {  # $1 : le tracé d'une feuille
  cat <<L
Lsystem: 1
derivation length: 5
Axiom: #(0.02)B(0)
B(n) : n<4 --> B(n+1)B(n+1)B(n+1)B(n+1)B(n+1)B(n+1)B(n+1)B(n+1)B(n+1)B(n+1)
B(n) : n==4 --> F(0.01)[+(40)$1]/(137.5)
endlsystem
L
}
feuilles "~l" >surface.l
feuilles "{.-(20)f(0.5).+(40)f(0.5).+(140)f(0.5).+(40)f(0.5).}" >polygone.l
cat >vue.v <<V
angle increment: 30
initial color: 2
line style: cylinder
viewpoint: 0,0,200
view reference point: 0,50,0
light: V: 0 0 1
surface: l feuille.s 1 4 4
V
cat >feuille.s <<S
-0.3 0.3 0 1 0 0.1
CONTACT POINT X: 0 Y: 0 Z: 0
END POINT X: 0 Y: 0 Z: 0
HEADING X: 0 Y: 1 Z: 0
UP X: 0 Y: 0 Z: -1
SIZE: 1
feuille
TOP COLOR: 0 DIFFUSE: 0 BOTTOM COLOR: 0 DIFFUSE: 0
AL: ~ A: ~ AR: ~
L: ~ R: ~
BL: ~ B: ~ BR: ~
0 1 0  0 1 0  0 1 0  0 1 0
-0.3 0.66 0.05  -0.1 0.66 0.1  0.1 0.66 0.1  0.3 0.66 0.05
-0.3 0.33 0.05  -0.1 0.33 0.1  0.1 0.33 0.1  0.3 0.33 0.05
0 0 0  0 0 0  0 0 0  0 0 0
S
secondes() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
printf "%-10s %12s %12s %10s %14s\n" forme "include (o)" "glb (o)" "Brolix (s)" "POV-Ray (s)"
for forme in surface polygone; do
  t=$(secondes "$build/Brolix" $forme.l vue.v)
  "$build/Brolix" $forme.l vue.v -O:$forme.glb >/dev/null 2>&1
  pov="sauté (sans povray)"
  if command -v povray >/dev/null 2>&1; then
    pov=$(secondes povray +I$forme.pov +O$forme.png +W1 +H1 -D -GA)
  fi
  printf "%-10s %12s %12s %10s %14s\n" $forme "$(stat -c %s $forme.inc)" \
    "$(stat -c %s $forme.glb)" "$t" "$pov"
done
