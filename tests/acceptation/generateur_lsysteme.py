#!/usr/bin/env python3
"""L-systèmes paramétriques (la notation des livres) tirés au hasard,
reproductibles par leur graine.

Modules de la tortue avec et sans paramètres, crochets souvent équilibrés,
conditions, probabilités, tirages ran et nran, constantes, directives de la
vue (parfois fausses), textures par indice de couleur, objets ; contextes
gauche et droit (avec ignore:), coupes %, polygones { . } (parfois
déséquilibrés), homomorphisme ; crochets et accolades réécrits par une
production ou par l'homomorphisme, images qui ouvrent une branche ou un
polygone, directement ou par une chaîne d'images ; quelques
fautes (parenthèse non fermée, nom inconnu, flèche manquante, "]" sans
état, valeur non finie). Chaque successeur reste court et la longueur de
dérivation petite : le modèle tient en quelques milliers de modules.

Usage : generateur_lsysteme.py GRAINE I            le cas I sur la sortie standard
        generateur_lsysteme.py --crochets GRAINE I  le buisson I (crochets réécrits)
"""
import random
import sys

NOMS = "ABCX"
TORTUE = ["F", "F", "f", "+", "-", "&", "^", "\\", "/", "|", "$", "!", ";", "'", ",",
          "@O", "@v", "L", "G", "g", "."]
# Les contextes possibles, avec leurs paramètres formels.
GAUCHES = [("A(a,b)", ("a", "b")), ("B(a,b)", ("a", "b")), ("F", ()), ("X(a,b)", ("a", "b")),
           ("CA(a,b)", ("a", "b")), ("*", ())]
DROITES = [("A(c,d)", ("c", "d")), ("B(c,d)[C(e,g)]", ("c", "d", "e", "g")), ("F", ()),
           ("C(c,d)]", ("c", "d")), ("*", ())]
# Des productions des crochets et des accolades eux-mêmes : la tortue ne
# revient plus comme elle est partie d'une branche.
REECRITURES = ["] --> ]-(1)", "] --> -(5)]", "[ --> [{.", "[ --> +(7)[", "[ --> [+(7)",
               "{ --> {.", "{ --> [{", "} --> .}", "} --> }]", "] --> ]]", "[ --> *"]
# Des images qui ouvrent une branche ou un polygone, ou qui réécrivent les
# crochets et les accolades ; les chaînes (L --> X(1,1), puis X) ne
# s'ouvrent qu'à la deuxième profondeur.
IMAGES = [["[ --> +(30)["], ["] --> ]+(30)"], ["{ --> {."], ["} --> .}"], ["L --> {."],
          ["L --> ["], ["L --> X(1,1)", "X(x,y) --> +(90)["], ["L --> X(1,1)", "X(x,y) --> {."],
          ["L(x) --> C(x,x)", "C(x,y) --> ]+(x)"], ["@v --> &(10)["]]
# Le plus grand nombre de modules du dernier niveau (une borne).
MODULES_MAX = 4000


def nombre(r):
    t = r.random()
    if t < 0.6:
        return f"{r.uniform(-90, 90):.{r.randint(0, 3)}f}"
    if t < 0.85:
        return str(r.randint(0, 5))
    return r.choice(["0", "1e-3", "2.5", "1e300", "-1", "0.5"])


def expression(r, formels, profondeur=0):
    """Une expression des paramètres formels, des constantes et des nombres."""
    t = r.random()
    if profondeur > 2 or t < 0.35:
        atomes = [nombre(r)] + list(formels) + ["c1", "c2"]
        return r.choice(atomes)
    if t < 0.7:
        op = r.choice(["+", "-", "*", "/", "^", "%", "<", ">=", "==", "&&", "||"])
        return f"{expression(r, formels, profondeur + 1)}{op}{expression(r, formels, profondeur + 1)}"
    if t < 0.8:
        return f"({expression(r, formels, profondeur + 1)})"
    if t < 0.9:
        f = r.choice(["sin", "cos", "sqrt", "fabs", "floor", "ran"])
        return f"{f}({expression(r, formels, profondeur + 1)})"
    return (f"{expression(r, formels, profondeur + 1)}>1?{expression(r, formels, profondeur + 1)}"
            f":{expression(r, formels, profondeur + 1)}")


