#!/bin/bash
# Une surface cpfg (le cas cpfg-surface-feuilles) lue par POV-Ray : son
# mesh2 déclaré dans l'union, ses object posés par matrice. Sauté (77)
# sans povray.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage : $0 CHEMIN/DE/Brolix" >&2; exit 2; }
command -v povray >/dev/null 2>&1 || { echo "povray absent : lecture sautée"; exit 77; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cas=$(cd "$(dirname "$0")/../cas/cpfg-surface-feuilles" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$cas"/entree/* "$tmp"
cd "$tmp"
"$brolix" -m plante.map plante.l plante.v >/dev/null 2>&1
if ! povray +Iplante.pov +Oimage.png +W8 +H8 -D -GA >journal.txt 2>&1 ||
  grep -qiE "parse error|warning" journal.txt; then
  echo "ÉCHEC : POV-Ray ne lit pas la surface"
  cat journal.txt
  exit 1
fi
echo "1 passed, 0 failed"
