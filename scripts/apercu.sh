#!/usr/bin/env bash
# Aperçu d'un fichier de définition dans le navigateur :
#   scripts/apercu.sh [--image IMAGE.png] BUILD_DIR EXEMPLE.l
#
# Écrit BUILD_DIR/apercu/NOM/index.html à côté de NOM.glb (Brolix, -O:NOM.glb)
# et des fichiers de three.js qu'il lui faut, pris dans BUILD_DIR/npm (make
# npm ou make test les y installent) : rien n'est chargé d'ailleurs, la page
# marche hors ligne. Elle se sert par http :
#   cd BUILD_DIR/apercu/NOM && python3 -m http.server
#
# Avec --image IMAGE.png, le script sert la page un instant (un port libre),
# l'ouvre dans Chromium sans écran (WebGL par SwiftShader) et écrit une
# capture du modèle dessiné dans IMAGE.png ; statut 1 si Chromium manque ou
# si la page ne dessine pas le modèle. Chromium ne peint le canevas d'une
# page sans écran qu'avec --virtual-time-budget : le script le lui donne.
#
# Variables d'environnement :
#   APERCU_SUIVI=1   sert la page (python3 -m http.server) et suit EXEMPLE.l :
#                    à chaque changement, Brolix redérive le modèle et la page
#                    le recharge seule ; Ctrl-C arrête
#   APERCU_PORT      le port du serveur (8000 ; 0, un port libre) ; pris,
#                    le script le dit et s'arrête (statut 1)
#   CHROMIUM         avec --image, la commande Chromium à lancer (chromium,
#                    sinon chromium-browser, cherchés dans le PATH)
#   LARGEUR, HAUTEUR avec --image, la taille de la capture en pixels (640 x 480)
#   APERCU_COMPACT=1 le modèle en glTF compact (Brolix -C : tiges instanciées,
#                    quantifiées et compressées), que la page décode
set -euo pipefail

