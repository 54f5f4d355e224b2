#!/usr/bin/env bash
# Pannes qu'un cas de bout en bout ne sait pas monter : course tuée en plein
# modèle, sortie standard fermée ou tube coupé, tube nommé en sortie,
# répertoire ou fichier en lecture seule, disque plein (limite de taille),
# mémoire épuisée, très grandes profondeurs, ligne immense.
# Ce qui est exigé : jamais de plantage (statut 0 ou 1 rendu par Brolix
# lui-même, sauf signal envoyé exprès), jamais de temporaire laissé, un
# ancien fichier scène intact quand la course échoue, complet quand elle
# réussit.
#
# Usage : tests/pannes.sh BROLIX
set -euo pipefail

[ $# -eq 1 ] || { echo "usage : $0 BROLIX" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$brolix" ] || { echo "pas de programme $brolix" >&2; exit 2; }

base=$(mktemp -d "${TMPDIR:-/tmp}/brolix-pannes.XXXXXX")
pids=()
nettoie() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  chmod -R u+rwX "$base" 2>/dev/null || true
  rm -rf "$base" "${memoire:-}" "${base_disque:-}"
}
trap nettoie EXIT
# Lisible par un autre utilisateur (essais sans droits, plus bas).
chmod 755 "$base"

passes=0
echecs=0
sautes=0
ok() { echo "ok     $1"; passes=$((passes + 1)); }
saute() { echo "sauté  $1 : $2"; sautes=$((sautes + 1)); }
# ko NOM FAUTE... : une ligne par faute constatée.
ko() {
  echo "ÉCHEC  $1"
  shift
  printf '       %s\n' "$@"
  echecs=$((echecs + 1))
}
# bilan NOM : ok si aucune faute n'a été notée dans le tableau fautes.
fautes=()
bilan() {
  if [ ${#fautes[@]} -eq 0 ]; then ok "$1"; else ko "$1" "${fautes[@]}"; fi
  fautes=()
}
faute() { fautes+=("$*"); }

ANCIEN="// ancien fichier scene : il doit survivre a toute course ratee"
FIN="// fin de la definition de l'arbre "
rapport='Sanitizer|runtime error:|Segmentation|core dumped|Aborted'

# Répertoire neuf, avec la définition $2 et, si $3 vaut "ancien", l'ancienne scène.
prepare() {
  local d=$base/$1
  mkdir -p "$d"
  printf '%b' "$2" >"$d/arbre.l"
  if [ "${3:-}" = ancien ]; then printf '%s\n' "$ANCIEN" >"$d/arbre.inc"; fi
  echo "$d"
}
# Le répertoire ne contient que ces noms (aucun temporaire, caché ou non).
que() {
  local d=$1
  shift
  local voulu obtenu
  voulu=$(printf '%s\n' "$@" | sort)
  obtenu=$(ls -A "$d" | sort)
  [ "$voulu" = "$obtenu" ] || faute "fichiers laissés : $(echo $obtenu) ; attendus : $*"
}
intact() {
  [ "$(cat "$1" 2>/dev/null)" = "$ANCIEN" ] ||
    faute "l'ancien fichier scène $1 est perdu : $(wc -c <"$1" 2>/dev/null || echo 0) octets," \
      "fin : $(tail -c 80 "$1" 2>/dev/null | tr '\n\t' '  ')"
}
complet() {
  [ -f "$1" ] && [ "$(tail -c ${#FIN} "$1")" = "$FIN" ] || faute "fichier scène $1 incomplet"
}
# Statut rendu par Brolix lui-même (0 ou 1) et aucun rapport de plantage.
propre() {
  local st=$1 err=$2
  case $st in 0 | 1) ;; *) faute "statut $st : plantage ou signal" ;; esac
  if grep -qE "$rapport" "$err" 2>/dev/null; then faute "rapport : $(head -c 300 "$err")"; fi
}

# Petit modèle, mais son écho (plus de 100 Ko) remplit un tube.
PETIT='niveau 7\naxiome F\nf f[+f]f[-f]f\n'
# Un buisson qui ne finit pas de sitôt : on le tue en route.
GROS='niveau 40\naxiome F\nf ff[+f][-f][*f][/f]\n'

