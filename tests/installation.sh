#!/usr/bin/env bash
# Installation dans un préfixe jetable : le programme installé démarre, la
# page de manuel se lit sans avertissement et se range dans whatis, les
# exemples sont tous là et chacun se dérive avec le programme installé,
# loin des sources.
#
#   tests/installation.sh REPERTOIRE_DE_CONSTRUCTION
set -euo pipefail
shopt -s nullglob

[ $# -eq 1 ] || { echo "usage : $0 REPERTOIRE_DE_CONSTRUCTION" >&2; exit 2; }
build=$1
racine=$(cd "$(dirname "$0")/.." && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefixe=$tmp/prefixe

reussis=0
echecs=0
ok() { reussis=$((reussis + 1)); echo "ok   $1"; }
ko() { echecs=$((echecs + 1)); echo "ÉCHEC $1"; }
fin() {
  echo "$reussis passed, $echecs failed"
  [ "$echecs" -eq 0 ]
  exit
}

if ! cmake --install "$build" --prefix "$prefixe" >"$tmp/install.log" 2>&1; then
  ko "cmake --install"
  sed 's/^/     /' "$tmp/install.log"
  fin
fi
ok "cmake --install"

programme=$prefixe/bin/Brolix
if [ ! -x "$programme" ]; then
  ko "bin/Brolix absent ou non exécutable"
  fin
fi
if "$programme" -V >"$tmp/version.out" 2>&1 && grep -q 'version 1\.0' "$tmp/version.out"; then
  ok "bin/Brolix -V"
else
  ko "bin/Brolix -V : statut non nul ou version absente"
  sed 's/^/     /' "$tmp/version.out"
fi

page=$prefixe/share/man/man1/Brolix.1
if [ ! -f "$page" ]; then
  ko "share/man/man1/Brolix.1 absente (construction configurée avant son arrivée ?)"
else
  # man -l lit la page installée ; --warnings remonte les fautes de roff.
  if ! command -v man >/dev/null 2>&1; then
    echo "man est introuvable : lecture de la page sautée"
  elif LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$tmp/man.out" 2>"$tmp/man.err" \
    && [ ! -s "$tmp/man.err" ] && grep -q 'CODE DE RETOUR' "$tmp/man.out"; then
    ok "page de manuel lisible, sans avertissement"
  else
    ko "page de manuel : man -l se plaint ou la page est incomplète"
    sed 's/^/     /' "$tmp/man.err"
  fi
  # Sans section NOM reconnue, apropos et whatis ignoreraient la page.
  if command -v lexgrog >/dev/null 2>&1; then
    if lexgrog "$page" | grep -q 'Brolix - '; then
      ok "page de manuel connue de whatis"
    else
      ko "page de manuel : lexgrog n'y trouve pas de section NOM"
    fi
  fi
fi

exemples=$prefixe/share/doc/Brolix/examples
manquants=()
for f in "$racine"/examples/*; do
  [ -f "$exemples/$(basename "$f")" ] || manquants+=("$(basename "$f")")
done
if [ ${#manquants[@]} -eq 0 ]; then
  ok "exemples installés"
else
  ko "exemples absents de share/doc/Brolix/examples : ${manquants[*]}"
fi

# Chaque exemple installé se dérive depuis un répertoire quelconque.
mkdir "$tmp/ailleurs"
for f in "$exemples"/*.l; do
  nom=$(basename "$f" .l)
  cp "$f" "$tmp/ailleurs/$nom.l"
  if (cd "$tmp/ailleurs" && "$programme" "-I:$nom.l" "-O:$nom.inc" >/dev/null 2>"$nom.err") \
    && grep -q '^#declare Arbre=union {' "$tmp/ailleurs/$nom.inc"; then
    ok "exemple installé $nom.l"
  else
    ko "exemple installé $nom.l"
    sed 's/^/     /' "$tmp/ailleurs/$nom.err"
  fi
done

fin
