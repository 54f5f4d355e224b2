#!/usr/bin/env python3
"""La dérivation partagée entre plusieurs fils contre celle d'un seul fil.

Des grammaires tirées au hasard (reproductibles par leur graine) : beaucoup
de crochets, équilibrés ou non, des erreurs en pleine course ("]" sans
état, règle absente, valeur non finie), des -0 et des modèles d'un seul
point, les qualités 0 à 3, les directives des arbres naturels et l'aspect
des lettres ; un cas sur deux est écrit dans la notation des livres
(generateur_lsysteme.py). Chacune passe par BROLIX_FILS=1, puis par d'autres nombres de
fils et d'autres grains : le fichier scène, l'écho, la sortie d'erreur, le
statut et les fichiers laissés doivent être les mêmes, octet pour octet.

Les maillages aussi (--maillages N) : les mêmes modèles avec maillage K, en
mesh2 ou en glTF (-O:arbre.glb), comparés de même.

Le glTF non compact aussi (--glbs N) : des modèles des deux notations, avec
ou sans maillage K, toujours vers arbre.glb.

Usage : differentiel.py BROLIX [--nombre N] [--maillages N] [--glbs N] [--graine G] [--jobs J]
"""
import argparse
import concurrent.futures
import fcntl
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "acceptation"))
import generateur  # noqa: E402
import generateur_lsysteme  # noqa: E402

ANCIEN = b"// ancien fichier scene\n"
# Fils et grains comparés à un seul fil ; None : le grain par défaut.
FILS = (2, 4, 15)
GRAINS = (1, 7, None)

# Les modèles où la course partagée a écrit d'autres octets qu'un seul fil :
# un crochet ou une accolade réécrit, une image qui ouvre une branche ou un
# polygone à la deuxième profondeur de l'homomorphisme.
_BUISSON = """lsystem: 1
derivation length: {n}
axiom: A
A --> F(1)[L D]F(1)
D --> F(1)[+(20)D][-(20)D]
"""
FIXES = {
    "image-ouvre-profonde-14": _BUISSON.format(n=14) + "homomorphism\nmaximum depth: 2\n"
                               "L --> X\nX --> +(90)[\nendlsystem\n",
    "production-ferme-14": _BUISSON.format(n=14) + "] --> ]-(1)\nendlsystem\n",
}
for _nom, _lignes in (("image-ouvre-profonde", "homomorphism\nmaximum depth: 2\nL --> X\nX --> +(90)["),
                      ("image-polygone-profonde", "homomorphism\nmaximum depth: 2\nL --> X\nX --> {."),
                      ("production-ferme", "] --> ]-(1)"),
                      ("production-ouvre", "[ --> [{."),
                      ("production-ouvre-tourne", "[ --> +(7)["),
                      ("image-ouvre", "homomorphism\n[ --> +(30)["),
                      ("image-ferme", "homomorphism\n] --> ]+(30)"),
                      ("production-accolade", "E --> {.f.-f.}E\n{ --> [{")):
    FIXES[_nom] = _BUISSON.format(n=5).replace("[+(20)D]", "[+(20)ED]") + _lignes + "\nendlsystem\n"
# Les modèles à contextes : leurs niveaux réécrits par tranches (au grain
# par défaut aussi, le signal ayant passé 32 768 modules), le dernier tracé
# par morceaux ; un signal qui passe d'un module à l'autre, des polygones
# fermés dans leur branche ou après elle, des "%" qui coupent au-delà d'une
# tranche.
_SIGNAL = """#ignore: +-F{{}}.
lsystem: 1
derivation length: {n}
axiom: F1F1F1
0 < 0 > 0 --> 0
0 < 0 > 1 --> 1[+F1F1{p}
0 < 1 > 0 --> 1
0 < 1 > 1 --> 1
1 < 0 > 0 --> 0
1 < 0 > 1 --> 1F1
1 < 1 > 0 --> 0{q}
1 < 1 > 1 --> 0
* < + > * --> -
* < - > * --> +
endlsystem
angle1 22.5
"""
FIXES["contextes-signal-38"] = _SIGNAL.format(n=38, p="]", q="")
FIXES["contextes-polygones-16"] = _SIGNAL.format(n=16, p="{.F.]F.}", q="[-F{.F.+F.}]")
FIXES["contextes-coupe-9"] = ("lsystem: 1\nderivation length: 9\naxiom: baaaA(1)aa\n"
                              "b < a --> b\nb --> a\nA(x) --> F(x)[+A(x*0.5)B(x)]%[X]A(x+ran(1))\n"
                              "B(x) --> F(x)B(x*2)\nX --> [X]%X\nendlsystem\n")
