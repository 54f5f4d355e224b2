#!/usr/bin/env python3
"""Les modèles cpfg tels que la bibliothèque vlab les livre, passés à Brolix
sans retouche : chacun dans une copie de travail, par la ligne de commande de
son fichier specifications (la première ligne « cpfg ... » après « * »), cpfg
remplacé par Brolix.

Pour chaque modèle : s'il tourne (statut 0), sinon son premier message et ce
qui le fait refuser (surfaces, cylindres généralisés, requêtes, sous-L-système,
programme d'environnement) ; pour un modèle qui ne tire rien au hasard et n'a
pas besoin d'un programme d'environnement, si le dernier niveau de l'écho est
la chaîne que cpfg dérive (attendu/NOM/X.str : le texte hors des parenthèses
exact, les nombres à 1e-5 près en relatif). Puis les totaux.

Usage : conformite.py BROLIX DOSSIER [--garde LISTE]
DOSSIER : un dossier qui tient modeles/ et attendu/ (ou seulement des modèles).
Avec --garde, le statut est 1 si un modèle de LISTE (un nom par ligne, # pour
un commentaire) ne tourne plus ou ne donne plus la chaîne de cpfg.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HASARD = re.compile(r"\b(ran|nran|bran|biran)\s*\(")
# Ce qui attend la deuxième partie, dans l'ordre où on le nomme.
REFUS = [
    ("sous-L-système", re.compile(r"\?\s*\(")),
    ("requêtes ?P ?H ?L ?U", re.compile(r"\?\s*[PHLU]")),
    ("surfaces ~", re.compile(r"~\s*[A-Za-z]")),
    ("cylindres généralisés @G", re.compile(r"@\s*G")),
]


def ligne_cpfg(dossier):
    """Les mots de la première ligne « cpfg ... » après « * », ou None."""
    chemin = os.path.join(dossier, "specifications")
    if not os.path.exists(chemin):
        return None
    apres_etoile = False
    with open(chemin, encoding="latin-1") as f:
        for ligne in f:
            if ligne.strip() == "*":
                apres_etoile = True
            elif apres_etoile and ligne.strip().startswith("cpfg "):
                return ligne.split()[1:]
    return None


def fichier_l(mots):
    """Le fichier du L-système : le premier mot en .l (-I:X.l compris)."""
    m = next((m for m in mots if m.endswith(".l")), None)
    return m[3:] if m and m.startswith("-I:") else m


def modules(chaine):
    """Les modules d'une chaîne sans blancs : (texte hors parenthèses, nombres)."""
    sortie, i = [], 0
    while i < len(chaine):
        if chaine[i] == "(":
            j = chaine.index(")", i)
            nombres = [float(x) for x in chaine[i + 1:j].split(",") if x]
            if sortie:
                sortie[-1] = (sortie[-1][0], nombres)
            i = j + 1
        else:
            sortie.append((chaine[i], []))
            i += 1
    return sortie


def memes_chaines(a, b):
    try:
        ma, mb = modules(a), modules(b)
    except ValueError:
        return False
    if len(ma) != len(mb):
        return False
    for (ta, na), (tb, nb) in zip(ma, mb):
        if ta != tb or len(na) != len(nb):
            return False
        for x, y in zip(na, nb):
            if abs(x - y) > 1e-5 * max(abs(x), abs(y), 1e-30) and abs(x - y) > 1e-12:
                return False
    return True


def dernier_niveau(console):
    m = re.search(r"on lance la moulinette\n(.*)\nfin de la moulinette", console, re.S)
    return re.sub(r"\s", "", m.group(1)) if m else None


def refus(dossier, mots):
    if "-e" in mots:
        return "programme d'environnement (-e)"
    texte = ""
    for nom in os.listdir(dossier):
        if nom.endswith(".l"):
            with open(os.path.join(dossier, nom), encoding="latin-1") as f:
                texte += f.read()
    for quoi, motif in REFUS:
        if motif.search(texte):
            return quoi
    return None


def un_modele(brolix, dossier, attendu):
    """(tourne, chaîne : True/False/None si pas comparée, message, refus)."""
    mots = ligne_cpfg(dossier)
    if not mots or not fichier_l(mots):
        return False, None, "pas de ligne cpfg dans specifications", None
    travail = tempfile.mkdtemp(prefix="brolix-cpfg-")
    try:
        shutil.copytree(dossier, travail, dirs_exist_ok=True)
        try:
            p = subprocess.run([brolix] + mots, cwd=travail, capture_output=True, timeout=120,
                               env=dict(os.environ, BROLIX_FILS="1"))
        except subprocess.TimeoutExpired:
            return False, None, "plus de 120 s", refus(dossier, mots)
    finally:
        shutil.rmtree(travail, ignore_errors=True)
    if p.returncode != 0:
        lignes = p.stderr.decode("latin-1").splitlines() or ["statut %d" % p.returncode]
        return False, None, lignes[0], refus(dossier, mots)
    texte_l = open(os.path.join(dossier, fichier_l(mots)), encoding="latin-1").read()
    reference = os.path.join(attendu, fichier_l(mots)[:-2] + ".str") if attendu else None
    if "-e" in mots or HASARD.search(texte_l) or not reference or not os.path.exists(reference):
        return True, None, "", None
    with open(reference, encoding="latin-1") as f:
        voulu = re.sub(r"\s", "", f.read())
    obtenu = dernier_niveau(p.stdout.decode("latin-1"))
    return True, obtenu is not None and memes_chaines(obtenu, voulu), "", None


def main():
    args = sys.argv[1:]
    garde = None
    if "--garde" in args:
        i = args.index("--garde")
        garde = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    brolix, racine = os.path.abspath(args[0]), os.path.abspath(args[1])
    modeles = os.path.join(racine, "modeles")
    if not os.path.isdir(modeles):
        modeles = racine
    attendus = os.path.join(racine, "attendu")
    tournent = egales = comparees = 0
    reussis = set()
    noms = sorted(n for n in os.listdir(modeles) if os.path.isdir(os.path.join(modeles, n)))
    for nom in noms:
        attendu = os.path.join(attendus, nom) if os.path.isdir(attendus) else None
        tourne, chaine, message, pourquoi = un_modele(brolix, os.path.join(modeles, nom), attendu)
        tournent += tourne
        if chaine is not None:
            comparees += 1
            egales += chaine
        if tourne and chaine is not False:
            reussis.add(nom)
        etat = ("tourne" + {True: ", chaîne de cpfg", False: ", chaîne différente",
                            None: ""}[chaine]) if tourne else "refusé : " + message
        if pourquoi:
            etat += " (" + pourquoi + ")"
        print(f"{nom} : {etat}")
    print(f"conformite : {tournent} modèles sur {len(noms)} tournent ; "
          f"{egales} chaînes sur {comparees} comparées sont celles de cpfg")
    if garde:
        with open(garde, encoding="utf-8") as f:
            attendus_ok = [l.split("#")[0].strip() for l in f]
        perdus = [n for n in attendus_ok if n and n not in reussis]
        for n in perdus:
            print(f"conformite : {n} ne passe plus")
        sys.exit(1 if perdus else 0)


if __name__ == "__main__":
    main()
