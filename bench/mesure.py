#!/usr/bin/env python3
"""Mesures de Brolix : temps (médiane), tiges par seconde, Mo/s de scène,
mémoire maximale, et rapport au plancher d'entrée-sortie (le temps d'écrire
autant d'octets par grands write(2) dans le même répertoire).

Usage : mesure.py BROLIX REPERTOIRE_DE_TRAVAIL [--repetitions N] [CHARGE...]
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

ICI = os.path.dirname(os.path.abspath(__file__))
CHARGES = ["buisson-16-q0", "buisson-16-q3", "buisson-18-q0", "buisson-18-q3",
           "buisson-18-nature",
           "lineaire", "echo"]


def course(brolix, defn, travail):
    """Une course ; rend (secondes, Ko max de mémoire résidente)."""
    sortie = os.path.join(travail, "sortie.inc")
    rss = os.path.join(travail, "rss.txt")
    # La mémoire est lue par /usr/bin/time : un enfant lancé depuis Python
    # compterait aussi la mémoire de Python d'avant l'exec.
    commande = [brolix, "-I:" + defn, "-O:sortie.inc"]
    if os.path.exists("/usr/bin/time"):
        commande = ["/usr/bin/time", "-f", "%M", "-o", rss] + commande
    with open(os.path.join(travail, "echo.txt"), "wb") as echo:
        debut = time.perf_counter()
        p = subprocess.run(commande, cwd=travail, stdout=echo, stderr=subprocess.PIPE)
        duree = time.perf_counter() - debut
    if p.returncode != 0:
        sys.exit(f"échec de {defn} : {p.stderr.decode('latin-1')}")
    ko = 0
    if os.path.exists(rss):
        with open(rss) as f:
            ko = int(f.read().split()[-1])
        os.unlink(rss)
    return duree, ko, os.path.getsize(sortie)


def plancher(travail, taille):
    """Temps d'écriture de taille octets par blocs de 1 Mio."""
    bloc = b"\0" * (1 << 20)
    chemin = os.path.join(travail, "plancher.bin")
    debut = time.perf_counter()
    fd = os.open(chemin, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    reste = taille
    while reste > 0:
        reste -= os.write(fd, bloc[:min(reste, len(bloc))])
    os.close(fd)
    duree = time.perf_counter() - debut
    os.unlink(chemin)
    return duree


def main():
    args = sys.argv[1:]
    brolix = os.path.abspath(args.pop(0))
    travail = os.path.abspath(args.pop(0))
    n = 5
    if "--repetitions" in args:
        i = args.index("--repetitions")
        n = int(args[i + 1])
        del args[i:i + 2]
    charges = args or CHARGES
    os.makedirs(travail, exist_ok=True)
    print(f"{'charge':<15} {'médiane s':>10} {'tiges':>10} {'tiges/s':>11} "
          f"{'Mo/s':>8} {'RSS Mo':>7} {'/plancher':>9}")
    for nom in charges:
        defn = os.path.join(travail, nom + ".l")
        shutil.copy(os.path.join(ICI, nom + ".l"), defn)
        durees, rss, planchers = [], 0, []
        for _ in range(n):
            d, r, taille = course(brolix, nom + ".l", travail)
            durees.append(d)
            rss = max(rss, r)
            planchers.append(plancher(travail, taille))
        with open(os.path.join(travail, "sortie.inc"), "rb") as f:
            tiges = sum(1 for ligne in f if ligne.startswith(b"\tcylinder"))
        m = statistics.median(durees)
        p = statistics.median(planchers)
        print(f"{nom:<15} {m:>10.3f} {tiges:>10} {tiges / m:>11,.0f} "
              f"{taille / m / 1e6:>8.1f} {rss / 1024:>7.1f} {m / p:>9.2f}")
        sys.stdout.flush()
    os.unlink(os.path.join(travail, "sortie.inc"))
    os.unlink(os.path.join(travail, "echo.txt"))


if __name__ == "__main__":
    main()