LONGUEUR_MAX = 60000


def groupe(r, lettres, profondeur=0):
    """Un groupe [ ... ], parfois imbriqué, le plus souvent équilibré."""
    corps = []
    for _ in range(r.randint(1, 4)):
        t = r.random()
        if t < 0.2 and profondeur < 2:
            corps.append(groupe(r, lettres, profondeur + 1))
        elif t < 0.6:
            corps.append(r.choice(lettres))
        else:
            corps.append(r.choice("+-*/()&~^$GF"))
    return "[" + "".join(corps) + "]"


def production(r, lettres):
    p = []
    while len("".join(p)) < r.randint(2, 30):
        t = r.random()
        if t < 0.45:
            p.append(groupe(r, lettres))
        elif t < 0.75:
            p.append(r.choice(lettres))
        else:
            p.append(r.choice("+-*/()&~^$G"))
    s = "".join(p)
    if r.random() < 0.05:
        s += "]"  # "]" sans état : erreur de pile en pleine course
    if r.random() < 0.03:
        s = s.replace("[", "", 1)  # déséquilibré
    if r.random() < 0.03:
        s += "1"  # sans règle : arrêt s'il n'est pas au dernier niveau
    return s[:77]


def fichier(r):
    lettres = "".join(r.sample("ABCDFHKXY", r.randint(1, 4)))
    regles = {c: production(r, lettres) for c in lettres}
    if "F" not in regles and "F" in "".join(regles.values()):
        regles["F"] = "F"
    regles.setdefault("G", "G")
    axiome = r.choice([r.choice(lettres), production(r, lettres)[:12], "G", "+G-G", "[A]"])
    if "A" in axiome and "A" not in regles:
        axiome = axiome.replace("A", r.choice(lettres))
    niveau = r.randint(0, 9)
    while niveau > 0 and generateur.longueur_derivee(axiome, regles, niveau,
                                                     LONGUEUR_MAX) > LONGUEUR_MAX:
        niveau -= 1
    lignes = [f"axiome {axiome}", f"niveau {niveau}"]
    lignes += [f"{c} {p}" for c, p in regles.items()]
    lignes.append(f"qualite {r.choice([0, 0, 1, 2, 3])}")
    for mot in ("angle1", "angle2", "angle3", "facteur_allongement", "facteur_dilatation",
                "diametre"):
        if r.random() < 0.3:
            lignes.append(f"{mot} {generateur.nombre(r)}")
    for mot in ("direction", "normale", "origine"):
        if r.random() < 0.3:
            lignes.append(f"{mot} {r.choice(['<-0,1,0>', '<0,-0,1>', '<-0,-0,-0>'] + [generateur.vecteur(r)])}")
    if r.random() < 0.4:
        lignes.append(f"graine {r.randint(0, 99)}")
        lignes.append(f"hasard_angle {r.randint(0, 40)}")
        lignes.append(f"hasard_pas {r.randint(0, 40)}")
        if r.random() < 0.5:
            lignes.append(f"tropisme <0,-{r.random():.2f},0>")
        c = r.choice(sorted(regles))
        lignes.append(f"variante {c}{r.randint(1, 5)}:{production(r, lettres)}")
    if r.random() < 0.3:
        lignes.append(f"texture {r.choice(lettres)}:Ecorce")
        lignes.append(f"objet {r.choice(lettres)}:Feuille")
    r.shuffle(lignes)
    return "\n".join(lignes) + "\n"


