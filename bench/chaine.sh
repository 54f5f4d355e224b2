#!/usr/bin/env bash
# Une chaîne sans crochet, tracée par un modèle cpfg : la courbe de Koch
# quadratique (axiome -F, F --> F+F-F-FF+F+F-F, 7 pas, 90 degrés, lignes en
# pixels : 2,1 millions de tiges, environ 200 Mo de scène), écrite ici dans
# un dossier temporaire (/dev/shm, pour que le disque reste hors de la
# mesure) :
#   bench/chaine.sh BUILD
# La ligne : un fil, tous les cœurs, leur rapport (le meilleur de
# REPETITIONS essais, 3), et la mémoire la plus haute de chacun.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
repetitions=${REPETITIONS:-3}
dossier=$(mktemp -d "${CHAINE_DOSSIER:-/dev/shm}/chaine.XXXXXX")
trap 'rm -rf "$dossier"' EXIT
printf 'Lsystem: 1\nderivation length: 7\nAxiom: -F\nF --> F+F-F-FF+F+F-F\nendlsystem\n' \
  >"$dossier/koch.l"
printf 'angle increment: 90\ninitial line width: 1 pixels\ninitial color: 1\nscale factor: 0.9\n' \
  >"$dossier/koch.v"

# Le meilleur temps (secondes) et la plus haute mémoire (Mo) de la course
# avec ces fils.
mesure() {
  python3 - "$repetitions" "$1" "$build/Brolix" "$dossier" <<'FIN'
import os, resource, subprocess, sys, time
n, fils, brolix, d = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
env = dict(os.environ)
env.pop("BROLIX_GRAIN", None)
if fils:
    env["BROLIX_FILS"] = fils
else:
    env.pop("BROLIX_FILS", None)
m, rss = None, 0
for _ in range(n):
    t = time.perf_counter()
    p = subprocess.Popen([brolix, "koch.l", "koch.v"], cwd=d, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, statut, r = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t
    if statut != 0:
        sys.exit("chaine : la course a échoué")
    m = dt if m is None or dt < m else m
    rss = max(rss, r.ru_maxrss)
print(f"{m:.3f} {rss / 1024:.0f}")
FIN
}

read -r t1 m1 < <(mesure 1)
read -r tn mn < <(mesure "")
python3 - "$t1" "$tn" "$m1" "$mn" "$(nproc)" <<'FIN'
import sys
t1, tn, m1, mn, c = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
print(f"{'chaîne cpfg (Koch, 7 pas)':<34} 1 fil {t1:6.3f} s {m1:>4} Mo | "
      f"{c} cœurs {tn:6.3f} s {mn:>4} Mo | rapport {t1 / tn:4.2f}")
FIN
