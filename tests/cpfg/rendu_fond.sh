#!/usr/bin/env bash
# L'include d'un modèle cpfg qui a un anneau, des étiquettes et une scène de
# fond (l'entrée du cas cpfg-fond-pov), lu et rendu en tout petit par
# POV-Ray : aucune faute de lecture, aucun avertissement, et la police des
# étiquettes trouvée.
#
#   tests/cpfg/rendu_fond.sh CHEMIN/DE/Brolix
#
# Sans povray, le test est sauté (statut 77), sauf si CI est défini.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage : $0 CHEMIN/DE/Brolix" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
entree=$(cd "$(dirname "$0")/../cas/cpfg-fond-pov/entree" && pwd)
if ! command -v povray >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : povray est introuvable alors que CI est défini (paquet Debian povray)"
    exit 1
  fi
  echo "povray est introuvable : rendu de l'include sauté (paquet Debian povray)"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$entree"/* "$tmp"/
cd "$tmp" || exit 1
if ! "$brolix" -m plante.map plante.l plante.v >brolix.log 2>&1; then
  echo "ÉCHEC : Brolix refuse le modèle"
  cat brolix.log
  exit 1
fi
# Les objets attendus dans l'include, puis la lecture de POV-Ray.
for objet in 'disc {' 'text { ttf' 'box {' 'cone {' 'polygon {'; do
  grep -q "$objet" plante.inc || { echo "ÉCHEC : pas de « $objet » dans plante.inc"; exit 1; }
done
if ! povray +Iplante.pov +Oplante.png +W64 +H48 -D -GS -GR >povray.log 2>&1; then
  echo "ÉCHEC : POV-Ray refuse la scène"
  cat povray.log
  exit 1
fi
if grep -v 'Warning Stream' povray.log | grep -qi 'warning\|error'; then
  echo "ÉCHEC : POV-Ray avertit"
  cat povray.log
  exit 1
fi
echo "1 passed, 0 failed"