def module(r, formels):
    nom = r.choice(TORTUE + list(NOMS))
    if nom in NOMS:
        return nom + "(" + ",".join(expression(r, formels) for _ in range(2)) + ")"
    if nom in ("F", "f", "+", "-", "&", "^", "\\", "/", "!", ";", "@O", "L") and r.random() < 0.6:
        return f"{nom}({expression(r, formels)})"
    return nom


def polygone(r, formels):
    """Un polygone : des pas qui notent un sommet, d'autres non, des virages."""
    corps = "".join(r.choice(["f", "F", ".", "G", "g", "+", "-", "&", "^", "f(0.5)",
                              module(r, formels)]) for _ in range(r.randint(1, 7)))
    return "{" + corps + ("}" if r.random() < 0.95 else "")


def successeur(r, formels, n):
    morceaux, ouverts = [], 0
    for _ in range(n):
        t = r.random()
        if t < 0.06:
            morceaux.append(polygone(r, formels))
        elif t < 0.09:
            morceaux.append("%")
        elif t < 0.15:
            morceaux.append("[")
            ouverts += 1
        elif t < 0.3 and ouverts:
            morceaux.append("]")
            ouverts -= 1
        else:
            morceaux.append(module(r, formels))
    morceaux += ["]"] * ouverts
    if r.random() < 0.03:
        morceaux.append("]")  # sans état : erreur de pile
    return "".join(morceaux) or "*"


def cas(graine, i, reecrit=None):
    """Le cas i ; reecrit : crochets et accolades réécrits (au hasard si None)."""
    r = random.Random(f"lsysteme-{graine}-{i}")
    if reecrit is None:
        reecrit = r.random() < 0.3
    longueur = r.randint(2, 8)
    lignes = [f"/* cas {graine}-{i} */", f"#define c1 {nombre(r)}", f"#define c2 {r.randint(1, 4)}",
              "lsystem: hasard", f"seed: {r.randint(0, 99)}"]
    productions = []
    contextes = r.random() < 0.25
    if contextes and r.random() < 0.5:
        lignes.append("#ignore: " + "".join(r.sample("+-F&^/", r.randint(1, 3))))
    for nom in NOMS:
        for _ in range(r.randint(0, 2)):
            formels = ("x", "y")
            pred = f"{nom}(x,y)"
            if contextes and r.random() < 0.6:
                g, fg = r.choice(GAUCHES)
                d, fd = r.choice(DROITES)
                pred = f"{g} < {pred} > {d}"
                formels = formels + fg + fd
            cond = "" if r.random() < 0.5 else " : " + r.choice(["*", expression(r, formels)])
            prob = "" if r.random() < 0.8 else f" : {r.uniform(0.1, 3):.2f}"
            productions.append(f"{pred}{cond} --> {successeur(r, formels, longueur)}{prob}")
    if r.random() < 0.3:
        productions.append(f"F(l) --> F(l*{r.uniform(0.5, 1.5):.2f})")
    images = []
    if reecrit:
        if r.random() < 0.6:
            productions += r.sample(REECRITURES, r.randint(1, 2))
        if not productions or r.random() < 0.6:
            for chaine in r.sample(IMAGES, r.randint(1, 2)):
                images += chaine
    # Une profondeur qui garde le modèle petit : chaque niveau multiplie au
    # plus par la longueur d'un successeur.
    niveau = 0
    while niveau < 9 and (2 * longueur + 2) ** (niveau + 1) <= MODULES_MAX:
        niveau += 1
    lignes.append(f"derivation length: {r.randint(0, niveau)}")
    # L'axiome : des virages et des crochets, des paramètres sans tirage.
    debut = "".join(r.choice(["+", "-", "[", "/", f"&({nombre(r)})", f"!({r.randint(1, 3)})"])
                    for _ in range(3))
    # Des voisins pour les contextes.
    milieu = r.choice(["A(1,1)", "X(1,2)A(1,1)C(2,3)", "A(1,1)B(2,1)[C(1,1)]A(2,2)"]) \
        if contextes else "A(1,1)"
    lignes.append("axiom: " + debut + milieu)
    lignes += productions
    if r.random() < 0.2 or images:
        lignes.append("homomorphism")
        if r.random() < 0.5 or images:
            lignes.append(f"maximum depth: {r.randint(1, 3)}")
        lignes += images
        lignes.append(r.choice(["L --> [{.-f.+f.+f.-|-f.+f.+f.}]", "L(x) --> [{-f(x)+f(x)+f(x)}]",
                                "A(x,y) --> " + successeur(r, ("x", "y"), 3)]))
    lignes.append("endlsystem")
    for mot, valeur in (("angle1", nombre(r)), ("diametre", f"{r.uniform(0.01, 0.5):.3f}"),
                        ("qualite", str(r.randint(0, 3))), ("facteur_dilatation", "1.5"),
                        ("hasard_angle", str(r.randint(0, 30))),
                        ("tropisme", "<0,-0.1,0>")):
        if r.random() < 0.3:
            lignes.append(f"{mot} {valeur}")
    if r.random() < 0.3:
        lignes += ["texture 1:Ecorce", "texture 2:Feuillage", "objet L:Feuille"]
    texte = "\n".join(lignes) + "\n"
    # Quelques fautes de lecture.
    t = r.random()
    if t < 0.03:
        texte = texte.replace("A(1,1)", "A(1,1", 1)
    elif t < 0.06:
        texte = texte.replace("-->", "->", 1).replace("->", "", 1)
    elif t < 0.09:
        texte = texte.replace("c2", "zz", 1)
    return texte


