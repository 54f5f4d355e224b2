#!/usr/bin/env python3
"""Deux programmes sur les mêmes charges, dans la même série : les courses
alternent (avant, après, avant...), de sorte que le bruit de la machine
tombe sur les deux ; médianes, mémoire maximale et rapport après/avant.
Les sorties des deux doivent être les mêmes octets.

Usage : avant_apres.py AVANT APRES REPERTOIRE_DE_TRAVAIL [--repetitions N] [CHARGE[:FILS]...]
"""
import filecmp
import os
import shutil
import statistics
import sys

import mesure


def main():
    args = sys.argv[1:]
    avant, apres = (os.path.abspath(a) for a in args[:2])
    travail = os.path.abspath(args[2])
    args = args[3:]
    n = 5
    if "--repetitions" in args:
        i = args.index("--repetitions")
        n = int(args[i + 1])
        del args[i:i + 2]
    charges = args or mesure.CHARGES
    os.makedirs(travail, exist_ok=True)
    print(f"{mesure.COEURS} cœurs disponibles ; médiane de {n} courses alternées")
    print(f"{'charge':<18} {'fils':>4} {'avant s':>9} {'après s':>9} {'après/avant':>11} "
          f"{'RSS avant':>9} {'RSS après':>9}  octets")
    for charge in charges:
        nom, _, fils = charge.partition(":")
        fils = mesure.COEURS if fils == "tous" else int(fils or 1)
        defn = os.path.join(travail, nom + ".l")
        if nom in mesure.GENEREES:
            with open(defn, "w", encoding="utf-8") as f:
                f.write(mesure.GENEREES[nom])
        else:
            shutil.copy(os.path.join(mesure.ICI, nom + ".l"), defn)
        sortie = os.path.join(travail, mesure.nom_sortie(nom + ".l"))
        temps = {avant: [], apres: []}
        rss = {avant: 0, apres: 0}
        memes = True
        for _ in range(n):
            for prog in (avant, apres):
                d, r, _ = mesure.course(prog, nom + ".l", travail, fils)
                temps[prog].append(d)
                rss[prog] = max(rss[prog], r)
                garde = sortie + ("." + ("avant" if prog == avant else "apres"))
                os.replace(sortie, garde)
            memes = memes and filecmp.cmp(sortie + ".avant", sortie + ".apres", shallow=False)
        ma, mp = statistics.median(temps[avant]), statistics.median(temps[apres])
        print(f"{nom:<18} {fils:>4} {ma:>9.3f} {mp:>9.3f} {mp / ma:>11.3f} "
              f"{rss[avant] / 1024:>9.1f} {rss[apres] / 1024:>9.1f}  "
              f"{'mêmes' if memes else 'DIFFÉRENTS'}")
        sys.stdout.flush()
        for f in (sortie + ".avant", sortie + ".apres"):
            os.unlink(f)
    for f in ("echo.txt",):
        if os.path.exists(os.path.join(travail, f)):
            os.unlink(os.path.join(travail, f))


if __name__ == "__main__":
    main()
