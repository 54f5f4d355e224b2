#!/usr/bin/env python3
"""La documentation française et l'anglaise restent au même pas.

Pour chaque paire (README.md et README.en.md, docs/manuel.md et
docs/manual.en.md) :
  - les titres (#, ##, ### et ####, hors blocs de code) ont les mêmes
    niveaux, dans le même ordre : une section ajoutée d'un côté seulement
    se voit ;
  - chaque image et chaque lien relatif mène à un fichier qui existe, et,
    s'il porte une ancre (#titre), à un titre de ce fichier ;
  - l'un et l'autre fichier mènent aux mêmes cibles : un lien vers un
    fichier de la paire compte pour la paire, une ancre pour le rang de
    son titre (le même rang dans les deux langues, puisque les titres se
    suivent de même).
Et pour les deux README : le démarrage rapide tient en deux commandes,
`make run` puis `make test`, et chaque cible `make X` qu'ils nomment existe
dans le Makefile.

Usage : tests/langues.py RACINE_DES_SOURCES
"""
import os
import re
import sys

PAIRES = [("README.md", "README.en.md"), ("docs/manuel.md", "docs/manual.en.md")]

TITRE = re.compile(r"^(#{1,6}) +(.*?) *#* *$")
LIEN = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
IMAGE_HTML = re.compile(r"<img\s[^>]*\bsrc=\"([^\"]+)\"")
CODE_EN_LIGNE = re.compile(r"`+[^`]*`+")


def titres(chemin):
    """Les titres d'un fichier Markdown, hors blocs de code : (niveau, texte)."""
    res, dans_code = [], False
    with open(chemin, encoding="utf-8") as f:
        for ligne in f:
            if ligne.lstrip().startswith("```"):
                dans_code = not dans_code
                continue
            m = None if dans_code else TITRE.match(ligne.rstrip("\n"))
            if m:
                res.append((len(m.group(1)), m.group(2)))
    return res


def ancre(texte):
    """L'ancre que GitHub donne à un titre : en minuscules, sans ponctuation
    (lettres, chiffres, _, - et blancs restent), les blancs en tirets."""
    texte = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", texte)  # lien : son texte
    texte = texte.lower()
    texte = "".join(c for c in texte if c.isalnum() or c in "_- ")
    return texte.replace(" ", "-")


def ancres(chemin):
    """Les ancres des titres d'un fichier, dans l'ordre, les doublons
    suffixés -1, -2... comme le fait GitHub."""
    vues, res = {}, []
    for _, texte in titres(chemin):
        a = ancre(texte)
        if a in vues:
            vues[a] += 1
            a = f"{a}-{vues[a]}"
        else:
            vues[a] = 0
        res.append(a)
    return res


def liens(chemin):
    """Les cibles des liens et des images, hors blocs et bouts de code."""
    res, dans_code = [], False
    with open(chemin, encoding="utf-8") as f:
        for numero, ligne in enumerate(f, 1):
            if ligne.lstrip().startswith("```"):
                dans_code = not dans_code
                continue
            if dans_code:
                continue
            ligne = CODE_EN_LIGNE.sub("", ligne)
            for m in list(LIEN.finditer(ligne)) + list(IMAGE_HTML.finditer(ligne)):
                res.append((numero, m.group(1)))
    return res


def main():
    if len(sys.argv) != 2:
        sys.exit("usage : langues.py RACINE_DES_SOURCES")
    racine = os.path.abspath(sys.argv[1])
    # Chaque fichier d'une paire se nomme, dans les clés des cibles, par le
    # fichier français : le lien de README.md vers README.en.md et celui de
    # README.en.md vers README.md comptent pour la même cible.
    paire_de = {}
    for fr, en in PAIRES:
        paire_de[fr] = paire_de[en] = fr
    fautes = []

    def cibles(rel):
        """Les cibles d'un fichier : {(fichier, rang du titre ou None)}."""
        res = set()
        dossier = os.path.dirname(rel)
        for numero, cible in liens(os.path.join(racine, rel)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", cible):  # https:, mailto:...
                continue
            chemin, _, a = cible.partition("#")
            vise = os.path.normpath(os.path.join(dossier, chemin)) if chemin else rel
            if not os.path.exists(os.path.join(racine, vise)):
                fautes.append(f"{rel}:{numero} : {cible} : fichier introuvable")
                continue
            rang = None
            if a:
                if not vise.endswith(".md"):
                    fautes.append(f"{rel}:{numero} : {cible} : ancre hors d'un fichier Markdown")
                    continue
                toutes = ancres(os.path.join(racine, vise))
                if a not in toutes:
                    fautes.append(f"{rel}:{numero} : {cible} : aucun titre de {vise} n'a cette ancre")
                    continue
                rang = toutes.index(a)
            res.add((paire_de.get(vise, vise), rang))
        return res

    for fr, en in PAIRES:
        absents = [rel for rel in (fr, en) if not os.path.isfile(os.path.join(racine, rel))]
        if absents:
            fautes.extend(f"{rel} : fichier absent" for rel in absents)
            continue
        t_fr, t_en = titres(os.path.join(racine, fr)), titres(os.path.join(racine, en))
        for i in range(max(len(t_fr), len(t_en))):
            a = t_fr[i] if i < len(t_fr) else None
            b = t_en[i] if i < len(t_en) else None
            if a is None or b is None or a[0] != b[0]:
                def montre(t):
                    return "rien" if t is None else "#" * t[0] + " " + t[1]
                fautes.append(f"{fr} et {en} : titre {i + 1} : « {montre(a)} » "
                              f"face à « {montre(b)} »")
                break
        c_fr, c_en = cibles(fr), cibles(en)

        def nomme(cible):
            fichier, rang = cible
            if rang is None:
                return fichier
            return f"{fichier}, titre {rang + 1} « {titres(os.path.join(racine, fichier))[rang][1]} »"

        for c in sorted(c_fr - c_en, key=str):
            fautes.append(f"{fr} mène à {nomme(c)}, {en} non")
        for c in sorted(c_en - c_fr, key=str):
            fautes.append(f"{en} mène à {nomme(c)}, {fr} non")

    # Les commandes écrites dans les README : le démarrage rapide, et les
    # cibles du Makefile qu'ils nomment.
    with open(os.path.join(racine, "Makefile"), encoding="utf-8") as f:
        cibles_make = set()
        for ligne in f:
            m = re.match(r"^([a-z][a-z0-9-]*(?: [a-z][a-z0-9-]*)*):", ligne)
            if m:
                cibles_make.update(m.group(1).split())
    for rel in ("README.md", "README.en.md"):
        with open(os.path.join(racine, rel), encoding="utf-8") as f:
            texte = f.read()
        bloc = re.search(r"\n## [^\n]*\n+```sh\n(.*?)```", texte, re.S)
        if not bloc or bloc.group(1).split("\n")[:-1] != ["make run", "make test"]:
            fautes.append(f"{rel} : le démarrage rapide n'est pas « make run », « make test »")
        for cible in sorted(set(re.findall(r"`make ([a-z][a-z0-9-]*)", texte))):
            if cible not in cibles_make:
                fautes.append(f"{rel} : make {cible} : aucune cible de ce nom dans le Makefile")

    for f in fautes:
        print("ÉCHEC", f)
    print(f"langues : {len(PAIRES)} paires, {len(fautes)} faute(s)")
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