# Les maillages : le texte des morceaux fait sur d'autres fils, les objets
# entre les mesh2, des matières qui paraissent en route, plusieurs morceaux
# (un buisson de quelques milliers de tiges), en mesh2 et en glTF.
_MAILLAGE = """axiome A
niveau 5
A F[+BK]F[-A][^A]A
B FB
F F
K K
angle1 25
texture B:Jeune_bois
texture F:Ecorce
objet K:Feuille
"""
for _q in (0, 3):
    FIXES[f"maillage-q{_q}"] = (_MAILLAGE + f"qualite {_q}\nmaillage 5\n", "arbre.inc")
    FIXES[f"maillage-glb-q{_q}"] = (_MAILLAGE + f"qualite {_q}\nmaillage 5\n", "arbre.glb")


def maillage(graine, i):
    """Un modèle tiré au hasard, en maillage, vers un mesh2 ou un glTF."""
    r = random.Random(f"maillage-{graine}-{i}")
    texte = generateur_lsysteme.cas(graine, i) if i % 2 else fichier(r)
    texte += f"maillage {r.choice([3, 4, 6, 8, 16, 64])}\n"
    return compare(f"maillage-{graine}-{i}", (texte, r.choice(["arbre.inc", "arbre.glb"])))


def maillage_glb(graine, i):
    """Un modèle tiré au hasard vers un glTF non compact : le maillage, les
    objets, sphères et polygones posés sur d'autres fils."""
    r = random.Random(f"glb-{graine}-{i}")
    texte = generateur_lsysteme.cas(graine, 1000 + i) if i % 2 else fichier(r)
    if r.random() < 0.7:
        texte += f"maillage {r.choice([3, 5, 8, 16])}\n"
    return compare(f"glb-{graine}-{i}", (texte, "arbre.glb"))


def par_tube(brolix, d, env, args=()):
    """La scène dans un tube (-O:/dev/fd/9), lue à mesure par un fil."""
    r, w0 = os.pipe()
    w = fcntl.fcntl(w0, fcntl.F_DUPFD, 100)
    os.close(w0)
    recu = []
    try:
        # Toujours le descripteur 9 : l'écho cite le nom de la sortie.
        p = subprocess.Popen(["bash", "-c", f'exec "$0" "$@" -O:/dev/fd/9 9>&{w} {w}>&-', brolix, *args],
                             cwd=d, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, pass_fds=(w,))
    finally:
        os.close(w)
    lecteur = threading.Thread(
        target=lambda: recu.append(b"".join(iter(lambda: os.read(r, 1 << 16), b""))))
    lecteur.start()
    out, err = p.communicate(timeout=120)
    lecteur.join()
    os.close(r)
    return types.SimpleNamespace(returncode=p.returncode, stdout=out, stderr=err, tube=recu[0])


def course(brolix, texte, fils, grain, tube=False, args=()):
    d = tempfile.mkdtemp(prefix="brolix-diff-")
    texte, sortie = texte if isinstance(texte, tuple) else (texte, "arbre.inc")
    try:
        with open(os.path.join(d, "arbre.l"), "w") as f:
            f.write(texte)
        with open(os.path.join(d, "arbre.inc"), "wb") as f:
            f.write(ANCIEN)
        env = dict(os.environ, BROLIX_FILS=str(fils))
        env.pop("BROLIX_GRAIN", None)
        if grain is not None:
            env["BROLIX_GRAIN"] = str(grain)
        if tube:
            p = par_tube(brolix, d, env, args)
        else:
            p = subprocess.run([brolix, *args], cwd=d, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=120)
        fichiers = {"(tube)": p.tube} if tube else {}
        for n in sorted(os.listdir(d)):
            with open(os.path.join(d, n), "rb") as f:
                fichiers[n] = f.read()
        return p.returncode, p.stdout, p.stderr, fichiers
    finally:
        shutil.rmtree(d, ignore_errors=True)