erreur() {
  echo "apercu.sh : $*" >&2
  exit 1
}
usage() { echo "usage : $0 [--image IMAGE.png] BUILD_DIR EXEMPLE.l" >&2; exit 1; }
image=
case ${1:-} in
  --image) [ $# -ge 2 ] || usage; image=$2; shift 2 ;;
  --image=*) image=${1#--image=}; shift ;;
esac
[ $# -eq 2 ] || usage
build=$1
exemple=$2
racine=$(cd "$(dirname "$0")/.." && pwd)
three=$build/npm/node_modules/three
if [ -n "$image" ]; then
  [ -z "${APERCU_SUIVI:-}" ] || erreur "--image et APERCU_SUIVI=1 ne vont pas ensemble : l'un ou l'autre"
  chromium=${CHROMIUM:-chromium}
  # Ubuntu l'appelle chromium-browser.
  if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null 2>&1 \
    && command -v chromium-browser >/dev/null 2>&1; then
    chromium='chromium-browser'
  fi
  command -v "$chromium" >/dev/null 2>&1 \
    || erreur "Chromium est introuvable (commande « $chromium ») : installez-le, par exemple" \
      "sous Debian : sudo apt-get install chromium, ou donnez sa commande dans CHROMIUM"
  largeur=${LARGEUR:-640}
  hauteur=${HAUTEUR:-480}
  [[ $largeur =~ ^[1-9][0-9]{0,4}$ && $hauteur =~ ^[1-9][0-9]{0,4}$ ]] \
    || erreur "LARGEUR et HAUTEUR doivent être des nombres entiers positifs"
  [[ $image != */ ]] || erreur "--image : « $image » est un répertoire, il faut un nom de fichier"
fi
[ -x "$build/Brolix" ] || erreur "pas de programme $build/Brolix : lancez d'abord « make build »"
[ -f "$exemple" ] || erreur "fichier de définition introuvable : $exemple"
[ -f "$three/build/three.module.js" ] || erreur "three.js absent de $build/npm : lancez « make npm »"
port=${APERCU_PORT:-8000}
[[ $port =~ ^[0-9]{1,5}$ ]] && ((10#$port <= 65535)) || erreur "APERCU_PORT : « $port » n'est pas un port"

base=$(basename "$exemple")
nom=${base%.l}
travail=$build/apercu/$nom
mkdir -p "$travail/three/jsm/loaders" "$travail/three/jsm/utils" "$travail/three/jsm/controls" \
  "$travail/three/jsm/libs"
brolix=$(cd "$build" && pwd)/Brolix
cp "$three/build/three.module.js" "$three/build/three.core.js" "$travail/three/"
cp "$three/examples/jsm/loaders/GLTFLoader.js" "$travail/three/jsm/loaders/"
cp "$three/examples/jsm/utils/BufferGeometryUtils.js" "$three/examples/jsm/utils/SkeletonUtils.js" \
  "$travail/three/jsm/utils/"
cp "$three/examples/jsm/controls/OrbitControls.js" "$travail/three/jsm/controls/"
# Le décodeur de EXT_meshopt_compression, pour le glTF compact.
cp "$three/examples/jsm/libs/meshopt_decoder.module.js" "$travail/three/jsm/libs/"
compact=()
[ "${APERCU_COMPACT:-}" != 1 ] || compact=(-C)

# Le nom du modèle entre dans la page en JSON, jamais tel quel (il peut
# porter ' & " # % ? une espace...) : son adresse relative, chaque octet hors
# des caractères non réservés en %XX ; le nom affiché, " et \ échappés, les
# octets de contrôle et < > & en \u00XX (le texte ne peut pas fermer le
# <script>), les autres octets tels quels (la page est en UTF-8). Octet par
# octet, donc dans la locale C.
en_url() { # VARIABLE TEXTE
  local LC_ALL=C texte=$2 i c sortie=
  for ((i = 0; i < ${#texte}; i++)); do
    c=${texte:i:1}
    case $c in
      [A-Za-z0-9._~-]) sortie+=$c ;;
      *) printf -v c '%%%02X' "'$c"; sortie+=$c ;;
    esac
  done
  printf -v "$1" '%s' "$sortie"
}
en_json() { # VARIABLE TEXTE
  local LC_ALL=C texte=$2 i c sortie=
  for ((i = 0; i < ${#texte}; i++)); do
    c=${texte:i:1}
    case $c in
      '"' | '\') sortie+="\\$c" ;;
      '<' | '>' | '&' | [[:cntrl:]]) printf -v c '\\u%04x' "'$c"; sortie+=$c ;;
      *) sortie+=$c ;;
    esac
  done
  printf -v "$1" '%s' "$sortie"
}
en_json nom_json "$nom.glb"
en_url url "$nom.glb"
balise='<script type="application/json" id="modele">'
while IFS= read -r ligne || [ -n "$ligne" ]; do
  [[ $ligne != "$balise"* ]] || ligne="$balise{\"nom\": \"$nom_json\", \"url\": \"$url\"}</script>"
  printf '%s\n' "$ligne"
done <"$racine/scripts/apercu/index.html" >"$travail/index.html"

# Brolix dans le répertoire de travail (des noms courts), vers un nom de
# passage, puis le modèle prend sa place d'un coup : la page ne lit jamais
# un fichier à moitié écrit.
derive() {
  cp "$exemple" "$travail/modele.l"
  if (cd "$travail" && "$brolix" "${compact[@]}" -I:modele.l -O:suivant.glb >brolix.log 2>brolix.err); then
    mv "$travail/suivant.glb" "$travail/$nom.glb"
    date +%s%N >"$travail/version.txt"
    return 0
  fi
  if [ "$(locale charmap 2>/dev/null)" = UTF-8 ] && command -v iconv >/dev/null 2>&1; then
    iconv -f ISO-8859-1 -t UTF-8 "$travail/brolix.err" >&2
  else
    cat "$travail/brolix.err" >&2
  fi
  return 1
}
# L'empreinte du fichier suivi : date de modification à la nanoseconde,
# taille et somme du contenu. La seconde et la taille ne suffisent pas (deux
# enregistrements de même taille dans la même seconde, niveau 4 puis 5), la
# date seule non plus (son grain est celui de l'horloge du noyau, ou la
# seconde sur d'autres systèmes de fichiers).
empreinte() {
  local date somme
  date=$(stat -c '%.9Y %s' -- "$exemple" 2>/dev/null) || return 1
  somme=$(md5sum 2>/dev/null <"$exemple") || return 1
  echo "$date ${somme%% *}"
}
# Prise avant la première dérivation : un enregistrement pendant qu'elle
# tourne est vu au premier tour du suivi.
[ -z "${APERCU_SUIVI:-}" ] || avant=$(empreinte || true)
derive || erreur "Brolix a échoué sur $exemple (écho complet dans $travail/brolix.log)"
echo "Aperçu écrit : $travail/index.html"
[ -n "${APERCU_SUIVI:-}" ] || [ -n "$image" ] || exit 0
# La capture sert la page le temps d'une visite, sur un port libre.
[ -z "$image" ] || port=0

# Le serveur écrit « Serving HTTP on ... port N » une fois le port à lui
# (python3 -u : sans tampon) ; s'il meurt avant, le port est pris ou
# refusé. L'adresse n'est écrite que quand elle sert la page, avec le port
# annoncé (APERCU_PORT=0 : un port libre choisi par le système). Le journal
# est vidé d'abord : celui d'une autre fois ne fait pas une annonce.
: >"$travail/serveur.log"
(cd "$travail" && exec python3 -u -m http.server "$port" --bind 127.0.0.1 >serveur.log 2>&1) &
serveur=$!
profil=
trap 'kill $serveur 2>/dev/null; [ -z "$profil" ] || rm -rf "$profil"' EXIT
for ((essai = 0; ; essai++)); do
  annonce=$(sed -n 's/^Serving HTTP on .* port \([0-9][0-9]*\) .*/\1/p' "$travail/serveur.log" 2>/dev/null)
  [ -z "$annonce" ] || break
  if ! kill -0 "$serveur" 2>/dev/null; then
    grep -q 'Errno 98\|Address already in use' "$travail/serveur.log" \
      && erreur "le port $port est déjà pris : choisissez-en un autre (APERCU_PORT, 0 pour un port libre)"
    erreur "le serveur http n'a pas démarré sur le port $port : $(tail -n 1 "$travail/serveur.log")"
  fi
  [ "$essai" -lt 200 ] || erreur "le serveur http ne s'annonce pas sur le port $port en 10 s (journal : $travail/serveur.log)"
  sleep 0.05
done

# La capture : Chromium sans écran, un profil neuf (rien d'une autre
# session, pas de premier lancement), sans trafic à lui (mises à jour,
# synchronisation, QUIC), WebGL par SwiftShader. Il ne peint le canevas
# qu'avec un budget de temps virtuel : la page charge le modèle et le
# dessine dans ce temps, puis Chromium écrit à la fois la capture et le DOM,
# où la page a noté le nombre de triangles dessinés (data-triangles). Le bac
# à sable de Chromium refuse de démarrer sous root : --no-sandbox là
# seulement. La capture attend à côté de la page et ne prend la place
# d'IMAGE.png qu'une fois lue.
if [ -n "$image" ]; then
  ici=$(cd "$travail" && pwd)
  profil=$(mktemp -d "${TMPDIR:-/tmp}/apercu-chromium.XXXXXX")
  options=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
    --disable-component-update --disable-sync "--user-data-dir=$profil"
    --use-angle=swiftshader --enable-unsafe-swiftshader --hide-scrollbars
    "--window-size=$largeur,$hauteur" --virtual-time-budget=10000)
  [ "$(id -u)" -ne 0 ] || options+=(--no-sandbox)
  rm -f "$ici/capture.png"
  statut=0
  dom=$(cd "$ici" && timeout 120 "$chromium" "${options[@]}" --dump-dom "--screenshot=$ici/capture.png" \
    "http://127.0.0.1:$annonce/index.html" 2>"$ici/chromium.log") || statut=$?
  [ "$statut" -ne 124 ] || erreur "Chromium n'a pas rendu la page en 120 s (journal : $travail/chromium.log)"
  [ "$statut" -eq 0 ] || erreur "Chromium a échoué (statut $statut ; journal : $travail/chromium.log)"
  triangles=$(sed -n '/data-triangles="/{s/.*data-triangles="\([0-9]*\)".*/\1/p;q}' <<<"$dom")
  if [ -z "$triangles" ] || [ "$triangles" -eq 0 ]; then
    etat=$(sed -n '/id="etat">/{s/.*id="etat">\([^<]*\)<.*/\1/p;q}' <<<"$dom")
    erreur "la page n'a pas dessiné le modèle (état : « ${etat:-page vide} » ; journal : $travail/chromium.log)"
  fi
  [ "$(head -c 8 "$ici/capture.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    || erreur "Chromium n'a pas écrit de capture (journal : $travail/chromium.log)"
  mkdir -p "$(dirname "$image")"
  mv "$ici/capture.png" "$image"
  echo "Image écrite : $image ($largeur x $hauteur, $triangles triangles)"
  exit 0
fi
echo "Suivi de $exemple : http://127.0.0.1:$annonce/ (Ctrl-C pour arrêter)"
while sleep 0.5; do
  # Un fichier absent un instant (enregistré par renommage) : au tour suivant.
  maintenant=$(empreinte) || continue
  if [ "$maintenant" != "$avant" ]; then
    avant=$maintenant
    if derive; then echo "$(date +%H:%M:%S) redérivé"; else echo "$(date +%H:%M:%S) refusé, la page garde le modèle d'avant"; fi
  fi
done
