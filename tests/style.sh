#!/usr/bin/env bash
# Le style de l'arbre : chaque source suit .clang-format, aucun fichier de
# src/ ne passe 400 lignes, et clang-tidy (les vérifications de .clang-tidy,
# dont une fonction en 80 lignes au plus) ne trouve rien dans src/.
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
# Un fichier de src/ tient en 400 lignes : un module, une tâche.
for f in $(git ls-files 'src/*.cpp' 'src/*.hpp' 2>/dev/null || find src -name '*.[ch]pp'); do
  n=$(wc -l <"$f")
  if [ "$n" -gt 400 ]; then
    echo "$f : $n lignes, plus de 400"
    statut=1
  fi
done
[ -f "$build/compile_commands.json" ] || { echo "pas de $build/compile_commands.json"; exit 1; }
sortie=$(run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$sources/src/.*\\.cpp\$" 2>&1)
if grep -q 'warning:\|error:' <<<"$sortie"; then
  grep -A3 'warning:\|error:' <<<"$sortie"
  statut=1
fi
exit $statut
