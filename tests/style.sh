#!/usr/bin/env bash
# Le style de l'arbre : chaque source suit .clang-format, et clang-tidy (les
# vérifications de .clang-tidy) ne trouve rien dans src/.
#   tests/style.sh SOURCES BUILD
# Sans clang-format ni clang-tidy, le test est sauté (statut 77).
set -uo pipefail
sources=$1
build=$2
command -v clang-format >/dev/null && command -v clang-tidy >/dev/null \
  && command -v run-clang-tidy >/dev/null || { echo "clang-format ou clang-tidy absent"; exit 77; }
cd "$sources"
statut=0
fichiers=$(git ls-files '*.cpp' '*.hpp' 2>/dev/null || find src tests bench -name '*.[ch]pp')
if ! clang-format --dry-run -Werror $fichiers; then
  echo "des sources ne suivent pas .clang-format : clang-format -i FICHIER"
  statut=1
fi
[ -f "$build/compile_commands.json" ] || { echo "pas de $build/compile_commands.json"; exit 1; }
sortie=$(run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$sources/src/.*\\.cpp\$" 2>&1)
if grep -q 'warning:\|error:' <<<"$sortie"; then
  grep -A3 'warning:\|error:' <<<"$sortie"
  statut=1
fi
exit $statut
