#!/usr/bin/env python3
"""Fichiers de définition tirés au hasard, reproductibles par leur graine.

Réglages quelconques (vecteurs nuls ou colinéaires, facteurs nuls, négatifs
ou immenses, angles hors de tout usage, écritures de nombres bizarres) et
règles au hasard sur quelques lettres et tous les symboles de la tortue.
La profondeur est choisie pour que la chaîne dérivée reste courte : chaque
modèle tient en quelques milliers de tiges, que POV-Ray lit vite.

Usage : generateur.py GRAINE I          le cas I sur la sortie standard
        generateur.py GRAINE N DOSSIER   les cas 0 à N-1 dans DOSSIER/cas-GRAINE-I.l
"""
import os
import random
import sys

SYMBOLES = "+-*/()&~^$[]GRT"
# Lettres qui tracent une tige (G, R et T sont des commandes de la tortue).
TRACEURS = "ABCDEFHKLMNPQSUVWXYZ"
# Longueur maximale de la chaîne dérivée.
LONGUEUR_MAX = 4000

NOMBRES_SPECIAUX = [
    "0", "-0", "1", "-1", "0.5", ".5", "5.", "+7", "90", "180", "360", "-45",
    "720", "1e3", "2.5E-3", "1e-7", "1e-30", "1e-45", "1e-50", "1e30", "3.4e38",
    "1e39", "-1e39", "1e300", "123456789", "0.0000001", "abc", "0x10", "nan",
    "inf", "",
]

COMPOSANTES_SPECIALES = [
    "0", "-0", "1", "-1", "0.5", "-.25", "1.", "1.2.3", "--1", "-", ".", "",
    "1000000", "0.0000001", "1" + "0" * 40, "1e5", "0.000000000001",
]


def nombre(r):
    """Un nombre au format de la lecture : souvent ordinaire, parfois étrange."""
    t = r.random()
    if t < 0.55:
        return f"{r.uniform(-100, 100):.{r.randint(0, 6)}f}"
    if t < 0.75:
        return str(r.randint(-400, 400))
    return r.choice(NOMBRES_SPECIAUX)


def composante(r):
    t = r.random()
    if t < 0.7:
        return f"{r.uniform(-3, 3):.{r.randint(0, 5)}f}"
    if t < 0.9:
        return str(r.randint(-2, 2))
    return r.choice(COMPOSANTES_SPECIALES)


def vecteur(r):
    t = r.random()
    if t < 0.03:
        return "<0,0,0>"
    if t < 0.1:
        # Axes du repère, souvent colinéaires entre direction et normale.
        return r.choice(["<0,1,0>", "<0,0,1>", "<1,0,0>", "<0,-1,0>", "<0;2;0>"])
    sep = [r.choice(",,,;") for _ in range(2)]
    v = f"<{composante(r)}{sep[0]}{composante(r)}{sep[1]}{composante(r)}>"
    if r.random() < 0.03:
        # Vecteur mal formé : la course doit s'arrêter proprement.
        v = r.choice([v[1:], v[:-1], v.replace(sep[0], ":", 1), "< 1,0,0>"])
    return v


def production(r, lettres):
    n = r.randint(1, 12)
    alphabet = lettres * 3 + SYMBOLES
    p = [r.choice(alphabet) for _ in range(n)]
    if r.random() < 0.85:
        # Crochets équilibrés le plus souvent ; sinon "]" peut vider la pile.
        ouverts = 0
        equilibre = []
        for c in p:
            if c == "]":
                if ouverts == 0:
                    continue
                ouverts -= 1
            elif c == "[":
                ouverts += 1
            equilibre.append(c)
        p = equilibre + ["]"] * ouverts
        if not p:
            p = [r.choice(lettres)]
    return "".join(p)[:77]


def longueur_derivee(axiome, regles, niveau, maximum=LONGUEUR_MAX):
    """Longueur de la chaîne au dernier niveau, comptée par symbole (une
    lettre à variantes compte comme sa plus longue production) ; au-delà de
    maximum, une valeur plus grande que maximum."""
    compte = {}
    for c in axiome:
        compte[c] = compte.get(c, 0) + 1
    for _ in range(niveau):
        suivant = {}
        for c, k in compte.items():
            for d in regles.get(c, c):
                suivant[d] = suivant.get(d, 0) + k
        compte = suivant
        if sum(compte.values()) > maximum:
            break
    return sum(compte.values())


def casse(r, ligne):
    """Le lecteur ignore la casse : on la mélange."""
    t = r.random()
    if t < 0.6:
        return ligne.lower()
    if t < 0.8:
        return ligne
    return "".join(c.upper() if r.random() < 0.5 else c.lower() for c in ligne)


def nature(r, regles, lettres):
    """Directives des arbres naturels (graine, variations, variantes,
    tropisme), parfois fausses ; rend (lignes, productions de plus)."""
    lignes, plus = [], {}
    if r.random() < 0.5:
        return lignes, plus
    if r.random() < 0.6:
        lignes.append("graine " + r.choice([str(r.randint(0, 4294967295)), "0", "4294967295",
                                             "4294967296", "-1", "12a"]
                                            if r.random() < 0.1 else [str(r.randint(0, 99999))]))
    for mot in ("hasard_angle", "hasard_pas"):
        if r.random() < 0.5:
            v = r.choice(["0", "100", "101", "-1", "x", "1e2"]) if r.random() < 0.1 else \
                f"{r.uniform(0, 100):.{r.randint(0, 3)}f}"
            lignes.append(f"{mot} {v}")
    if r.random() < 0.4:
        lignes.append(f"tropisme {vecteur(r)}")
    for _ in range(r.randint(0, 3)):
        c = r.choice(sorted(regles))
        p = production(r, lettres)
        poids = r.choice(["", "", "2", "5", str(r.randint(1, 1000000))])
        if r.random() < 0.05:
            poids = r.choice(["0", "1000001", "x"])
        if r.random() < 0.03:
            c = r.choice("IJO")  # une lettre sans règle : refusée
        if r.random() < 0.02:
            p = ""  # sans production : refusée
        lignes.append(f"variante {c}{poids}:{p}")
        plus.setdefault(c, []).append(p)
    return lignes, plus


