#!/usr/bin/env bash
# Le maillage sur un fil et sur tous les cœurs : le buisson 16 en mesh2
# (maillage 6) et en glTF, chacun le meilleur de REPETITIONS (3) courses
# avec BROLIX_FILS=1 puis sans (tous les cœurs), leur rapport, et la mémoire
# maximale (RSS) de la course sur tous les cœurs. Le fichier écrit est
# effacé avant chaque course : remplacer l'ancien ne compte pas.
#   bench/maillage_fils.sh BUILD
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")"
dossier=$(mktemp -d "$build/maillage-fils.XXXXXX")
trap 'rm -rf "$dossier"' EXIT
python3 - "$build/Brolix" "$dossier" "${REPETITIONS:-3}" <<'FIN'
import os, subprocess, sys, time
brolix, dossier, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
here = os.getcwd()

def meilleur(definition, sortie, fils):
    env = dict(os.environ)
    env.pop("BROLIX_FILS", None)
    if fils:
        env["BROLIX_FILS"] = str(fils)
    temps, rss = None, 0
    for _ in range(n):
        chemin = os.path.join(dossier, sortie)
        if os.path.exists(chemin):
            os.unlink(chemin)
        t = time.perf_counter()
        p = subprocess.Popen([brolix, f"-I:{os.path.join(here, definition)}", f"-O:{chemin}"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, statut, usage = os.wait4(p.pid, 0)
        d = time.perf_counter() - t
        if statut != 0:
            sys.exit(f"{definition} : la course a échoué")
        temps = d if temps is None or d < temps else temps
        rss = max(rss, usage.ru_maxrss)
    return temps, rss

print(f"{'maillage':<22} {'1 fil s':>8} {'tous s':>8} {'rapport':>8} {'RSS Mo':>8}")
for nom, definition, sortie in (("buisson 16 m6 (mesh2)", "buisson-16-m6.l", "a.inc"),
                                ("buisson 16 glb", "buisson-16-glb.l", "a.glb")):
    un, _ = meilleur(definition, sortie, 1)
    tous, rss = meilleur(definition, sortie, None)
    print(f"{nom:<22} {un:>8.3f} {tous:>8.3f} {un / tous:>8.2f} {rss / 1024:>8.1f}")
FIN
