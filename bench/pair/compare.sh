#!/usr/bin/env bash
# Banc comparatif : Brolix face au paquet npm lindenmayer (modèle dans honda.mjs)
# sur l'arbre de Honda de bench/honda-20.l, à plusieurs longueurs de dérivation.
#   bench/pair/compare.sh BUILD [LONGUEURS...]      (par défaut : 16 18 20)
# Le paquet s'installe dans BUILD/bench-pair/ (jamais dans le dépôt) ; sans
# node, sans npm ou hors ligne, la comparaison est sautée (code 0).
set -euo pipefail

ici=$(cd "$(dirname "$0")" && pwd)
modele=$ici/../honda-20.l
if [ $# -lt 1 ]; then
  echo "usage : $0 BUILD [LONGUEURS...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
longueurs=("$@")
[ ${#longueurs[@]} -gt 0 ] || longueurs=(16 18 20)
for n in "${longueurs[@]}"; do
  [[ $n =~ ^[0-9]+$ ]] || { echo "longueur de dérivation invalide : $n" >&2; exit 2; }
done
brolix=$build/Brolix
[ -x "$brolix" ] || { echo "Brolix introuvable : $brolix (construire d'abord)" >&2; exit 1; }
REPETITIONS=3
TAS_SECOURS=8192   # Mo de tas pour node, si le tas par défaut ne suffit pas

sauter() {
  echo "Comparaison avec lindenmayer sautée : $1."
  exit 0
}
command -v node >/dev/null 2>&1 || sauter "node est absent"
command -v npm >/dev/null 2>&1 || sauter "npm est absent"

# Installation une fois pour toutes : npm ci seulement si le paquet manque
# ou si package.json ou le verrou ont changé depuis.
pair=$build/bench-pair
mkdir -p "$pair"
if ! cmp -s "$ici/package.json" "$pair/package.json" ||
   ! cmp -s "$ici/package-lock.json" "$pair/package-lock.json" ||
   [ ! -f "$pair/node_modules/lindenmayer/package.json" ]; then
  cp "$ici/package.json" "$ici/package-lock.json" "$pair/"
  if ! (cd "$pair" && npm ci --no-audit --no-fund) >"$pair/npm.log" 2>&1; then
    sauter "npm ci a échoué (hors ligne ?), détails dans $pair/npm.log"
  fi
fi
# Recopié à côté de node_modules pour que « import 'lindenmayer' » s'y résolve.
cp "$ici/honda.mjs" "$pair/honda.mjs"

travail=$pair/travail
mkdir -p "$travail"
cd "$travail"
coeurs=$(nproc)
tab=$'\t'
mesure_rss=0
[ -x /usr/bin/time ] && mesure_rss=1

# Une course : « course FICHIER_EFFACÉ STDOUT COMMANDE... » ; rend rc, us
# (temps de mur, en microsecondes) et ko (mémoire résidente maximale). Le
# temps est lu par EPOCHREALTIME, sans lancer de processus autour. La
# sortie précédente est effacée hors du temps mesuré : remplacer un fichier
# de 90 Mo coûte au système, pas au programme.
course() {
  local efface=$1 sortie=$2
  shift 2
  rm -f "$efface" rss.txt
  local debut fin
  debut=${EPOCHREALTIME//[^0-9]/}
  set +e
  if [ $mesure_rss = 1 ]; then
    /usr/bin/time -f %M -o rss.txt "$@" >"$sortie" 2>err.txt
  else
    "$@" >"$sortie" 2>err.txt
  fi
  rc=$?
  set -e
  fin=${EPOCHREALTIME//[^0-9]/}
  us=$((fin - debut))
  ko=0
  [ -s rss.txt ] && ko=$(tail -n 1 rss.txt)
  return 0
}

mediane() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
maximum() { printf '%s\n' "$@" | sort -n | tail -n 1; }

lignes=()   # lignes du tableau, jointes par des tabulations
notes=()

# Une rangée : longueur, tiges, programme, microsecondes (médiane), Ko max.
rangee() { lignes+=("$1$tab$2$tab$3$tab$4$tab$5"); }

for n in "${longueurs[@]}"; do
  defn=honda-$n.l
  sed -E "s/^derivation length:.*/derivation length: $n/" "$modele" >"$defn"
  grep -q "^derivation length: $n\$" "$defn" || { echo "longueur non remplacée dans $defn" >&2; exit 1; }

  # Brolix : un fil, puis tous les cœurs (BROLIX_FILS non défini).
  tiges_brolix=
  for fils in 1 tous; do
    if [ $fils = 1 ]; then
      env_fils=(env BROLIX_FILS=1)
      nom="Brolix, 1 fil"
    else
      env_fils=(env -u BROLIX_FILS)
      nom="Brolix, tous les cœurs ($coeurs)"
    fi
    temps=() memoires=()
    for ((r = 1; r <= REPETITIONS; r++)); do
      echo "longueur $n : $nom, course $r" >&2
      rm -f echo.txt
      course sortie.inc echo.txt "${env_fils[@]}" "$brolix" "-I:$defn" -O:sortie.inc
      if [ $rc != 0 ]; then
        echo "Brolix a échoué (code $rc) :" >&2
        cat err.txt >&2
        exit 1
      fi
      temps+=("$us") memoires+=("$ko")
    done
    t=$(grep -c "^${tab}cylinder" sortie.inc || true)
    if [ -n "$tiges_brolix" ] && [ "$t" != "$tiges_brolix" ]; then
      echo "Brolix : $t tiges avec tous les cœurs, $tiges_brolix avec un fil" >&2
      exit 1
    fi
    tiges_brolix=$t
    rangee "$n" "$t" "$nom" "$(mediane "${temps[@]}")" "$(maximum "${memoires[@]}")"
  done

  # lindenmayer : si le tas par défaut ne suffit pas, on réessaie avec TAS_SECOURS ;
  # si cela ne suffit pas non plus, la rangée le dit au lieu d'arrêter le banc.
  options=() temps=() memoires=() derivs=() traces=() epuise=0 tiges_pair=
  r=1
  while ((r <= REPETITIONS)); do
    echo "longueur $n : lindenmayer${options[*]:+ ${options[*]}}, course $r" >&2
    course pair.inc pair.txt node "${options[@]}" "$pair/honda.mjs" "$n" pair.inc
    if [ $rc != 0 ]; then
      if [ $rc = 137 ] || grep -qE 'heap out of memory|Reached heap limit' err.txt; then
        if [ ${#options[@]} = 0 ]; then
          options=(--max-old-space-size=$TAS_SECOURS) temps=() memoires=() derivs=() traces=()
          r=1
          continue
        fi
        epuise=1
        break
      fi
      echo "node honda.mjs a échoué (code $rc) :" >&2
      cat err.txt >&2
      exit 1
    fi
    tiges_pair=$(sed -n 's/^tiges: //p' pair.txt)
    derivs+=("$(sed -n 's/^dérivation (iterate): \([0-9.]*\) s$/\1/p' pair.txt)")
    traces+=("$(sed -n 's/^tracé et écriture: \([0-9.]*\) s$/\1/p' pair.txt)")
    temps+=("$us") memoires+=("$ko")
    r=$((r + 1))
  done
  nom="lindenmayer 1.5.4${options[*]:+, tas $((TAS_SECOURS / 1024)) Go}"
  if [ $epuise = 1 ]; then
    rangee "$n" "-" "$nom" "épuisée" "épuisée"
    notes+=("longueur $n : lindenmayer, mémoire épuisée même avec --max-old-space-size=$TAS_SECOURS")
    continue
  fi
  if [ "$tiges_pair" != "$tiges_brolix" ]; then
    echo "longueur $n : Brolix trace $tiges_brolix tiges, lindenmayer $tiges_pair" >&2
    exit 1
  fi
  rangee "$n" "$tiges_pair" "$nom" "$(mediane "${temps[@]}")" "$(maximum "${memoires[@]}")"
  # Même géométrie, pas seulement même nombre : les lignes cylinder de la
  # dernière course de Brolix contre celles de la dernière course du pair.
  if grep "^${tab}cylinder" sortie.inc | cmp -s - pair.inc; then
    pareil="lignes cylinder identiques octet pour octet"
  else
    pareil="lignes cylinder DIFFÉRENTES (même nombre)"
  fi
  d=$(mediane "${derivs[@]}") e=$(mediane "${traces[@]}")
  notes+=("longueur $n : lindenmayer, médianes internes : dérivation ${d/./,} s, tracé et écriture ${e/./,} s ; $pareil")
done

# Tableau : nombres à la française (virgule décimale, milliers séparés).
# awk en octets (LC_ALL=C) : cadre() compte les caractères UTF-8 lui-même.
echo
printf '%s\n' "${lignes[@]}" | LC_ALL=C awk -F '\t' -v rss=$mesure_rss '
  function groupe(x,   s, r) {
    s = sprintf("%.0f", x); r = ""
    while (length(s) > 3) { r = " " substr(s, length(s) - 2) r; s = substr(s, 1, length(s) - 3) }
    return s r
  }
  function virgule(s) { gsub(/\./, ",", s); return s }
  # Cadre s sur w caractères, à gauche si g, sinon à droite.
  function cadre(s, w, g,   t, n) {
    t = s; gsub(/[\200-\277]/, "", t); n = w - length(t)
    while (n-- > 0) s = g ? s " " : " " s
    return s
  }
  function rang(a, b, c, d, e, f) {
    print cadre(a, 9, 1) " " cadre(b, 10) "  " cadre(c, 30, 1) " " cadre(d, 13) " " cadre(e, 12) " " cadre(f, 17)
  }
  BEGIN {
    rang("longueur", "tiges", "programme", "temps médian", "tiges/s", "mémoire max (Mo)")
  }
  {
    if ($4 == "épuisée") {
      rang($1, "-", $3, "-", "-", "mémoire épuisée")
      next
    }
    s = $4 / 1e6
    rang($1, groupe($2), $3, virgule(sprintf("%.3f s", s)), groupe($2 / s), (rss ? groupe($5 / 1024) : "?"))
  }'
echo
printf '%s\n' "${notes[@]}"
# Les sorties pèsent des centaines de Mo : rien ne reste après le banc.
rm -f "$travail"/*.inc "$travail"/*.txt