# Identifiants que déclare la scène d'acceptation (accepte.py).
TEXTURES = ["Ecorce", "Jeune_bois", "Feuillage", "Fruit"]
OBJETS = ["Feuille", "Fleur", "Baie"]


def aspect(r, lettres):
    """Textures et objets pour des lettres au hasard, parfois faux."""
    lignes = []
    if r.random() < 0.5:
        return lignes
    traceuses = [l for l in lettres if l not in "GT"] or ["F"]
    for _ in range(r.randint(1, 4)):
        c = r.choice(traceuses)
        if r.random() < 0.5:
            mot, nom = "texture", r.choice(TEXTURES)
        else:
            mot, nom = "objet", r.choice(OBJETS)
        if r.random() < 0.04:
            nom = r.choice(["sphere", "2Feuille", "Feu-ille", ""])  # refusé
        if r.random() < 0.03:
            c = r.choice("+1GT")  # refusé
        lignes.append(f"{mot} {c}:{nom}")
    return lignes


def fichier(r, rn=None, ra=None):
    """Le texte d'un fichier de définition ; rn, s'il est donné, tire en plus
    les directives des arbres naturels."""
    lettres = "".join(r.sample(TRACEURS, r.randint(1, 4)))
    if r.random() < 0.3:
        lettres += "".join(r.sample("GRT", r.randint(1, 2)))
    regles = {c: production(r, lettres) for c in lettres}
    axiome = production(r, lettres)[: r.randint(1, 10)]
    # G, R et T sont aussi des lettres : employés, il leur faut une règle.
    manque = True
    while manque:
        manque = False
        for c in "GRT":
            if c not in regles and any(c in p for p in list(regles.values()) + [axiome]):
                regles[c] = c if r.random() < 0.8 else production(r, lettres + c)
                manque = True
    if r.random() < 0.03 and len(regles) > 1:
        # Une lettre employée sans règle : la vérification doit refuser.
        del regles[r.choice(sorted(regles))]

    lignes_nature, plus = nature(rn, regles, lettres) if rn else ([], {})
    longues = dict(regles)
    for c, ps in plus.items():
        if c in longues:
            longues[c] = max([longues[c]] + ps, key=len)
    niveau = r.randint(0, 8)
    while niveau > 0 and longueur_derivee(axiome, longues, niveau) > LONGUEUR_MAX:
        niveau -= 1

    lignes = []
    reglages = [
        ("angle1", nombre), ("angle2", nombre), ("angle3", nombre),
        ("facteur_allongement", nombre), ("facteur_dilatation", nombre),
        ("diametre", nombre), ("qualite", lambda r: str(r.choice(
            [0, 1, 2, 3, 4, -1, 4294967295, r.randint(0, 5)]))),
        ("origine", vecteur), ("direction", vecteur), ("normale", vecteur),
    ]
    for mot, valeur in reglages:
        if r.random() < 0.5:
            lignes.append(f"{mot} {valeur(r)}")
    if r.random() < 0.1:
        # Le même réglage deux fois : le dernier l'emporte.
        mot, valeur = r.choice(reglages)
        lignes.append(f"{mot} {valeur(r)}")
    lignes.append(f"{r.choice(['niveau', 'niveau', 'iterations'])} {niveau}")
    lignes.append(f"axiome {axiome}")
    for c, p in regles.items():
        lignes.append(f"{c} {p}")
    lignes += lignes_nature
    if ra:
        lignes += aspect(ra, lettres)
    r.shuffle(lignes)
    # La casse des identifiants POV-Ray compte : on ne la change pas.
    lignes = [l if l.startswith(("texture ", "objet ")) else casse(r, l) for l in lignes]

    # Habillage : commentaires, blancs, lignes vides, fins CRLF.
    texte = []
    for l in lignes:
        if r.random() < 0.15:
            texte.append(r.choice(["", "% commentaire", "# autre", "   \t"]))
        if r.random() < 0.1:
            l = "  " + l.replace(" ", " \t ") + "   "
        if r.random() < 0.1:
            l += " % fin de ligne"
        texte.append(l)
    fin = "\r\n" if r.random() < 0.1 else "\n"
    corps = fin.join(texte)
    if r.random() < 0.9:
        corps += fin
    return corps


def cas(graine, i):
    """Le cas I de la série GRAINE (une graine texte ne dépend pas de Python)."""
    return fichier(random.Random(f"{graine}-{i}"), random.Random(f"{graine}-{i}-nature"),
                   random.Random(f"{graine}-{i}-aspect"))


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    graine, n = sys.argv[1], int(sys.argv[2])
    if len(sys.argv) == 3:
        sys.stdout.write(cas(graine, n))
        return 0
    dossier = sys.argv[3]
    os.makedirs(dossier, exist_ok=True)
    for i in range(n):
        with open(os.path.join(dossier, f"cas-{graine}-{i}.l"), "w", newline="") as f:
            f.write(cas(graine, i))
    return 0


if __name__ == "__main__":
    sys.exit(main())
