#!/usr/bin/env python3
"""Le tracé d'un modèle cpfg sur plusieurs fils contre celui d'un seul fil.

Des modèles tirés au hasard (reproductibles par leur graine) : de longues
chaînes sans crochet, des branches, des couleurs et des largeurs qui
changent (textures déclarées au premier usage, cônes des lignes effilées),
sphères, disques, polygones, modules inconnus (avertissements), lignes en
pixels, et parfois une échelle qui rend un bout infini au milieu du tracé
ou un pas infini. Les chaînes sans module inconnu ni @D se tracent en
tronçons (course/troncons_cpfg), les autres par l'atelier
(course/atelier_cpfg).
Chacun passe par BROLIX_FILS=1, puis par 2, 4 et 15 fils aux grains 1, 7 et
par défaut : l'include, la scène NOM.pov, l'écho, la sortie d'erreur et le
statut doivent être les mêmes, octet pour octet.

Usage : differentiel_cpfg.py BROLIX [--nombre N] [--graine G] [--jobs J]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

ANCIEN = b"// ancien fichier scene\n"
FILS = (2, 4, 15)
GRAINS = (1, 7, None)
GRAND = "1" + "0" * 38  # 1e38 : neuf @Di de suite rendent l'échelle infinie
INFINI = "F(" + "1" + "0" * 20 + "*1" + "0" * 20 + ")"  # un pas de 1e40 : infini en float

MOTIFS = ("F", "F", "F", "F+F", "F-F", "+", "-", "&F", "^F", "/F", "\\F", "|F", "f",
          "G", "g", ";", ",", "!(0.05)", "#(0.12)", "@O(0.3)", "@o(0.2)", "@c(0.1)",
          "[+FA]", "[-F@O]", "{.F.+F.+F.}", "@X", "@Y(1)", "%")


def successeur(r):
    n = r.randint(2, 14)
    s = "".join(r.choice(MOTIFS) for _ in range(n))
    if r.random() < 0.15:
        s += f"@Di({GRAND})" * 9 + "F"
    if r.random() < 0.08:
        s += INFINI
    return s


def modele(r):
    n = r.randint(2, 6)
    l = (f"Lsystem: 1\nderivation length: {n}\nAxiom: {r.choice(['A', '-F', 'FA', 'A[+A]'])}\n"
         f"A --> {successeur(r)}A\n")
    if r.random() < 0.7:
        l += f"F --> {r.choice(['F+F-F-FF+F+F-F', 'FF', 'F[+F]F', 'F-F++F-F', 'F'])}\n"
    l += "endlsystem\n"
    v = f"angle increment: {r.choice([90, 60, 45, 22.5, 30])}\n"
    v += f"initial color: {r.randint(1, 5)}\n"
    v += r.choice(["initial line width: 1 pixels\n", "initial line width: 0.1\n"])
    if r.random() < 0.5:
        v += "line style: cylinder\n"
    if r.random() < 0.4:
        v += "tapered lines: on\n"
    if r.random() < 0.3:
        v += "color increment: 1\n"
    if r.random() < 0.3:
        v += "scale factor: 0.9\n"
    return l, v


def course(brolix, l, v, fils, grain):
    d = tempfile.mkdtemp(prefix="brolix-diffcpfg-")
    try:
        for nom, texte in (("m.l", l), ("m.v", v)):
            with open(os.path.join(d, nom), "w") as f:
                f.write(texte)
        with open(os.path.join(d, "m.inc"), "wb") as f:
            f.write(ANCIEN)
        env = dict(os.environ, BROLIX_FILS=str(fils))
        env.pop("BROLIX_GRAIN", None)
        if grain is not None:
            env["BROLIX_GRAIN"] = str(grain)
        p = subprocess.run([brolix, "m.l", "m.v"], cwd=d, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)
        fichiers = {}
        for n in sorted(os.listdir(d)):
            with open(os.path.join(d, n), "rb") as f:
                fichiers[n] = f.read()
        return p.returncode, p.stdout, p.stderr, fichiers
    finally:
        shutil.rmtree(d, ignore_errors=True)


def compare(brolix, nom, l, v):
    ref = course(brolix, l, v, 1, 1)
    fautes = []
    for fils in FILS:
        for grain in GRAINS:
            autre = course(brolix, l, v, fils, grain)
            for quoi, a, b in zip(("statut", "écho", "erreurs", "fichiers"), ref, autre):
                if a != b:
                    fautes.append(f"cas {nom}, {fils} fils, grain {grain or 'par défaut'} : "
                                  f"{quoi} diffère")
    return l + v, ref[0], fautes


def main():
    a = argparse.ArgumentParser()
    a.add_argument("brolix")
    a.add_argument("--nombre", type=int, default=60)
    a.add_argument("--graine", default="1")
    a.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    o = a.parse_args()
    brolix = os.path.abspath(o.brolix)
    modeles = [modele(random.Random(f"{o.graine}-{i}")) for i in range(o.nombre)]
    fautes, statuts, fautifs = [], {}, 0
    with concurrent.futures.ThreadPoolExecutor(max(1, o.jobs // 2)) as ex:
        for i, (texte, st, f) in enumerate(
                ex.map(lambda x: compare(brolix, f"{o.graine}-{x[0]}", *x[1]),
                       enumerate(modeles))):
            statuts[st] = statuts.get(st, 0) + 1
            if f:
                fautes += f
                fautifs += 1
                sys.stdout.write(texte + "\n")
    for f in fautes:
        print("ÉCHEC", f)
    print(f"differentiel_cpfg : {len(modeles)} modèles, {len(FILS) * len(GRAINS)} partages "
          f"chacun, statuts {dict(sorted(statuts.items()))}")
    print(f"differentiel_cpfg: {len(modeles) - fautifs} passed, {fautifs} failed")
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
