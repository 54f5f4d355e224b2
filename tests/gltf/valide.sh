#!/usr/bin/env bash
# Chaque exemple de examples/ écrit en glTF (-O:NOM.glb), et en glTF compact
# (-C -O:NOM-C.glb), puis lu par le
# validateur de Khronos (npm gltf-validator) : aucune erreur permise.
#
#   tests/gltf/valide.sh CHEMIN/DE/Brolix DOSSIER_NPM
#
# DOSSIER_NPM : où make test a installé les paquets de tests/gltf. Sans eux
# (ou sans node), le test est sauté (statut 77), sauf si CI est défini.
set -euo pipefail
shopt -s nullglob
[ $# -eq 2 ] || { echo "usage : $0 CHEMIN/DE/Brolix DOSSIER_NPM" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
npm_dir=$2
racine=$(cd "$(dirname "$0")/../.." && pwd)

if ! command -v node >/dev/null 2>&1 || [ ! -d "$npm_dir/node_modules/gltf-validator" ]; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : node ou gltf-validator absent alors que CI est défini (make test l'installe avec npm)"
    echo "0 passed, 1 failed"
    exit 1
  fi
  echo "node ou gltf-validator absent : validation glTF sautée (make test l'installe avec npm)"
  echo "0 passed, 0 failed, 1 skipped"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
n=0
for exemple in "$racine"/examples/*.l; do
  nom=$(basename "$exemple" .l)
  cp "$exemple" "$tmp/$nom.l"
  # Puis le même en glTF compact (-C : tiges instanciées, quantifiées,
  # compressées).
  for compact in "" -C; do
    if ! (cd "$tmp" && "$brolix" $compact "-I:$nom.l" "-O:$nom$compact.glb" >/dev/null 2>"$nom.err"); then
      echo "ÉCHEC $nom $compact : Brolix a échoué"
      sed 's/^/     /' "$tmp/$nom.err"
      echo "$n passed, 1 failed"
      exit 1
    fi
    n=$((n + 1))
  done
done
# Les glTF attendus des cas de bout en bout (un modèle cpfg et ses matières).
for attendu in "$racine"/tests/cas/*/attendu/fichiers/*.glb; do
  cas=$(basename "$(dirname "$(dirname "$(dirname "$attendu")")")")
  cp "$attendu" "$tmp/cas-$cas.glb"
  n=$((n + 1))
done
if NODE_PATH="$npm_dir/node_modules" node "$racine/tests/gltf/valide.js" "$tmp"/*.glb; then
  echo "$n passed, 0 failed"
else
  echo "ÉCHEC : le validateur trouve des erreurs"
  echo "0 passed, $n failed"
  exit 1
fi
