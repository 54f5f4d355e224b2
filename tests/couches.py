#!/usr/bin/env python3
"""Les inclusions de src/ suivent les dossiers de docs/architecture.md : un
module n'inclut que des en-têtes de son dossier et des dossiers que la table
lui permet ; tout fichier de src/ est dans un dossier de la table (le
programme, src/Brolix.cpp, est le dossier « main »). La note nomme aussi
chaque module de src/ (`nom` ou `dossier/nom`) : elle suit l'arbre.

Usage : couches.py [RACINE]
"""
import os
import re
import sys

racine = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
permis = {}
with open(os.path.join(racine, "docs", "architecture.md"), encoding="utf-8") as f:
    dans_table = False
    for ligne in f:
        if ligne.startswith("| dossier | peut inclure"):
            dans_table = True
            continue
        if dans_table:
            m = re.match(r"\|\s*`(\w+)`\s*\|([^|]*)\|", ligne)
            if not m:
                if not ligne.startswith("|---"):
                    break
                continue
            permis[m.group(1)] = set(re.findall(r"`(\w+)`", m.group(2)))
if not permis:
    sys.exit("table des dossiers introuvable dans docs/architecture.md")

fautes = []
for nom, deps in permis.items():
    for d in deps - set(permis):
        fautes.append(f"table : {nom} peut inclure {d}, qui n'est pas un dossier de la table")

# Une dépendance permise ne doit pas revenir en arrière : pas de cycle
# entre dossiers.
def atteint(depart, vers, vus=()):
    return any(d == vers or (d not in vus and atteint(d, vers, vus + (d,)))
               for d in permis.get(depart, ()))
for nom in permis:
    if atteint(nom, nom):
        fautes.append(f"table : le dossier {nom} dépend de lui-même par un cycle")

src = os.path.join(racine, "src")
for rep, _, fichiers in os.walk(src):
    for fichier in sorted(fichiers):
        chemin = os.path.join(rep, fichier)
        rel = os.path.relpath(chemin, src)
        dossier = os.path.dirname(rel) or "main"
        if dossier not in permis:
            fautes.append(f"{rel} : dossier {dossier} absent de la table")
            continue
        with open(chemin, encoding="utf-8") as f:
            for n, ligne in enumerate(f, 1):
                m = re.match(r'#include "([^"]+)"', ligne)
                if not m:
                    continue
                inclus = m.group(1)
                d = os.path.dirname(inclus)
                if not d or not os.path.exists(os.path.join(src, inclus)):
                    fautes.append(f"{rel}:{n} : {inclus} n'est pas un en-tête de src/ "
                                  "nommé par son dossier")
                elif d != dossier and d not in permis[dossier]:
                    fautes.append(f"{rel}:{n} : {dossier} inclut {inclus}, ce que la table "
                                  "ne permet pas")
# Chaque module de src/ est nommé dans la note.
with open(os.path.join(racine, "docs", "architecture.md"), encoding="utf-8") as f:
    nommes = set(re.findall(r"`(?:\w+/)?(\w+)(?:\.[ch]pp)?`", f.read()))
for rep, _, fichiers in os.walk(src):
    for fichier in sorted(fichiers):
        module, ext = os.path.splitext(fichier)
        if ext in (".hpp", ".cpp") and rep != src and module not in nommes:
            rel = os.path.relpath(os.path.join(rep, fichier), src)
            fautes.append(f"{rel} : module {module} absent de docs/architecture.md")
for f in sorted(set(fautes), key=fautes.index):
    print(f)
print(f"couches : {len(fautes)} faute(s)")
sys.exit(1 if fautes else 0)
