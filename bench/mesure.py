#!/usr/bin/env python3
"""Mesures de Brolix : temps (médiane), tiges par seconde, Mo/s de scène,
mémoire maximale, rapport au plancher d'entrée-sortie (le temps d'écrire
autant d'octets, scène et écho, par grands write(2) dans le même répertoire)
et, pour les courses à plusieurs fils, l'accélération sur la même charge
avec un seul fil (BROLIX_FILS=1), du même programme, dans la même série.

Chaque course écrit des fichiers neufs : l'ancien fichier scène est effacé
avant, hors du temps mesuré (remplacer un fichier de 400 Mo coûte au
système un quart de seconde, qui n'est pas le travail de Brolix).

Usage : mesure.py BROLIX REPERTOIRE_DE_TRAVAIL [--repetitions N] [CHARGE[:FILS]...]
FILS : un nombre, ou « tous » (les cœurs que le processus peut employer).
"""
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time

ICI = os.path.dirname(os.path.abspath(__file__))
COEURS = len(os.sched_getaffinity(0))
CHARGES = ["buisson-16-q0:1", "buisson-16-q3:1", "buisson-18-q0:1", "buisson-18-q3:1",
           "buisson-18-nature:1", "lineaire:1", "echo:1",
           "buisson-16-q0:tous", "buisson-18-q0:2", "buisson-18-q0:tous",
           "buisson-18-q3:tous", "buisson-18-nature:tous", "buisson-20-q0:1",
           "buisson-20-q0:tous", "honda-20:1", "honda-20:tous", "hogeweg-55:1",
           "hogeweg-55:tous", "feuilles-11:1", "feuilles-11:tous", "buisson-16-m6:1",
           "buisson-16-glb:1", "spheres-glb:1", "contextes-ignores:1"]

# Les charges écrites par le banc plutôt que rangées dans bench/ : leur
# texte, par nom.
GENEREES = {
    # Contextes : 10^5 modules ignorés entre A et B ; chaque "+" cherche B
    # à sa droite par-dessus tous ceux qui le suivent.
    "contextes-ignores": "/* Banc : contexte droit par-dessus 100 000 modules ignorés. */\n"
                         "#ignore: +\nlsystem: 1\nderivation length: 1\n"
                         "axiom: A" + "+" * 100000 + "B\n+ > B --> -\nendlsystem\n",
    # glTF : un million de sphères @O, un nœud chacune ; les listes du JSON
    # attendent sur le disque, la mémoire ne grandit pas avec elles.
    "spheres-glb": "/* Banc : un million de sphères en glTF. */\nlsystem: 1\n"
                   "derivation length: 1000000\naxiom: A\nA --> @O(0.1)f(1)+(1)A\nendlsystem\n",
}


def nom_sortie(defn):
    """Le fichier écrit : l'include POV-Ray, ou un glTF pour une charge -glb."""
    return "sortie.glb" if defn.endswith("-glb.l") else "sortie.inc"


def course(brolix, defn, travail, fils):
    """Une course ; rend (secondes, Ko max de mémoire résidente, octets écrits)."""
    sortie = os.path.join(travail, nom_sortie(defn))
    echo = os.path.join(travail, "echo.txt")
    rss = os.path.join(travail, "rss.txt")
    for f in (sortie, echo):
        if os.path.exists(f):
            os.unlink(f)
    # La mémoire est lue par /usr/bin/time : un enfant lancé depuis Python
    # compterait aussi la mémoire de Python d'avant l'exec.
    commande = [brolix, "-I:" + defn, "-O:" + nom_sortie(defn)]
    if os.path.exists("/usr/bin/time"):
        commande = ["/usr/bin/time", "-f", "%M", "-o", rss] + commande
    env = dict(os.environ, BROLIX_FILS=str(fils))
    with open(echo, "wb") as e:
        debut = time.perf_counter()
        p = subprocess.run(commande, cwd=travail, stdout=e, stderr=subprocess.PIPE, env=env)
        duree = time.perf_counter() - debut
    if p.returncode != 0:
        sys.exit(f"échec de {defn} : {p.stderr.decode('latin-1')}")
    ko = 0
    if os.path.exists(rss):
        with open(rss) as f:
            ko = int(f.read().split()[-1])
        os.unlink(rss)
    return duree, ko, os.path.getsize(sortie) + os.path.getsize(echo)


def plancher(travail, taille):
    """Temps d'écriture de taille octets par blocs de 1 Mio, dans un fichier neuf."""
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
    print(f"{COEURS} cœurs disponibles ; médiane de {n} courses")
    print(f"{'charge':<18} {'fils':>4} {'médiane s':>10} {'tiges':>10} {'tiges/s':>11} "
          f"{'Mo/s':>8} {'RSS Mo':>7} {'/plancher':>9} {'×1 fil':>7}")
    un_fil = {}
    for charge in charges:
        nom, _, fils = charge.partition(":")
        fils = COEURS if fils == "tous" else int(fils or 1)
        defn = os.path.join(travail, nom + ".l")
        if nom in GENEREES:
            with open(defn, "w", encoding="utf-8") as f:
                f.write(GENEREES[nom])
        else:
            shutil.copy(os.path.join(ICI, nom + ".l"), defn)
        durees, rss, planchers = [], 0, []
        for _ in range(n):
            d, r, taille = course(brolix, nom + ".l", travail, fils)
            durees.append(d)
            rss = max(rss, r)
            planchers.append(plancher(travail, taille))
        sortie = os.path.join(travail, nom_sortie(nom + ".l"))
        with open(sortie, "rb") as f:
            # Primitives : cylindres, triangles, polygones ; en maillage, les faces.
            tiges = 0
            for ligne in f:
                if ligne.startswith((b"\tcylinder", b"\ttriangle", b"\tpolygon")):
                    tiges += 1
                elif ligne.startswith(b"\t\tface_indices { "):
                    tiges += int(ligne.split()[2].rstrip(b","))
        if sortie.endswith(".glb"):
            # En glTF, les faces : les indices des primitives, par trois.
            with open(sortie, "rb") as f:
                tete = f.read(20)
                j = json.loads(f.read(struct.unpack("<I", tete[12:16])[0]))
            tiges = sum(a["count"] for a in j.get("accessors", []) if a["type"] == "SCALAR") // 3
        m = statistics.median(durees)
        p = statistics.median(planchers)
        if fils == 1:
            un_fil[nom] = m
        acc = f"{un_fil[nom] / m:>7.2f}" if fils != 1 and nom in un_fil else f"{'':>7}"
        scene = os.path.getsize(sortie)
        print(f"{nom:<18} {fils:>4} {m:>10.3f} {tiges:>10} {tiges / m:>11,.0f} "
              f"{scene / m / 1e6:>8.1f} {rss / 1024:>7.1f} {m / p:>9.2f} {acc}")
        sys.stdout.flush()
    for f in ("sortie.inc", "sortie.glb", "echo.txt"):
        if os.path.exists(os.path.join(travail, f)):
            os.unlink(os.path.join(travail, f))


if __name__ == "__main__":
    main()
