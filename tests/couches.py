#!/usr/bin/env python3
"""Les inclusions de src/ suivent les couches de docs/architecture.md : un
module n'inclut que des modules de couches plus basses (et son en-tête).

Usage : couches.py [RACINE]
"""
import os
import re
import sys

racine = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
couche = {}
with open(os.path.join(racine, "docs", "architecture.md"), encoding="utf-8") as f:
    dans_table = False
    for ligne in f:
        if ligne.startswith("| couche | modules"):
            dans_table = True
            continue
        if dans_table:
            m = re.match(r"\|\s*(\d+)\s*\|([^|]*)\|", ligne)
            if not m:
                if not ligne.startswith("|---"):
                    break
                continue
            for nom in re.findall(r"`(\w+)`", m.group(2)):
                couche[nom] = int(m.group(1))
if not couche:
    sys.exit("table des couches introuvable dans docs/architecture.md")

fautes = []
src = os.path.join(racine, "src")
for fichier in sorted(os.listdir(src)):
    module = os.path.splitext(fichier)[0]
    if module not in couche:
        fautes.append(f"{fichier} : module absent de la table des couches")
        continue
    with open(os.path.join(src, fichier), encoding="utf-8") as f:
        for n, ligne in enumerate(f, 1):
            m = re.match(r'#include "(\w+)\.hpp"', ligne)
            if not m or m.group(1) == module:
                continue
            inclus = m.group(1)
            if inclus not in couche:
                fautes.append(f"{fichier}:{n} : {inclus}.hpp absent de la table")
            elif couche[inclus] >= couche[module]:
                fautes.append(f"{fichier}:{n} : {module} (couche {couche[module]}) inclut "
                              f"{inclus} (couche {couche[inclus]})")
for f in fautes:
    print(f)
print(f"couches : {len(fautes)} faute(s)")
sys.exit(1 if fautes else 0)