def compare(nom, texte, tube=False, args=()):
    """Un seul fil contre chaque nombre de fils et chaque grain ; la scène
    dans un tube si tube. texte peut être (texte, nom de la sortie)."""
    if isinstance(texte, tuple):
        texte, sortie = texte
        if sortie != "arbre.inc":
            args = (*args, f"-O:{sortie}")
    ref = course(BROLIX, texte, 1, 1, tube, args)
    fautes = []
    for fils in FILS:
        for grain in GRAINS:
            autre = course(BROLIX, texte, fils, grain, tube, args)
            for quoi, a, b in zip(("statut", "écho", "erreurs", "fichiers"), ref, autre):
                if a != b:
                    fautes.append(f"cas {nom}, {fils} fils, grain {grain or 'par défaut'} : "
                                  f"{quoi} diffère")
    return texte if isinstance(texte, str) else texte[0], ref[0], fautes


def un_cas(graine, i):
    r = random.Random(f"{graine}-{i}")
    texte = generateur_lsysteme.cas(graine, i) if i % 2 else fichier(r)
    return compare(f"{graine}-{i}", texte, tube=i % 5 == 4)


def main():
    global BROLIX
    a = argparse.ArgumentParser()
    a.add_argument("brolix")
    a.add_argument("--nombre", type=int, default=300)
    a.add_argument("--crochets", type=int, default=300)
    a.add_argument("--maillages", type=int, default=100)
    a.add_argument("--graine", default="1")
    a.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a.add_argument("--fixes", action="store_true")
    # Le glTF compact (-C) : des grammaires des deux notations vers un .glb
    # compact, quelques-unes même avec --fixes.
    a.add_argument("--compacts", type=int, default=60)
    # Le glTF non compact sur plusieurs fils : des modèles des deux notations.
    a.add_argument("--glbs", type=int, default=80)
    o = a.parse_args()
    BROLIX = os.path.abspath(o.brolix)
    travaux = [lambda n=n, t=t: compare(n, t) for n, t in FIXES.items()]
    travaux += [lambda i=i: compare(f"compact-{o.graine}-{i}",
                                    generateur_lsysteme.cas(o.graine, i) if i % 2
                                    else fichier(random.Random(f"compact-{o.graine}-{i}")),
                                    args=("-C", "-O:arbre.glb"))
                for i in range(6 if o.fixes else o.compacts)]
    if not o.fixes:
        travaux += [lambda i=i: un_cas(o.graine, i) for i in range(o.nombre)]
        travaux += [lambda i=i: compare(f"crochets-{o.graine}-{i}",
                                        generateur_lsysteme.cas_crochets(o.graine, i))
                    for i in range(o.crochets)]
        travaux += [lambda i=i: maillage(o.graine, i) for i in range(o.maillages)]
        travaux += [lambda i=i: maillage_glb(o.graine, i) for i in range(o.glbs)]
    fautes, statuts, fautifs = [], {}, set()
    with concurrent.futures.ThreadPoolExecutor(max(1, o.jobs // 2)) as ex:
        for texte, st, f in ex.map(lambda t: t(), travaux):
            statuts[st] = statuts.get(st, 0) + 1
            if f:
                fautes += f
                fautifs.add(f[0].split(",")[0])
                sys.stdout.write(texte + "\n")
    for f in fautes:
        print("ÉCHEC", f)
    print(f"differentiel : {len(travaux)} grammaires, {len(FILS) * len(GRAINS)} partages chacune, "
          f"statuts {dict(sorted(statuts.items()))}")
    print(f"differentiel: {len(travaux) - len(fautifs)} passed, {len(fautifs)} failed")
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
