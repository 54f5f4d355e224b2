#!/usr/bin/env bash
# Fiabilité de Brolix, après la suite normale :
#   1. toute la suite ctest sur une construction ASan + UBSan ;
#   2. fuzzing libFuzzer du chargement, de la vérification et de la génération,
#      des deux notations puis des modèles cpfg ;
#   3. acceptation par POV-Ray de grammaires tirées au hasard, avec un fil et
#      partagées entre quatre ;
#   4. la dérivation partagée contre celle d'un seul fil (differentiel.py),
#      à 2, 4 et 15 fils et aux grains 1, 7 et par défaut, dont une série
#      qui réécrit les crochets et les accolades ;
#   5. les cas de bout en bout et le différentiel sous ThreadSanitizer ;
#   6. la course partagée face aux réglages hostiles (fils_hostiles.py) :
#      temps rapportés à un seul fil, mémoire, ulimit -v, disque plein.
# Une étape dont l'outil manque est sautée avec un message, sauf en CI
# (CI=true), où l'outil doit être là.
#
# Usage : tests/fiabilite.sh BUILD_DIR
# Variables : FUZZ_SECONDES (60), FUZZ_CPFG_SECONDES (45), ACCEPTATION_NOMBRE (400),
#             DIFFERENTIEL_NOMBRE (300), DIFFERENTIEL_CROCHETS (300),
#             JOBS (nproc).
set -euo pipefail

