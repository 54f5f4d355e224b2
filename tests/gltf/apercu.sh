#!/usr/bin/env bash
# La page d'aperçu (scripts/apercu.sh) ouverte dans Chromium sans écran
# (WebGL par SwiftShader) : le modèle doit y être dessiné, aussi quand le nom
# du fichier porte ' & " < % # \ une espace ou un accent. Puis le suivi
# (APERCU_SUIVI=1) : un fichier de définition modifié est redérivé, et la
# page, servie par http, reçoit le nouveau modèle et sa nouvelle version,
# même après deux enregistrements de même taille dans la même seconde ; un
# port déjà pris est refusé (statut 1), l'adresse jamais annoncée.
#
#   tests/gltf/apercu.sh CHEMIN/DE/Brolix DOSSIER_NPM
#
# Sans chromium, node ou three.js, sauté (statut 77), sauf si CI est défini.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage : $0 CHEMIN/DE/Brolix DOSSIER_NPM" >&2; exit 2; }
brolix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
npm_dir=$(cd "$2" 2>/dev/null && pwd || echo "$2")
racine=$(cd "$(dirname "$0")/../.." && pwd)

if ! command -v chromium >/dev/null 2>&1 || [ ! -f "$npm_dir/node_modules/three/build/three.module.js" ]; then
  if [ -n "${CI:-}" ]; then
    echo "ÉCHEC : chromium ou three.js absent alors que CI est défini"
    echo "0 passed, 1 failed"
    exit 1
  fi
  echo "chromium ou three.js absent : test de l'aperçu sauté (paquet Debian chromium, make npm)"
  echo "0 passed, 0 failed, 1 skipped"
  exit 77
fi

tmp=$(mktemp -d)
serveur=
suivi=
occupant=
nettoie() {
  [ -z "$serveur" ] || kill "$serveur" 2>/dev/null || true
  [ -z "$suivi" ] || kill "$suivi" 2>/dev/null || true
  [ -z "$occupant" ] || kill "$occupant" 2>/dev/null || true
  rm -rf "$tmp"
}
trap nettoie EXIT
ln -s "$brolix" "$tmp/Brolix"
ln -s "$npm_dir" "$tmp/npm"
reussis=0
echecs=0
ok() { reussis=$((reussis + 1)); echo "ok   $1"; }
ko() { echecs=$((echecs + 1)); echo "ÉCHEC $1"; }

# Un port libre, choisi par le système.
port_libre() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
chrome() { # URL SORTIE...
  timeout 120 chromium --headless=new --no-sandbox --use-angle=swiftshader \
    --enable-unsafe-swiftshader --window-size=640,480 --virtual-time-budget=10000 "$@" \
    2>>"$tmp/chromium.log"
}

