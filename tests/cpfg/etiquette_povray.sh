#!/usr/bin/env bash
# Les étiquettes de plus de 255 caractères (l'entrée du cas
# cpfg-hostile-format-immense), lues et rendues en tout petit par POV-Ray :
# un littéral plus long, il le refuse (« String too long »).
#
#   tests/cpfg/etiquette_povray.sh CHEMIN/DE/Brolix
#
# Sans povray, le test est sauté (statut 77), sauf si CI est défini.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage : $0 CHEMIN/DE/Brolix" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
entree=$(cd "$(dirname "$0")/../cas/cpfg-hostile-format-immense/entree" && pwd)
if ! command -v povray >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : povray est introuvable alors que CI est défini (paquet Debian povray)"
    exit 1
  fi
  echo "povray est introuvable : rendu des étiquettes sauté (paquet Debian povray)"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$entree"/* "$tmp"/
cd "$tmp" || exit 1
if ! "$brolix" plante.l plante.v >brolix.log 2>&1; then
  echo "ÉCHEC : Brolix refuse le modèle"
  cat brolix.log
  exit 1
fi
grep -q 'text { ttf "timrom.ttf" concat(' plante.inc ||
  { echo "ÉCHEC : pas d'étiquette en morceaux dans plante.inc"; exit 1; }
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
