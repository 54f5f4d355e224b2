#!/usr/bin/env bash
# La scène vers le périphérique nul et vers un tube, sur un fil et sur tous
# les cœurs :   bench/tubes.sh BUILD [DEFINITION]
# Le tube est lu par cat (vers /dev/null) ; l'écho va ailleurs (/dev/null),
# sinon la scène et l'écho partageraient la console et la course resterait
# sur un fil. Chaque temps est le meilleur de REPETITIONS (3) ; la mémoire,
# le plus haut de la course sur tous les cœurs.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
definition=$(cd "$(dirname "$0")" && pwd)/$(basename "${2:-buisson-18-q0.l}")
repetitions=${REPETITIONS:-3}
python3 - "$build/Brolix" "$definition" "$repetitions" <<'FIN'
import os, resource, subprocess, sys, time
brolix, definition, n = sys.argv[1], sys.argv[2], int(sys.argv[3])

def course(fils, tube):
    env = dict(os.environ)
    env.pop("BROLIX_FILS", None)
    if fils:
        env["BROLIX_FILS"] = str(fils)
    nul = open(os.devnull, "wb")
    if tube:
        cmd = ["bash", "-c", f'exec "$0" -I:"$1" -O:/dev/fd/3 3>&1 >/dev/null | cat >/dev/null',
               brolix, definition]
    else:
        cmd = [brolix, "-I:" + definition, "-O:/dev/null"]
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=nul, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - t

print(f"{'vers':<22}{'1 fil':>9}{'tous':>9}{'x':>7}{'but':>6}{'Mo':>7}")
for nom, tube in (("/dev/null", False), ("un tube", True)):
    un = min(course(1, tube) for _ in range(n))
    avant = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    tous = min(course(None, tube) for _ in range(n))
    mo = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    print(f"{nom:<22}{un:>9.3f}{tous:>9.3f}{un / tous:>7.2f}{'4':>6}{mo:>7.1f}")
FIN