def cas_crochets(graine, i):
    """Un buisson dont chaque branche peut se donner à un autre fil, avec
    des crochets ou des accolades réécrits, ou des images qui ouvrent une
    branche ou un polygone."""
    r = random.Random(f"crochets-{graine}-{i}")
    formels = ("x", "y")

    def branche():
        corps = "".join(module(r, formels) if r.random() < 0.4 else
                        r.choice(["L", "L(x)", "E", "F(x)", "+(20)", "-(25)", "&(10)", "f", "@v",
                                  "{.f.-f.}", "[F(1)]"])
                        for _ in range(r.randint(0, 3)))
        return "[" + corps + "D(x*0.9,y+1)]"

    lignes = [f"/* crochets {graine}-{i} */", f"#define c1 {nombre(r)}", "#define c2 2",
              "lsystem: crochets", f"seed: {r.randint(0, 99)}",
              f"derivation length: {r.randint(2, 7)}",
              "axiom: " + r.choice(["D(1,0)", "F(1)D(1,0)", "[D(1,0)]D(1,0)", "+(10)D(1,0)L"])]
    lignes.append("D(x,y) --> F(x)" + "".join(branche() for _ in range(r.randint(2, 3))) +
                  r.choice(["", "L", "E", "F(x)"]))
    if r.random() < 0.5:
        lignes.append("E --> {.f.-f.}E")
    images = []
    if r.random() < 0.7:
        lignes += r.sample(REECRITURES, r.randint(1, 2))
    if len(lignes) == 8 or r.random() < 0.5:
        for chaine in r.sample(IMAGES, r.randint(1, 2)):
            images += chaine
    if images:
        lignes += ["homomorphism", f"maximum depth: {r.randint(1, 3)}"] + images
    lignes.append("endlsystem")
    if r.random() < 0.3:
        lignes.append(f"angle1 {nombre(r)}")
    return "\n".join(lignes) + "\n"


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--crochets":
        sys.stdout.write(cas_crochets(sys.argv[2], int(sys.argv[3])))
    elif len(sys.argv) == 3:
        sys.stdout.write(cas(sys.argv[1], int(sys.argv[2])))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)