[ $# -eq 1 ] || { echo "usage : $0 BUILD_DIR" >&2; exit 2; }
racine=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
fuzz_secondes=${FUZZ_SECONDES:-60}
fuzz_cpfg_secondes=${FUZZ_CPFG_SECONDES:-45}
acceptation_nombre=${ACCEPTATION_NOMBRE:-400}
differentiel_nombre=${DIFFERENTIEL_NOMBRE:-300}
differentiel_crochets=${DIFFERENTIEL_CROCHETS:-300}
en_ci=${CI:-}

passes=0
echecs=0
sautes=0
debut=$SECONDS

reussi() { echo "fiabilite : OK   $*"; passes=$((passes + 1)); }
rate() { echo "fiabilite : ÉCHEC $*"; echecs=$((echecs + 1)); }
# Un outil manque : sauté en local, échec en CI.
manque() {
  if [ "$en_ci" = true ]; then
    rate "$1 (outil absent en CI : $2)"
  else
    echo "fiabilite : SAUTÉ $1 ($2)"
    sautes=$((sautes + 1))
  fi
}

# Un rapport de sanitizer doit faire échouer, jamais passer pour un statut 1
# ordinaire de Brolix : code de sortie à part, et le journal est fouillé.
export ASAN_OPTIONS=detect_leaks=1:exitcode=86:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86
export LSAN_OPTIONS=suppressions=$racine/tests/lsan.supp:print_suppressions=0
motif_rapport='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer'

# construit REPERTOIRE NOM DRAPEAUX_CXX DRAPEAUX_LIEN : une construction
# instrumentée du programme et des tests ; faux (et la fin du journal) si
# elle échoue.
construit() {
  local rep=$1 nom=$2 journal=$build/fiabilite-$2.log
  echo "== $nom : construction dans $rep"
  if ! cmake -S "$racine" -B "$rep" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$3" \
      -DCMAKE_EXE_LINKER_FLAGS="$4" >"$journal" 2>&1 ||
    ! cmake --build "$rep" -j "$jobs" >>"$journal" 2>&1; then
    tail -30 "$journal"
    return 1
  fi
}

# --- 1. Sanitizers -----------------------------------------------------------
etape_sanitizers() {
  local asan=$build-asan journal=$build-asan/ctest.log
  local drapeaux="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
  if ! construit "$asan" sanitizers "$drapeaux" "-fsanitize=address,undefined"; then
    rate "sanitizers : la construction ASan + UBSan échoue"
    return
  fi
  # Les paquets npm de la construction principale servent aussi ici (glTF,
  # aperçu).
  [ -d "$build/npm" ] && ln -sfn "$(cd "$build/npm" && pwd)" "$asan/npm"
  local statut=0
  (cd "$asan" && ctest --output-on-failure -j "$jobs" >"$journal" 2>&1) || statut=$?
  grep -E 'tests passed|tests failed|Failed|Passed|\*\*\*' "$journal" | tail -15 || true
  if grep -qE "$motif_rapport" "$journal"; then
    grep -E -A12 "$motif_rapport" "$journal" | head -60
    rate "sanitizers : rapport ASan/UBSan (journal $journal)"
  elif [ "$statut" -ne 0 ]; then
    rate "sanitizers : la suite échoue sous ASan + UBSan (journal $journal)"
  else
    reussi "sanitizers : toute la suite passe sous ASan + UBSan"
  fi
}

# --- 2. Fuzzing --------------------------------------------------------------
# lance_cible NOM CIBLE DICTIONNAIRE CORPUS SECONDES DELAI [ASAN_OPTIONS en plus] :
# une cible construite, lancée pour un temps borné sur un corpus de travail
# neuf (le corpus livré n'est pas touché), graine fixe : deux lancers partent
# du même point.
lance_cible() {
  local nom=$1 rep=$fz/${1// /-} secondes=$5 asan=$ASAN_OPTIONS${7:+:$7}
  rm -rf "$rep/travail" "$rep/trouvailles"
  mkdir -p "$rep/travail" "$rep/trouvailles"
  cp "$fz/construction/$2" "$rep/cible"
  local statut=0
  (cd "$rep" && ASAN_OPTIONS=$asan ./cible -seed=1 -max_total_time="$secondes" -timeout="$6" \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$3" \
    -artifact_prefix="$rep/trouvailles/" travail "$4" >"$rep/journal.log" 2>&1) || statut=$?
  local executions trouvailles
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$rep/journal.log" | tail -1)
  trouvailles=$(find "$rep/trouvailles" -type f | wc -l)
  echo "$nom : ${executions:-?} exécutions en $secondes s, $trouvailles trouvaille(s)," \
    "corpus $(find "$rep/travail" -type f | wc -l) entrées nouvelles"
  if [ "$statut" -ne 0 ] || [ "$trouvailles" -ne 0 ] || [ -z "$executions" ]; then
    grep -E -B2 -A25 "$motif_rapport|==ERROR|deadly signal|Timeout|out-of-memory|abort" \
      "$rep/journal.log" | head -80 || true
    find "$rep/trouvailles" -type f -printf "$nom : trouvaille %p\n"
    rate "$nom : statut $statut (journal $rep/journal.log ; rejouer : $rep/cible FICHIER)"
  else
    reussi "$nom : aucun plantage, fuite ni rapport"
  fi
}

etape_fuzzing() {
  local fz=$build-fuzz
  echo "== fuzzing : cibles libFuzzer dans $fz"
  mkdir -p "$fz"
  if ! command -v clang++ >/dev/null 2>&1; then
    manque "fuzzing" "clang++ introuvable"
    return
  fi
  # Le moteur de libFuzzer est-il installé ? Un essai minimal le dit.
  printf '%s\n' '#include <cstdint>' '#include <cstddef>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
    >"$fz/essai.cpp"
  if ! clang++ -fsanitize=fuzzer "$fz/essai.cpp" -o "$fz/essai" >"$fz/essai.log" 2>&1; then
    manque "fuzzing" "moteur libFuzzer de clang absent (libclang-rt-dev)"
    return
  fi
  # Les cibles se construisent par CMake, comme le reste : la liste des
  # sources n'est écrite qu'une fois, dans CMakeLists.txt.
  local drapeaux="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  if ! { CXX=clang++ cmake -S "$racine" -B "$fz/construction" -DCMAKE_BUILD_TYPE=Release \
           -DBROLIX_TESTS=OFF -DBROLIX_FUZZ=ON -DCMAKE_CXX_FLAGS="$drapeaux" \
           -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" &&
         cmake --build "$fz/construction" --target cible_fuzz cible_fuzz_cpfg -j "$jobs"; } \
      >"$fz/construction.log" 2>&1; then
    tail -30 "$fz/construction.log"
    rate "fuzzing : les cibles ne se construisent pas"
    return
  fi
  lance_cible fuzzing cible_fuzz "$racine/tests/fuzz/mots.dict" "$racine/tests/fuzz/corpus" \
    "$fuzz_secondes" 10
  # Les modèles cpfg : leurs fichiers passent par libmcpp, dont les memcmp
  # trop longs (sans effet) sont tus par asan_mcpp.supp ; une boucle de leur
  # langage va jusqu'à 10^7 tours, quelques secondes sous les sanitizers.
  lance_cible "fuzzing cpfg" cible_fuzz_cpfg "$racine/tests/fuzz/mots_cpfg.dict" \
    "$racine/tests/fuzz/corpus_cpfg" "$fuzz_cpfg_secondes" 25 \
    "suppressions=$racine/tests/fuzz/asan_mcpp.supp"
}

# --- 3. Acceptation par POV-Ray ----------------------------------------------
etape_acceptation() {
  echo "== acceptation : $acceptation_nombre grammaires au hasard, rendues par POV-Ray"
  if ! command -v povray >/dev/null 2>&1; then
    manque "acceptation" "povray introuvable"
    return
  fi
  local garde=$build/acceptation-fautes
  rm -rf "$garde"
  if python3 "$racine/tests/acceptation/accepte.py" "$build/Brolix" \
      --nombre "$acceptation_nombre" --graine 1 --jobs "$jobs" --garde "$garde" &&
    BROLIX_FILS=4 BROLIX_GRAIN=1 python3 "$racine/tests/acceptation/accepte.py" "$build/Brolix" \
      --nombre "$((acceptation_nombre / 4))" --graine 2 --jobs "$jobs" --garde "$garde"; then
    reussi "acceptation : toute sortie au statut 0 est lue et rendue par POV-Ray (1 et 4 fils)"
  else
    rate "acceptation : des cas en faute (gardés dans $garde)"
  fi
}

# --- 4. Différentiel ---------------------------------------------------------
etape_differentiel() {
  echo "== différentiel : $differentiel_nombre grammaires et $differentiel_crochets buissons aux crochets réécrits, un fil contre plusieurs"
  if python3 "$racine/tests/differentiel.py" "$build/Brolix" --nombre "$differentiel_nombre" \
      --crochets "$differentiel_crochets" \
      --graine 1 --jobs "$jobs"; then
    reussi "différentiel : mêmes octets avec un fil et avec plusieurs"
  else
    rate "différentiel : des octets diffèrent entre un fil et plusieurs"
  fi
}

# --- 5. ThreadSanitizer ------------------------------------------------------
# Le différentiel sous ThreadSanitizer écrit ses scènes en mémoire : tous les
# fils y copient leurs blocs dans la projection du fichier.
memoire_ou_tmp() {
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi
}
etape_fils() {
  local tsan=$build-tsan journal=$build-tsan/tsan.log
  if ! construit "$tsan" ThreadSanitizer "-fsanitize=thread -g" "-fsanitize=thread"; then
    rate "ThreadSanitizer : la construction échoue"
    return
  fi
  local statut=0
  {
    TSAN_OPTIONS="halt_on_error=1 exitcode=86" BROLIX_FILS=4 BROLIX_GRAIN=1 \
      python3 "$racine/tests/e2e.py" "$tsan/Brolix" &&
      TSAN_OPTIONS="halt_on_error=1 exitcode=86" TMPDIR=$(memoire_ou_tmp) \
      python3 "$racine/tests/differentiel.py" \
        "$tsan/Brolix" --nombre "$((differentiel_nombre / 5))" \
        --crochets "$((differentiel_crochets / 5))" --maillages 12 --compacts 6 --glbs 12 \
        --graine 3 --jobs "$jobs"
  } >"$journal" 2>&1 || statut=$?
  tail -3 "$journal"
  if grep -q "ThreadSanitizer" "$journal"; then
    grep -A20 "WARNING: ThreadSanitizer" "$journal" | head -40
    rate "ThreadSanitizer : rapport (journal $journal)"
  elif [ "$statut" -ne 0 ]; then
    rate "ThreadSanitizer : des cas échouent (journal $journal)"
  else
    reussi "ThreadSanitizer : cas de bout en bout à quatre fils et différentiel sans rapport"
  fi
}

# --- 6. Réglages hostiles -----------------------------------------------------
etape_hostiles() {
  echo "== hostiles : tout petit grain, mille fils, pile profonde, ulimit -v, disque plein"
  if [ ! -x /usr/bin/time ]; then
    manque "hostiles" "/usr/bin/time introuvable (paquet time)"
    return
  fi
  if python3 "$racine/tests/fils_hostiles.py" "$build/Brolix"; then
    reussi "hostiles : jamais plus de 2 fois un seul fil ni plus de 64 Mo, arrêt au disque plein"
  else
    rate "hostiles : des réglages mettent la course partagée en défaut"
  fi
}

[ -x "$build/Brolix" ] || { echo "pas de programme $build/Brolix : make build d'abord" >&2; exit 2; }
for etape in sanitizers fuzzing acceptation differentiel fils hostiles; do
  t0=$SECONDS
  "etape_$etape"
  echo "fiabilite : $etape en $((SECONDS - t0)) s"
done

echo "fiabilite : durée $((SECONDS - debut)) s"
if [ "$sautes" -gt 0 ]; then
  echo "fiabilite: $passes passed, $echecs failed, $sautes skipped"
else
  echo "fiabilite: $passes passed, $echecs failed"
fi
[ "$echecs" -eq 0 ]