# Scène de référence du petit modèle.
ref=$(prepare reference "$PETIT")
(cd "$ref" && "$brolix" >/dev/null 2>&1)
reference=$ref/arbre.inc
[ -f "$reference" ] || { echo "la course de référence n'a pas produit de scène" >&2; exit 1; }

# --- Course tuée en plein modèle ----------------------------------------------
# Taille écrite dans le temporaire (fichier ouvert dans d, autre que les
# entrées et les journaux), ou vide s'il n'y en a pas encore.
taille_temporaire() {
  local pid=$1 d=$2 f cible
  for f in /proc/"$pid"/fd/*; do
    cible=$(readlink "$f" 2>/dev/null) || continue
    case $cible in
      "$d"/arbre.l | "$d"/sortie | "$d"/erreurs) ;;
      "$d"/*) stat -L -c %s "$f" 2>/dev/null && return ;;
    esac
  done
}
# Sans /proc (masqué dans un espace de montage à part), le temporaire est un
# fichier caché nommé : le gestionnaire de signal doit l'effacer.
espaces=false
if command -v unshare >/dev/null 2>&1 && unshare -m true 2>/dev/null; then espaces=true; fi
tue_en_route() {
  local signal=$1 seuil=$2 sans_proc=${3:-} nom="course tuée par SIG$1 après $2 octets de scène${4:-}"
  local d pid t="" i st=0
  if [ -n "$sans_proc" ]; then
    nom="$nom, sans /proc"
    if [ "$espaces" != true ]; then
      saute "$nom" "unshare -m refusé (pas de namespace de montage ici)"
      return
    fi
  fi
  d=$(prepare "tue-$signal-$seuil$sans_proc${5:-}" "${DEFINITION:-$GROS}" ancien)
  if [ -n "$sans_proc" ]; then
    (cd "$d" && exec unshare -m sh -c 'mount -t tmpfs none /proc && exec "$0"' "$brolix" \
      >sortie 2>erreurs) &
  else
    (cd "$d" && exec "$brolix" >sortie 2>erreurs) &
  fi
  pid=$!
  pids+=("$pid")
  for ((i = 0; i < 600; i++)); do
    t=$(taille_temporaire "$pid" "$d" || true)
    [ -n "$t" ] && [ "$t" -ge "$seuil" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$t" ] || [ "$t" -lt "$seuil" ]; then
    faute "le temporaire n'a pas atteint $seuil octets (taille : ${t:-aucun})"
  fi
  kill -"$signal" "$pid" 2>/dev/null || faute "la course était déjà finie"
  wait "$pid" 2>/dev/null || st=$?
  intact "$d/arbre.inc"
  que "$d" arbre.l arbre.inc sortie erreurs
  if [ "$signal" != KILL ]; then
    [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
    # Ligne à ligne : sans /proc, un sanitizer ajoute ses avertissements.
    grep -qxF "Course interrompue : le fichier scene precedent est conserve" "$d/erreurs" ||
      faute "message : $(head -c 200 "$d/erreurs")"
  fi
  bilan "$nom"
}
tue_en_route KILL 1
tue_en_route KILL 20000000
tue_en_route TERM 1
tue_en_route INT 1
for s in TERM HUP INT; do tue_en_route $s 1000000 -sans-proc; done
# Les mêmes, la scène dans un système de fichiers en mémoire : tous les fils
# la copient dans sa projection.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  base_disque=$base
  memoire=$(mktemp -d /dev/shm/brolix-pannes.XXXXXX)
  base=$memoire
  for s in KILL TERM; do tue_en_route $s 20000000 "" ", en mémoire"; done
  base=$base_disque
fi
# En maillage, sur plusieurs fils (le maillage sur un fil à lui, le texte des
# morceaux sur les autres).
DEFINITION="$GROS"'maillage 6\n' tue_en_route TERM 20000000 "" ", en maillage" -maillage
DEFINITION="$GROS"'maillage 6\n' tue_en_route KILL 20000000 "" ", en maillage" -maillage

# --- Sortie standard fermée, tube coupé, sortie pleine ------------------------
console() {
  local nom=$1 mode=$2 d st=0
  d=$(prepare "console-$mode" "$PETIT" ancien)
  case $mode in
    fermee) (cd "$d" && exec "$brolix" >&- 2>erreurs) || st=$? ;;
    erreur-fermee) (cd "$d" && exec "$brolix" >/dev/null 2>&-) || st=$? ;;
    pleine) (cd "$d" && exec "$brolix" >/dev/full 2>erreurs) || st=$? ;;
    tube)
      # head part après 10 octets ; l'écho (des centaines de Ko) bute ensuite
      # sur un tube sans lecteur.
      (cd "$d" && "$brolix" 2>erreurs | head -c 10 >/dev/null; exit "${PIPESTATUS[0]}") ||
        st=$?
      ;;
  esac
  [ -e "$d/erreurs" ] || : >"$d/erreurs"
  propre "$st" "$d/erreurs"
  if [ "$st" -eq 0 ]; then
    cmp -s "$d/arbre.inc" "$reference" || faute "statut 0 mais scène différente de la référence"
  else
    intact "$d/arbre.inc"
  fi
  que "$d" arbre.l arbre.inc erreurs
  bilan "$nom (statut $st)"
}
console "sortie standard fermée" fermee
console "sortie d'erreur fermée" erreur-fermee
console "sortie standard sur /dev/full" pleine
# Le tube ne bute vraiment que si l'écho du petit modèle dépasse 64 Ko : sans
# cela, l'essai ne prouverait rien, et c'est une faute.
d=$(prepare echo-taille "$PETIT")
taille_echo=$(cd "$d" && "$brolix" | wc -c)
if [ "$taille_echo" -gt 65536 ]; then
  console "tube fermé par le lecteur (Brolix | head -c 10)" tube
else
  ko "tube fermé par le lecteur" "écho de $taille_echo octets : trop court pour remplir un tube"
fi

# Erreur de lecture avec la sortie d'erreur fermée : statut 1 quand même.
d=$(prepare erreur-sans-stderr "$PETIT" ancien)
st=0
(cd "$d" && exec "$brolix" -I:absent.l >/dev/null 2>&-) || st=$?
[ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
intact "$d/arbre.inc"
que "$d" arbre.l arbre.inc
bilan "fichier absent, sortie d'erreur fermée"

# --- Tube nommé en sortie : écrit en place, jamais remplacé -------------------
d=$(prepare fifo "$PETIT")
mkfifo "$d/tube"
cat "$d/tube" >"$d/copie" &
lecteur=$!
st=0
(cd "$d" && timeout 60 "$brolix" -O:tube >/dev/null 2>erreurs) || st=$?
wait "$lecteur" || true
propre "$st" "$d/erreurs"
[ "$st" -eq 0 ] || faute "statut $st : $(cat "$d/erreurs")"
cmp -s "$d/copie" "$reference" || faute "le lecteur du tube n'a pas reçu la scène de référence"
[ -p "$d/tube" ] || faute "le tube nommé a été remplacé"
que "$d" arbre.l tube copie erreurs
bilan "tube nommé en sortie"

# --- Disque plein : limite de taille de fichier ------------------------------
# Brolix ignore SIGXFSZ : l'écriture échoue (EFBIG), comme sur un disque plein,
# et la course finit en erreur de clôture au lieu d'être tuée.
d=$(prepare limite-taille "$PETIT" ancien)
st=0
(cd "$d" && ulimit -f 8 && exec "$brolix" >/dev/null 2>erreurs) || st=$?
propre "$st" "$d/erreurs"
[ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
grep -q "BEEEP : ERREUR DE CLOTURE" "$d/erreurs" || faute "message : $(cat "$d/erreurs")"
intact "$d/arbre.inc"
que "$d" arbre.l arbre.inc erreurs
bilan "disque plein (limite de taille, EFBIG)"

# --- Mémoire épuisée ---------------------------------------------------------
# La pile d'états qui grossit sans fin : tests/memoire.sh.

# --- Courses simultanées sur la même scène ------------------------------------
# Chacune écrit son temporaire et le met en place d'un coup : à la fin, la
# scène est entière, celle de l'une des courses, jamais un mélange.
d=$(prepare simultanees "$PETIT" ancien)
printf '%b' "${PETIT}angle1 25\n" >"$d/autre.l"
(cd "$d" && "$brolix" -I:autre.l -O:autre.inc >/dev/null 2>&1)
concurrents=()
for i in 1 2 3 4 5 6; do
  if [ $((i % 2)) -eq 0 ]; then m=arbre.l; else m=autre.l; fi
  (cd "$d" && exec "$brolix" -I:$m >/dev/null 2>>erreurs) &
  concurrents+=($!)
done
st=0
for p in "${concurrents[@]}"; do wait "$p" || st=$?; done
[ "$st" -eq 0 ] || faute "une course a rendu $st : $(head -c 200 "$d/erreurs")"
cmp -s "$d/arbre.inc" "$reference" || cmp -s "$d/arbre.inc" "$d/autre.inc" ||
  faute "la scène n'est celle d'aucune des courses"
que "$d" arbre.l autre.l autre.inc arbre.inc erreurs
bilan "six courses simultanées vers le même fichier"

# --- Très grandes profondeurs ------------------------------------------------
# Le symbole à dériver n'est pas le dernier : 100000 niveaux en attente à la
# fois ; puis 100000 états empilés par "[" et rendus par "]".
profond() {
  local nom=$1 regle=$2 d st=0
  d=$(prepare "profond-$3" "axiome A\nniveau 100000\na $regle\n" ancien)
  (cd "$d" && timeout 120 "$brolix" >/dev/null 2>erreurs) || st=$?
  propre "$st" "$d/erreurs"
  [ "$st" -eq 0 ] || faute "statut $st : $(head -c 200 "$d/erreurs")"
  complet "$d/arbre.inc"
  grep -q cylinder "$d/arbre.inc" || faute "aucune tige"
  que "$d" arbre.l arbre.inc erreurs
  bilan "$nom"
}
profond "100000 niveaux en attente (A -> A^)" 'a^' attente
profond "100000 états empilés (A -> [A])" '[a]' pile

# --- Ligne immense -----------------------------------------------------------
d=$(prepare ligne-immense "" ancien)
head -c 10000000 /dev/zero | tr '\0' 'f' >"$d/arbre.l"
st=0
(cd "$d" && timeout 60 "$brolix" >/dev/null 2>erreurs) || st=$?
propre "$st" "$d/erreurs"
[ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
head -c 200 "$d/erreurs" | grep -q "^Ligne trop longue" || faute "message : $(head -c 200 "$d/erreurs")"
intact "$d/arbre.inc"
que "$d" arbre.l arbre.inc erreurs
bilan "ligne de 10 Mo sans blanc ni commentaire"

# --- Répertoire et fichier en lecture seule ----------------------------------
# root écrit malgré les droits : on lance alors Brolix sous l'utilisateur
# nobody, sur une copie du programme qu'il peut lire.
sans_droits=()
if [ "$(id -u)" -ne 0 ]; then
  sans_droits=(env)
elif command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
  mkdir -p "$base/bin"
  cp "$brolix" "$base/bin/Brolix"
  chmod 755 "$base/bin" "$base/bin/Brolix"
  brolix_copie=$base/bin/Brolix
  sans_droits=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
fi
lecture_seule() {
  local nom=$1 definition=$2 mode_rep=$3 mode_scene=$4 attendu=$5 d st=0
  d=$(prepare "ls-$6" "$definition" ancien)
  [ "$(id -u)" -eq 0 ] && chown -R nobody "$d"
  chmod "$mode_scene" "$d/arbre.inc"
  chmod "$mode_rep" "$d"
  (cd "$d" && exec "${sans_droits[@]}" "${brolix_copie:-$brolix}" >/dev/null 2>"$base/erreurs-$6") ||
    st=$?
  propre "$st" "$base/erreurs-$6"
  case $attendu in
    refus)
      [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
      grep -q "Impossible d'ouvrir le fichier arbre.inc" "$base/erreurs-$6" ||
        faute "message : $(cat "$base/erreurs-$6")"
      intact "$d/arbre.inc"
      ;;
    echec)
      [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
      intact "$d/arbre.inc"
      ;;
    reussite)
      [ "$st" -eq 0 ] || faute "statut $st : $(cat "$base/erreurs-$6")"
      complet "$d/arbre.inc"
      ;;
  esac
  que "$d" arbre.l arbre.inc
  chmod u+w "$d"
  bilan "$nom"
}
if [ ${#sans_droits[@]} -eq 0 ]; then
  saute "lecture seule" "root sans setpriv ni utilisateur nobody"
else
  lecture_seule "fichier scène en lecture seule : refusé, intact" "$PETIT" 755 444 refus fichier
  lecture_seule "répertoire et scène en lecture seule : refusé, intact" "$PETIT" 555 444 refus tout
  lecture_seule "répertoire en lecture seule, scène inscriptible : réécrite en place" \
    "$PETIT" 555 644 reussite rep-reussite
  # La course échoue après avoir tracé deux tiges (pile vide) : l'ancien
  # fichier, qu'on ne peut remplacer par rename, ne doit pas être perdu.
  lecture_seule "répertoire en lecture seule, course ratée : ancienne scène intacte" \
    'niveau 0\naxiome FF]\n' 555 644 echec rep-echec
fi

# --- La sortie standard est le fichier scène lui-même -------------------------
# -O:/dev/stdout et la sortie standard dans un fichier : le fichier est écrit
# par ce descripteur, jamais remplacé (l'écho irait dans un fichier effacé).
d=$(prepare sortie-fichier "$PETIT")
: >"$d/journal"
avant=$(stat -c %i "$d/journal")
st=0
(cd "$d" && exec "$brolix" -O:/dev/stdout >journal 2>erreurs) || st=$?
propre "$st" "$d/erreurs"
[ "$st" -eq 0 ] || faute "statut $st : $(head -c 200 "$d/erreurs")"
[ "$(stat -c %i "$d/journal")" = "$avant" ] || faute "le fichier de la sortie standard a été remplacé"
[ "$(grep -c cylinder "$d/journal")" = "$(grep -c cylinder "$reference")" ] &&
  grep -qF "$FIN" "$d/journal" || faute "la scène n'y est pas entière"
grep -q "^fin de la moulinette" "$d/journal" || faute "l'écho n'y est pas"
que "$d" arbre.l journal erreurs
bilan "-O:/dev/stdout vers un fichier : écrit par la sortie standard, pas remplacé"

# --- Nom de cible à la limite de longueur ------------------------------------
# Le temporaire caché ne peut pas porter ce nom allongé : il en prend un court.
d=$(prepare nom-long "$PETIT")
long=$(printf 'n%.0s' $(seq 1 250)).inc
printf '%s\n' "$ANCIEN" >"$d/$long"
chmod 600 "$d/$long"
ln -s "$long" "$d/lien.inc"
st=0
(cd "$d" && exec "$brolix" -O:lien.inc >/dev/null 2>erreurs) || st=$?
propre "$st" "$d/erreurs"
[ "$st" -eq 0 ] || faute "statut $st : $(head -c 200 "$d/erreurs")"
cmp -s "$d/$long" "$reference" || faute "scène différente de la référence"
[ "$(stat -c %a "$d/$long")" = 600 ] || faute "droits $(stat -c %a "$d/$long") au lieu de 600"
[ -L "$d/lien.inc" ] || faute "le lien a été remplacé"
que "$d" arbre.l lien.inc "$long" erreurs
bilan "cible de 254 caractères (par un lien) : remplacée, droits gardés"

# --- Mémoire épuisée pendant la lecture --------------------------------------
# Une ligne de commentaire de 120 Mo, par un tube, sous 100 Mo de mémoire
# virtuelle : getline manque de mémoire, ce n'est pas la fin du fichier.
if (ulimit -v 100000 && "$brolix" -V; exit $?) >/dev/null 2>&1; then
  d=$(prepare memoire-lecture "" ancien)
  st=0
  (
    cd "$d"
    { printf 'niveau 2\naxiome F\nf f[+f]f\n#'; head -c 120000000 /dev/zero | tr '\0' x
      printf '\nangle1 10\n'; } |
      (ulimit -v 100000 && exec "$brolix" -I:/dev/stdin >/dev/null 2>erreurs)
  ) || st=$?
  propre "$st" "$d/erreurs"
  [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
  [ "$(cat "$d/erreurs")" = "defaut d'allocation de memoire - arret" ] ||
    faute "message : $(head -c 200 "$d/erreurs")"
  intact "$d/arbre.inc"
  que "$d" arbre.l arbre.inc erreurs
  bilan "mémoire épuisée en lisant une ligne de 120 Mo"
else
  saute "mémoire épuisée en lisant" "le programme ne démarre pas sous ulimit -v (sanitizer)"
fi

# --- Modèle à contextes trop grand pour la mémoire --------------------------
# Dérivé niveau par niveau, avant d'ouvrir le fichier scène : sous 300 Mo de
# mémoire virtuelle, Brolix le refuse au niveau qui ne tiendrait pas, sans
# toucher à l'ancienne scène (et sans attendre l'échec d'une allocation).
if (ulimit -v 300000 && "$brolix" -V; exit $?) >/dev/null 2>&1; then
  d=$(prepare memoire-contextes 'lsystem: 1\nderivation length: 40\naxiom: BA\nB < A --> AA\nA --> AA\nendlsystem\n' ancien)
  st=0
  (cd "$d" && ulimit -v 300000 && exec "$brolix" >/dev/null 2>erreurs) || st=$?
  propre "$st" "$d/erreurs"
  [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
  LC_ALL=C grep -q "^M.moire insuffisante pour d.river ce mod.le : au niveau" "$d/erreurs" ||
    faute "message : $(head -c 200 "$d/erreurs")"
  intact "$d/arbre.inc"
  que "$d" arbre.l arbre.inc erreurs
  bilan "modèle à contextes plus grand que la mémoire permise"
else
  saute "modèle à contextes trop grand" "le programme ne démarre pas sous ulimit -v (sanitizer)"
fi

# --- Espaces de montage à part : /tmp en lecture seule, système plein --------
# espace PREPARATION COMMANDE... : la commande après les montages de
# PREPARATION (sh), dans un espace de montage à part ; statut dans st.
espace() {
  local prep=$1
  shift
  st=0
  unshare -m sh -c "$prep"' && exec "$@"' sh "$@" || st=$?
}
if [ "$espaces" != true ]; then
  saute "/tmp en lecture seule, système de fichiers plein" \
    "unshare -m refusé (pas de namespace de montage ici)"
elif [ ${#sans_droits[@]} -eq 0 ]; then
  saute "/tmp en lecture seule" "root sans setpriv ni utilisateur nobody"
else
  # Répertoire fermé, fichier inscriptible, /tmp en lecture seule : aucun
  # temporaire possible, la cible n'est pas touchée, même si la course
  # aurait échoué (pile vide) ; TMPDIR est l'issue.
  tmp_seul() {
    local nom=$1 definition=$2 tmpdir=$3 d prep
    d=$(prepare "tmp-ro-$4" "$definition" ancien)
    [ "$(id -u)" -eq 0 ] && chown nobody "$d/arbre.inc"
    [ "$(id -u)" -eq 0 ] || chmod 555 "$d"
    # Le répertoire de la course et le TMPDIR donné restent inscriptibles.
    prep="mount --bind '$d' '$d'"
    if [ -n "$tmpdir" ]; then
      mkdir -p "$tmpdir"
      [ "$(id -u)" -eq 0 ] && chown nobody "$tmpdir"
      prep="$prep && mount --bind '$tmpdir' '$tmpdir'"
    fi
    prep="$prep && mount --rbind /tmp /tmp && mount -o remount,bind,ro /tmp"
    st=0
    (cd "$d" && espace "$prep" env -u TMPDIR ${tmpdir:+TMPDIR=$tmpdir} "${sans_droits[@]}" \
      "${brolix_copie:-$brolix}" >/dev/null 2>"$base/erreurs-tmp-ro-$4"; exit "$st") || st=$?
    propre "$st" "$base/erreurs-tmp-ro-$4"
    if [ -z "$tmpdir" ]; then
      [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
      grep -q "^Impossible de preparer le fichier arbre.inc sans risque" "$base/erreurs-tmp-ro-$4" &&
        grep -q "TMPDIR" "$base/erreurs-tmp-ro-$4" || faute "message : $(cat "$base/erreurs-tmp-ro-$4")"
      intact "$d/arbre.inc"
    else
      [ "$st" -eq 0 ] || faute "statut $st : $(cat "$base/erreurs-tmp-ro-$4")"
      complet "$d/arbre.inc"
      [ -z "$(ls -A "$tmpdir")" ] || faute "TMPDIR non vide : $(ls -A "$tmpdir")"
    fi
    que "$d" arbre.l arbre.inc
    chmod u+w "$d"
    bilan "$nom"
  }
  tmp_seul "répertoire fermé, /tmp en lecture seule : refus, ancienne scène intacte" "$PETIT" "" refus
  tmp_seul "répertoire fermé, /tmp en lecture seule, course ratée : ancienne scène intacte" \
    'niveau 0\naxiome FF]\n' "" rate
  tmp_seul "répertoire fermé, /tmp en lecture seule, TMPDIR inscriptible : scène écrite" \
    "$PETIT" "$base/tmpdir-ecrit" tmpdir
fi
if [ "$espaces" = true ]; then
  # Système de fichiers sans inode libre : aucun temporaire à côté de la
  # cible, le texte passe par TMPDIR et une recopie ; si la place manque
  # aussi, l'ancien fichier reste.
  plein() {
    local nom=$1 definition=$2 attendu=$3 d s
    s=$(prepare "plein-$4" "$definition" ancien)
    d=$s/fs
    mkdir "$d" "$s/tmp"
    st=0
    unshare -m sh -c 'mount -t tmpfs -o size=1m,nr_inodes=3 none "$1" && cd "$1" &&
      cp ../arbre.l ../arbre.inc . && { TMPDIR=../tmp "$2" >/dev/null 2>../erreurs; st=$?; } &&
      cp arbre.inc ../apres && ls -A >../liste && exit $st' sh "$d" "$brolix" || st=$?
    propre "$st" "$s/erreurs"
    [ "$(echo $(cat "$s/liste" 2>/dev/null))" = "arbre.inc arbre.l" ] ||
      faute "fichiers laissés : $(cat "$s/liste" 2>/dev/null)"
    [ -z "$(ls -A "$s/tmp")" ] || faute "TMPDIR non vide : $(ls -A "$s/tmp")"
    if [ "$attendu" = reussite ]; then
      [ "$st" -eq 0 ] || faute "statut $st : $(head -c 200 "$s/erreurs")"
      complet "$s/apres"
    else
      [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
      intact "$s/apres"
    fi
    bilan "$nom"
  }
  plein "système sans inode libre, petit modèle : recopié en place" \
    'niveau 2\naxiome F\nf f[+f]f\n' reussite petit
  plein "système sans inode libre ni place pour le modèle : ancienne scène intacte" \
    "$PETIT" echec gros
  # Un glTF plus grand que le disque : le tampon binaire (dans son fichier
  # de passage) ou le fichier lui-même n'y tient pas ; l'ancien .glb reste,
  # et rien d'autre.
  s=$(prepare "plein-glb" 'niveau 6\naxiome A\nA F[+A][-A]FA\nF F\nmaillage 12\n' ancien)
  mkdir "$s/fs" "$s/tmp"
  cp "$s/arbre.inc" "$s/ancien.glb"
  st=0
  unshare -m sh -c 'mount -t tmpfs -o size=256k none "$1" && cd "$1" &&
    cp ../arbre.l . && cp ../ancien.glb arbre.glb &&
    { TMPDIR=../tmp "$2" -O:arbre.glb >/dev/null 2>../erreurs; st=$?; } &&
    cp arbre.glb ../apres && ls -A >../liste && exit $st' sh "$s/fs" "$brolix" || st=$?
  propre "$st" "$s/erreurs"
  [ "$st" -eq 1 ] || faute "statut $st au lieu de 1"
  cmp -s "$s/ancien.glb" "$s/apres" || faute "l'ancien .glb a changé"
  [ "$(echo $(cat "$s/liste" 2>/dev/null))" = "arbre.glb arbre.l" ] ||
    faute "fichiers laissés : $(cat "$s/liste" 2>/dev/null)"
  [ -z "$(ls -A "$s/tmp")" ] || faute "TMPDIR non vide : $(ls -A "$s/tmp")"
  bilan "glTF plus grand que le disque : ancien .glb intact, aucun passage laissé"
fi

echo "pannes: $passes passed, $echecs failed, $sautes skipped"
[ "$echecs" -eq 0 ]
