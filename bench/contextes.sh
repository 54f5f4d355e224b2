#!/usr/bin/env bash
# Un modèle à contextes sur tous les cœurs : bench/hogeweg-55.l (2,8 millions
# de modules au dernier niveau, un million de tiges), dérivé niveau par
# niveau, ses grands niveaux par tranches, le dernier tracé par morceaux.
#   bench/contextes.sh BUILD [DEFINITION]
#
# La course sur un fil (BROLIX_FILS=1), puis sur tous les cœurs (le nombre
# de fils par défaut) ; chaque temps est le meilleur de REPETITIONS (5), la
# mémoire maximale (RSS, /usr/bin/time) celle de ce meilleur essai. La scène
# s'écrit sur /dev/shm : le disque reste hors de la mesure. La ligne donne
# les deux temps, leur rapport et les deux mémoires ; les deux scènes et les
# deux échos doivent être les mêmes, octet pour octet.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
definition=$(cd "$(dirname "$0")" && pwd)/$(basename "${2:-hogeweg-55.l}")
repetitions=${REPETITIONS:-5}
dossier=$(mktemp -d "${CONTEXTES_DOSSIER:-/dev/shm}/contextes.XXXXXX")
trap 'rm -rf "$dossier"' EXIT

# Le meilleur temps (secondes) et sa mémoire (Mo) : FILS, puis le nom de la course.
meilleur() {
  python3 - "$repetitions" "$1" "$build/Brolix" "$definition" "$dossier/$2" <<'FIN'
import os, subprocess, sys, time
n, fils, brolix, definition, nom = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
env = dict(os.environ)
env.pop("BROLIX_GRAIN", None)
if fils:
    env["BROLIX_FILS"] = fils
else:
    env.pop("BROLIX_FILS", None)
m = None
for _ in range(n):
    t = time.perf_counter()
    with open(nom + ".echo", "wb") as echo:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", nom + ".rss", brolix,
                        "-I:" + definition, "-O:" + nom + ".inc"], check=True, stdout=echo,
                       stderr=subprocess.DEVNULL, env=env)
    d = time.perf_counter() - t
    with open(nom + ".rss") as f:
        rss = int(f.read().split()[-1]) / 1024
    if m is None or d < m[0]:
        m = (d, rss)
print(f"{m[0]:.3f} {m[1]:.0f}")
FIN
}

read -r t1 m1 < <(meilleur 1 un)
read -r tn mn < <(meilleur "" tous)
# Les mêmes octets (l'écho nomme sa scène : elle est ôtée de la comparaison).
cmp -s "$dossier/un.inc" "$dossier/tous.inc" || { echo "contextes : les scènes diffèrent" >&2; exit 1; }
cmp -s <(sed 's/un\.inc//' "$dossier/un.echo") <(sed 's/tous\.inc//' "$dossier/tous.echo") ||
  { echo "contextes : les échos diffèrent" >&2; exit 1; }
printf '%-24s %6s %9s %9s %8s %10s %10s\n' modèle cœurs "1 fil s" "tous s" rapport \
  "1 fil Mo" "tous Mo"
awk -v d="$(basename "$definition")" -v c="$(nproc)" -v a="$t1" -v b="$tn" -v x="$m1" -v y="$mn" \
  'BEGIN { printf "%-24s %6d %9.3f %9.3f %8.2f %10d %10d\n", d, c, a, b, a / b, x, y }'