# L'état de la page après son chargement, lu dans le DOM : le nombre de
# triangles dessinés (rien si aucun) et le texte de l'état, entités défaites.
triangles_de() { sed -n 's/.*data-triangles="\([0-9]*\)".*/\1/p' | head -1; }
etat_de() {
  python3 -c 'import html, re, sys
m = re.search(r"id=\"etat\">([^<]*)<", sys.stdin.read())
print(html.unescape(m.group(1)) if m else "")'
}
# Ce que montre un PNG de Chromium (RGB ou RGBA 8 bits) : sa largeur, sa
# hauteur, son nombre de couleurs distinctes et la part (pour mille) des
# pixels d'écorce, plus rouges que verts et que bleus, ni ciel ni prairie ;
# rien si ce n'est pas un PNG.
mesure_png() { # FICHIER
  python3 - "$1" <<'FIN' 2>/dev/null || true
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
if d[:8] != b'\x89PNG\r\n\x1a\n': sys.exit(1)
w, h, prof, genre = struct.unpack('>IIBB', d[16:26])
i, brut = 8, b''
while i < len(d):
    n = struct.unpack('>I', d[i:i + 4])[0]
    if d[i + 4:i + 8] == b'IDAT':
        brut += d[i + 8:i + 8 + n]
    i += 12 + n
px = zlib.decompress(brut)
k = 4 if genre == 6 else 3
ligne = w * k
lignes, avant = [], bytearray(ligne)
for y in range(h):
    f = px[y * (ligne + 1)]
    l = bytearray(px[y * (ligne + 1) + 1:(y + 1) * (ligne + 1)])
    for x in range(ligne):
        a = l[x - k] if x >= k else 0
        b = avant[x]
        c = avant[x - k] if x >= k else 0
        if f == 1: l[x] = (l[x] + a) & 255
        elif f == 2: l[x] = (l[x] + b) & 255
        elif f == 3: l[x] = (l[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            l[x] = (l[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    lignes.append(l)
    avant = l
ecorce = sum(1 for l in lignes for x in range(0, ligne, k) if l[x] > l[x + 1] and l[x] > l[x + 2])
couleurs = len({bytes(l[x:x + 3]) for l in lignes for x in range(0, ligne, k)})
print(w, h, couleurs, round(1000 * ecorce / (w * h)))
FIN
}
# Attend (10 s au plus) que le fichier servi à l'URL ait les octets de REF.
attend_octets() { # URL REF
  for _ in $(seq 100); do
    curl -fs "$1" -o "$tmp/servi" 2>/dev/null && cmp -s "$tmp/servi" "$2" && return 0
    sleep 0.1
  done
  return 1
}
# Attend (10 s au plus) une ligne du fichier qui correspond au motif.
attend_ligne() { # FICHIER MOTIF
  for _ in $(seq 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

"$racine/scripts/apercu.sh" "$tmp" "$racine/examples/arbre.l" >"$tmp/apercu.out" 2>&1 \
  || { ko "apercu.sh a échoué"; cat "$tmp/apercu.out"; echo "$reussis passed, $echecs failed"; exit 1; }
# Des noms que la page doit porter tels quels : chacun casserait une page
# où il entrerait comme texte (chaîne JavaScript, remplacement de sed,
# adresse relative).
noms=("l'arbre" 'a&b' 'dit "oui"' 'a<b>' 'érable' '50%#?' 'a\b')
mkdir -p "$tmp/noms"
for nom in "${noms[@]}"; do
  cp "$racine/examples/arbre.l" "$tmp/noms/$nom.l"
  "$racine/scripts/apercu.sh" "$tmp" "$tmp/noms/$nom.l" >"$tmp/nom.out" 2>&1 \
    || { ko "apercu.sh a échoué sur « $nom.l »"; sed 's/^/     /' "$tmp/nom.out"; }
done
# Un modèle instancié (EXT_mesh_gpu_instancing : dix feuilles en un nœud)
# et son jumeau déplié, un nœud à matrice par feuille : deux pages, chacune
# son .glb à la place de celui de l'arbre.
instancie=$racine/tests/cas/cpfg-surface-instances-glb/attendu/fichiers/plante.glb
for nom in instances jumeau; do
  cp "$racine/examples/arbre.l" "$tmp/$nom.l"
  "$racine/scripts/apercu.sh" "$tmp" "$tmp/$nom.l" >"$tmp/nom.out" 2>&1 \
    || { ko "apercu.sh a échoué sur « $nom.l »"; sed 's/^/     /' "$tmp/nom.out"; }
done
cp "$instancie" "$tmp/apercu/instances/instances.glb"
# Le même arbre en glTF compact (APERCU_COMPACT=1 : Brolix -C), que la page
# décode par le décodeur meshopt de three.js.
cp "$racine/examples/arbre.l" "$tmp/compact.l"
APERCU_COMPACT=1 "$racine/scripts/apercu.sh" "$tmp" "$tmp/compact.l" >"$tmp/nom.out" 2>&1 \
  || { ko "apercu.sh a échoué sur le glTF compact"; sed 's/^/     /' "$tmp/nom.out"; }
python3 "$racine/tests/gltf/deplie.py" "$instancie" "$tmp/apercu/jumeau/jumeau.glb"
# Le jumeau affiche le même nom, pour que les deux images se comparent.
sed -i 's/"nom": "jumeau\.glb"/"nom": "instances.glb"/' "$tmp/apercu/jumeau/index.html"
# Un serveur pour toutes les pages, chacune dans son répertoire.
port=$(port_libre)
(cd "$tmp/apercu" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
serveur=$!
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$port/" >/dev/null 2>&1 && break; sleep 0.1; done
dom=$(chrome --dump-dom "http://127.0.0.1:$port/arbre/index.html" || true)
triangles=$(echo "$dom" | triangles_de)
if [ -z "$triangles" ] || [ "$triangles" -eq 0 ]; then
  ko "la page ne dessine pas le modèle"
  echo "$dom" | grep -o 'id="etat">[^<]*' | sed 's/^/     /' || true
else
  ok "la page dessine le modèle ($triangles triangles)"
fi
for nom in "${noms[@]}"; do
  chemin=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$nom")
  dom=$(chrome --dump-dom "http://127.0.0.1:$port/$chemin/index.html" || true)
  t=$(echo "$dom" | triangles_de)
  etat=$(echo "$dom" | etat_de)
  if [ "$t" != "$triangles" ] || [ "$etat" != "$nom.glb : $t triangles" ]; then
    ko "nom « $nom.l » : la page ne dessine pas le modèle (état : $etat)"
  else
    ok "nom « $nom.l » : modèle dessiné, nom affiché"
  fi
done
# three.js dessine les instances comme les nœuds du jumeau : autant de
# triangles, la même image (le cadrage compris, qui suit la boîte).
ti=$(chrome --dump-dom "http://127.0.0.1:$port/instances/index.html" | triangles_de || true)
tj=$(chrome --dump-dom "http://127.0.0.1:$port/jumeau/index.html" | triangles_de || true)
chrome --screenshot="$tmp/instances.png" "http://127.0.0.1:$port/instances/index.html" >/dev/null || true
chrome --screenshot="$tmp/jumeau.png" "http://127.0.0.1:$port/jumeau/index.html" >/dev/null || true
read -r _ _ ci _ < <(mesure_png "$tmp/instances.png")
read -r _ _ cj _ < <(mesure_png "$tmp/jumeau.png")
if [ -z "$ti" ] || [ "$ti" -eq 0 ] || [ "$ti" != "$tj" ]; then
  ko "instances : ${ti:-aucun} triangles dessinés, ${tj:-aucun} pour le jumeau déplié"
elif ! cmp -s "$tmp/instances.png" "$tmp/jumeau.png"; then
  ko "instances : l'image diffère de celle du jumeau déplié (${ci:-?} et ${cj:-?} couleurs)"
else
  ok "instances : dessinées comme le jumeau déplié ($ti triangles, même image)"
fi
# Le glTF compact : dessiné (des triangles, des pixels d'écorce), sans erreur.
dom=$(chrome --dump-dom "http://127.0.0.1:$port/compact/index.html" || true)
tc=$(echo "$dom" | triangles_de)
chrome --screenshot="$tmp/compact.png" "http://127.0.0.1:$port/compact/index.html" >/dev/null || true
read -r _ _ _ pc < <(mesure_png "$tmp/compact.png")
if [ -z "$tc" ] || [ "$tc" -eq 0 ] || [ "${pc:-0}" -lt 5 ]; then
  ko "compact : la page ne dessine pas le modèle (${tc:-aucun} triangles, ${pc:-0} ‰ d'écorce)"
  echo "$dom" | grep -o 'id="etat">[^<]*' | sed 's/^/     /' || true
else
  ok "compact : modèle décodé et dessiné ($tc triangles, $pc ‰ d'écorce)"
fi
chrome --screenshot="$tmp/ecran.png" "http://127.0.0.1:$port/arbre/index.html" >/dev/null || true
read -r _ _ _ part < <(mesure_png "$tmp/ecran.png")
part=${part:-0}
if [ "$part" -lt 5 ]; then
  ko "la capture ne montre pas l'arbre ($part ‰ de pixels d'écorce)"
else
  ok "la capture montre l'arbre ($part ‰ de pixels d'écorce)"
fi
kill "$serveur" 2>/dev/null || true
serveur=

# La capture par le script lui-même (--image) : il sert la page, la fait
# dessiner par Chromium et écrit un PNG de la taille demandée, où l'arbre
# se voit (des pixels d'écorce, pas seulement le ciel et la prairie), dans
# un répertoire qu'il crée, sous un nom qui porte une espace et un accent.
capture="$tmp/captures/l'arbre vu.png"
if ! LARGEUR=320 HAUTEUR=240 "$racine/scripts/apercu.sh" --image "$capture" "$tmp" \
  "$racine/examples/arbre.l" >"$tmp/image.out" 2>&1; then
  ko "--image : apercu.sh a échoué"
  sed 's/^/     /' "$tmp/image.out"
else
  read -r largeur hauteur couleurs part < <(mesure_png "$capture") || true
  if [ "${largeur:-}x${hauteur:-}" != 320x240 ]; then
    ko "--image : pas un PNG de 320x240 (${largeur:-?}x${hauteur:-?})"
  elif [ "$part" -lt 5 ] || [ "$couleurs" -lt 500 ]; then
    ko "--image : la capture ne montre pas l'arbre ($part ‰ d'écorce, $couleurs couleurs)"
  elif ! grep -qx "Image écrite : $capture (320 x 240, $triangles triangles)" "$tmp/image.out"; then
    ko "--image : message attendu absent"
    sed 's/^/     /' "$tmp/image.out"
  else
    ok "--image : PNG de 320x240, l'arbre dessiné ($part ‰ d'écorce, $couleurs couleurs)"
  fi
fi

# Les captures refusées : statut 1, un message, et l'image d'avant intacte.
# Sans Chromium dans le PATH (ni CHROMIUM), avec un CHROMIUM absent, un
# Chromium qui ne dessine pas la page (un faux, qui écrit un DOM sans
# triangles et une capture), et --image avec le suivi.
mkdir -p "$tmp/refus/vide" "$tmp/refus/faux"
ln -s "$(command -v dirname)" "$tmp/refus/vide/dirname"
cat >"$tmp/refus/faux/chromium" <<'FIN'
#!/bin/sh
for a; do case $a in --screenshot=*) cp "$FAUSSE_CAPTURE" "${a#--screenshot=}" ;; esac; done
echo '<html><body><div id="etat">erreur : modèle illisible</div></body></html>'
FIN
chmod +x "$tmp/refus/faux/chromium"
printf 'ancienne image\n' >"$tmp/refus/ancienne.png"
bash=$(command -v bash)
while IFS='|' read -r quoi commande message; do
  cp "$tmp/refus/ancienne.png" "$tmp/refus/image.png"
  statut=0
  FAUSSE_CAPTURE=$capture eval "$commande" '"$racine/scripts/apercu.sh" --image "$tmp/refus/image.png"' \
    '"$tmp" "$racine/examples/arbre.l"' >"$tmp/refus.out" 2>"$tmp/refus.err" || statut=$?
  if [ "$statut" -ne 1 ] || ! grep -q "^apercu.sh : $message" "$tmp/refus.err"; then
    ko "$quoi : statut $statut, message attendu absent ($message)"
    sed 's/^/     /' "$tmp/refus.out" "$tmp/refus.err"
  elif ! cmp -s "$tmp/refus/image.png" "$tmp/refus/ancienne.png"; then
    ko "$quoi : l'image d'avant a été remplacée"
  else
    ok "$quoi : refusé (« $(head -n 1 "$tmp/refus.err") »)"
  fi
done <<'FIN'
Chromium hors du PATH|env -u CHROMIUM PATH="$tmp/refus/vide" "$bash"|Chromium est introuvable (commande « chromium ») : installez-le, par exemple sous Debian : sudo apt-get install chromium
CHROMIUM absent|CHROMIUM=/chemin/absent/chromium|Chromium est introuvable (commande « /chemin/absent/chromium »)
Chromium qui ne dessine pas|CHROMIUM="$tmp/refus/faux/chromium"|la page n'a pas dessiné le modèle (état : « erreur : modèle illisible »
--image avec le suivi|APERCU_SUIVI=1|--image et APERCU_SUIVI=1 ne vont pas ensemble
FIN

# Le suivi : la définition change, le modèle et sa version suivent. Le port
# 0 : le script prend un port libre et annonce celui qu'il sert.
mkdir -p "$tmp/suivi" "$tmp/ref"
printf 'axiome F\nniveau 0\n' >"$tmp/suivi/pousse.l"
APERCU_SUIVI=1 APERCU_PORT=0 "$racine/scripts/apercu.sh" "$tmp" "$tmp/suivi/pousse.l" \
  >"$tmp/suivi.out" 2>&1 &
suivi=$!
page=$tmp/apercu/pousse
attend_ligne "$tmp/suivi.out" '^Suivi de .*http://127\.0\.0\.1:[0-9]*/' || true
url=$(sed -n 's|^Suivi de .*\(http://127\.0\.0\.1:[0-9]*/\).*|\1|p' "$tmp/suivi.out")
[ -n "$url" ] || url=http://127.0.0.1:0/
v1=$(curl -fs "${url}version.txt" || echo absent)
t1=$({ curl -fs "${url}pousse.glb" || true; } | wc -c)
printf 'axiome F[+F][-F]F\nniveau 0\n' >"$tmp/suivi/pousse.l"
v2=$v1
for _ in $(seq 60); do
  v2=$(curl -fs "${url}version.txt" || echo absent)
  [ "$v2" != "$v1" ] && break
  sleep 0.1
done
t2=$({ curl -fs "${url}pousse.glb" || true; } | wc -c)
if [ "$v1" = absent ] || [ "$v2" = "$v1" ]; then
  ko "suivi : la version ne change pas après la modification"
  sed 's/^/     /' "$tmp/suivi.out"
elif [ "$t2" -le "$t1" ]; then
  ko "suivi : le modèle servi n'a pas suivi ($t1 puis $t2 octets)"
else
  ok "suivi : modèle redérivé et servi ($t1 puis $t2 octets)"
fi
[ -f "$page/index.html" ] || ko "suivi : pas de page"

# Trois enregistrements de même taille (niveau 1, 2, 3), chacun remplaçant
# le fichier d'un coup comme le font les éditeurs : le deuxième 0,75 s après
# le premier dans la même seconde, le troisième à la même date que le
# deuxième, à la nanoseconde. Chacun doit être servi, octet pour octet le
# .glb que Brolix écrit de ce contenu.
for n in 1 2 3; do
  printf 'axiome F\nF F[+F]F\nniveau %s\n' "$n" >"$tmp/ref/modele.l"
  (cd "$tmp/ref" && "$brolix" -I:modele.l -O:suivant.glb >/dev/null && mv suivant.glb "$n.glb")
done
dates=(@1700000000 @1700000000.75 @1700000000.75)
for n in 1 2 3; do
  printf 'axiome F\nF F[+F]F\nniveau %s\n' "$n" >"$tmp/suivi/passage.l"
  touch -d "${dates[n - 1]}" "$tmp/suivi/passage.l"
  mv "$tmp/suivi/passage.l" "$tmp/suivi/pousse.l"
  if attend_octets "${url}pousse.glb" "$tmp/ref/$n.glb"; then
    ok "suivi : enregistrement $n (même taille, date ${dates[n - 1]}) servi"
  else
    ko "suivi : enregistrement $n (même taille, date ${dates[n - 1]}) jamais servi"
  fi
done
kill "$suivi" 2>/dev/null || true
wait "$suivi" 2>/dev/null || true
suivi=

# Un port déjà pris : le script le dit et s'arrête (statut 1) sans annoncer
# d'adresse, plutôt que de suivre avec un serveur mort.
python3 -c 'import socket, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(120)' >"$tmp/occupant.port" &
occupant=$!
attend_ligne "$tmp/occupant.port" '^[0-9]' || true
pris=$(head -1 "$tmp/occupant.port")
if [ -z "$pris" ]; then
  ko "port pris : l'occupant n'a pas pris de port"
else
  statut=0
  APERCU_SUIVI=1 APERCU_PORT=$pris timeout 20 "$racine/scripts/apercu.sh" "$tmp" "$tmp/suivi/pousse.l" \
    >"$tmp/pris.out" 2>"$tmp/pris.err" || statut=$?
  if [ "$statut" -ne 1 ] || grep -q '^Suivi de' "$tmp/pris.out" \
    || ! grep -qx "apercu.sh : le port $pris est déjà pris : .*" "$tmp/pris.err"; then
    ko "port pris : statut $statut, message attendu absent"
    sed 's/^/     /' "$tmp/pris.out" "$tmp/pris.err"
  else
    ok "port pris : refusé (statut 1, « $(cat "$tmp/pris.err") »)"
  fi
fi
echo "$reussis passed, $echecs failed"
[ "$echecs" -eq 0 ]
