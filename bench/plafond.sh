#!/usr/bin/env bash
# Ce que tous les cœurs donnent au buisson, face à ce que la machine permet :
#   bench/plafond.sh BUILD [DEFINITION]
#
# Sur un tmpfs privé (unshare -m, en root ; sinon /dev/shm), pour que
# l'écriture sur le disque reste hors de la mesure : la course sur un fil,
# la course sur tous les cœurs, puis autant de courses d'un fil que de
# cœurs, lancées ensemble (le plafond : du travail tout à fait
# indépendant). Chaque temps est le meilleur de REPETITIONS (3). La ligne
# donne les deux accélérations et leur rapport (tous les cœurs / plafond),
# puis la même course sur le disque (le dossier de construction).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
definition=$(cd "$(dirname "$0")" && pwd)/$(basename "${2:-buisson-18-q0.l}")
repetitions=${REPETITIONS:-3}
coeurs=$(nproc)

if [ -z "${PLAFOND_DANS_TMPFS:-}" ] && [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
  export PLAFOND_DANS_TMPFS=1
  exec unshare -m bash -c 'mount -t tmpfs -o size=20g tmpfs /mnt && PLAFOND_DOSSIER=/mnt exec "$0" "$@"' \
    "$0" "$build" "$definition"
fi
dossier=$(mktemp -d "${PLAFOND_DOSSIER:-/dev/shm}/plafond.XXXXXX")
disque=$(mktemp -d "$build/plafond.XXXXXX")
trap 'rm -rf "$dossier" "$disque"' EXIT

# Le meilleur temps (secondes) de la commande, sur REPETITIONS essais. Les
# scènes d'avant (*.inc du dossier DANS) sont effacées avant chaque essai,
# hors du temps : remplacer une scène de 400 Mo coûte au noyau 70 ms d'un
# seul fil pour rendre ses pages, que les courses indépendantes paieraient
# chacune de leur côté.
meilleur() {
  python3 - "$repetitions" "${DANS:-}" "$@" <<'FIN'
import glob, os, subprocess, sys, time
n = int(sys.argv[1]); dans = sys.argv[2]; cmd = sys.argv[3:]
m = None
for _ in range(n):
    for f in glob.glob(os.path.join(dans, "*.inc")) if dans else []:
        os.unlink(f)
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d = time.perf_counter() - t
    m = d if m is None or d < m else m
print(f"{m:.3f}")
FIN
}

un_fil() { DANS=$1 meilleur env BROLIX_FILS=1 "$build/Brolix" "-I:$definition" "-O:$1/a.inc"; }
tous() { DANS=$1 meilleur "$build/Brolix" "-I:$definition" "-O:$1/a.inc"; }

# Les courses indépendantes : chacune son fichier, toutes ensemble.
cat >"$dossier/ensemble.sh" <<FIN
#!/usr/bin/env bash
pids=()
for i in \$(seq $coeurs); do
  BROLIX_FILS=1 "$build/Brolix" "-I:$definition" "-O:$dossier/i\$i.inc" >/dev/null 2>&1 &
  pids+=(\$!)
done
# Une course ratée (la place, la mémoire) fausserait le plafond : échec.
for p in "\${pids[@]}"; do wait "\$p"; done
FIN
chmod +x "$dossier/ensemble.sh"

t1=$(un_fil "$dossier")
tn=$(tous "$dossier")
ti=$(DANS=$dossier meilleur "$dossier/ensemble.sh") || {
  echo "plafond.sh : les $coeurs courses d'un fil n'ont pas toutes réussi (place du tmpfs, mémoire)" >&2
  exit 1
}
rm -f "$dossier"/i*.inc
d1=$(un_fil "$disque")
dn=$(tous "$disque")
python3 - "$(basename "$definition")" "$coeurs" "$t1" "$tn" "$ti" "$d1" "$dn" <<'FIN'
import sys
nom, c = sys.argv[1], int(sys.argv[2])
t1, tn, ti, d1, dn = map(float, sys.argv[3:])
acc, plafond = t1 / tn, c * t1 / ti
print(f"{'plafond':<22}{'coeurs':>7}{'1 fil':>9}{'tous':>9}{'x':>7}{'plafond':>9}{'rapport':>9}")
print(f"{nom + ' (tmpfs)':<22}{c:>7}{t1:>9.3f}{tn:>9.3f}{acc:>7.2f}{plafond:>9.2f}{acc / plafond:>9.2f}")
print(f"{nom + ' (disque)':<22}{c:>7}{d1:>9.3f}{dn:>9.3f}{d1 / dn:>7.2f}")
FIN
