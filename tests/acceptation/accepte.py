#!/usr/bin/env python3
"""Acceptation par POV-Ray de grammaires tirées au hasard.

Chaque cas (generateur.py, et generateur_lsysteme.py pour la notation des
livres) tourne dans son propre répertoire, où un ancien
fichier scène existe souvent déjà. Ce qui est exigé :
  - Brolix finit seul, avant le délai, avec le statut 0 ou 1 ;
  - statut 0 : le fichier scène est complet, et POV-Ray 3.7 le lit et rend
    une image minuscule d'une scène qui l'inclut, sans erreur ;
  - statut 1 : l'ancien fichier scène est intact octet pour octet (ou reste
    absent), et un message est sur la sortie d'erreur ;
  - dans tous les cas, aucun fichier de plus (temporaire oublié).
Les fichiers de cas/ (des fautes déjà vues, réduites) passent avant les
cas tirés au hasard. Les cas en faute sont gardés dans --garde.

Un rendu que POV-Ray abandonne sur sa propre limite d'imbrication (un rayon
qui traverse des centaines de primitives superposées, quand les tiges sont
bien plus épaisses que longues) n'est pas une faute de Brolix : le fichier
a été lu en entier ; ces cas sont comptés à part.

Usage : accepte.py BROLIX [--nombre N] [--graine G] [--jobs J] [--garde DOSSIER]
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generateur  # noqa: E402
import generateur_lsysteme  # noqa: E402

ANCIEN = b"// ancien fichier scene, a garder si la course echoue\n" * 20
DEBUT = b"// ****************************************************\n"
FIN = b"}\n// fin de la definition de l'arbre "
DELAI_BROLIX = 60
DELAI_POVRAY = 120
ICI = os.path.dirname(os.path.abspath(__file__))
LIMITE_POVRAY = "Fatal error in renderer: A POV-Ray internal nesting limit was reached."

# Scène minimale : de quoi que POV-Ray lise tout le fichier et rende l'objet.
SCENE = """#version 3.7;
global_settings { assumed_gamma 1.0 }
#declare Ecorce = texture { pigment { color rgb <0.35, 0.22, 0.1> } }
#declare Jeune_bois = texture { pigment { color rgb <0.5, 0.45, 0.2> } }
#declare Feuillage = texture { pigment { color rgb <0.2, 0.6, 0.15> } }
#declare Fruit = texture { pigment { color rgb <0.8, 0.1, 0.1> } }
#declare Feuille = mesh { triangle { <0, 0, 0>, <0.3, 0.5, 0>, <0, 1, 0> }
                          triangle { <0, 0, 0>, <-0.3, 0.5, 0>, <0, 1, 0> } }
#declare Fleur = union { sphere { <0, 0.8, 0>, 0.2 } cylinder { 0, 0.8*y, 0.05 } }
#declare Baie = sphere { <0, 0.5, 0>, 0.5 }
#include "arbre.inc"
camera { location <0, 0.5, -3> look_at <0, 0.5, 0> }
light_source { <5, 5, -5> color rgb 1 }
object { Arbre pigment { color rgb <0.6, 0.4, 0.2> } }
"""


def lignes_povray(texte):
    """Les lignes utiles d'un journal de POV-Ray (erreurs, avertissements)."""
    garde = []
    for l in texte.splitlines():
        if any(m in l for m in ("Error", "error", "Warning:", "Parse Warning", "Fatal")):
            if "Stream to console" not in l:
                garde.append(l.strip())
    return garde


def un_cas(brolix, nom, texte, ancien, garde):
    travail = tempfile.mkdtemp(prefix="brolix-acc-")
    res = {"nom": nom, "statut": None, "fautes": [], "avertissements": [],
           "limite": False}
    try:
        with open(os.path.join(travail, "modele.l"), "w", newline="") as f:
            f.write(texte)
        scene = os.path.join(travail, "arbre.inc")
        if ancien:
            with open(scene, "wb") as f:
                f.write(ANCIEN)
        try:
            r = subprocess.run([brolix, "-I:modele.l", "-O:arbre.inc"], cwd=travail,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, timeout=DELAI_BROLIX)
        except subprocess.TimeoutExpired:
            res["fautes"].append(f"Brolix ne finit pas en {DELAI_BROLIX} s")
            return res
        res["statut"] = r.returncode
        presents = sorted(os.listdir(travail))
        attendus = ["arbre.inc", "modele.l"] if (ancien or r.returncode == 0) else ["modele.l"]
        if presents != attendus:
            res["fautes"].append(f"fichiers après la course : {presents}, attendus {attendus}")
        if r.returncode not in (0, 1):
            res["fautes"].append(f"statut {r.returncode} (plantage ?) : "
                                 + r.stderr.decode("latin-1")[-500:])
        elif r.returncode == 1:
            if not r.stderr:
                res["fautes"].append("statut 1 sans message")
            if ancien and (not os.path.isfile(scene) or open(scene, "rb").read() != ANCIEN):
                res["fautes"].append("statut 1 et l'ancien fichier scène a changé")
        else:
            contenu = open(scene, "rb").read() if os.path.isfile(scene) else b""
            if not (contenu.startswith(DEBUT) and contenu.endswith(FIN)):
                res["fautes"].append("statut 0 et fichier scène incomplet")
            else:
                with open(os.path.join(travail, "scene.pov"), "w") as f:
                    f.write(SCENE)
                try:
                    p = subprocess.run(
                        ["povray", "+Iscene.pov", "+Oimage.png", "+FN", "+W16", "+H12",
                         "-D", "-P", "+WT1"],
                        cwd=travail, stdin=subprocess.DEVNULL, capture_output=True,
                        timeout=DELAI_POVRAY, env=dict(os.environ, HOME=travail))
                    journal = (p.stdout + p.stderr).decode("latin-1")
                    utiles = lignes_povray(journal)
                    res["avertissements"] = [l for l in utiles if "Warning" in l]
                    if p.returncode != 0 and LIMITE_POVRAY in journal and \
                            "Parse Error" not in journal:
                        res["limite"] = True
                    elif p.returncode != 0 or not os.path.isfile(
                            os.path.join(travail, "image.png")):
                        res["fautes"].append(f"POV-Ray refuse (statut {p.returncode}) : "
                                             + " | ".join(utiles)[:800])
                except subprocess.TimeoutExpired:
                    res["fautes"].append(f"POV-Ray ne finit pas en {DELAI_POVRAY} s")
        return res
    finally:
        if res["fautes"] and garde:
            dest = os.path.join(garde, f"cas-{nom}")
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(travail, dest)
        shutil.rmtree(travail, ignore_errors=True)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("brolix")
    a.add_argument("--nombre", type=int, default=300)
    a.add_argument("--graine", default="1")
    a.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a.add_argument("--garde", default=None)
    o = a.parse_args()
    brolix = os.path.abspath(o.brolix)
    if o.garde:
        os.makedirs(o.garde, exist_ok=True)
    # Les fautes déjà vues, puis les cas tirés ; deux sur trois ont un
    # ancien fichier scène à protéger.
    travaux = []
    fixes = os.path.join(ICI, "cas")
    for nom in sorted(os.listdir(fixes)) if os.path.isdir(fixes) else []:
        with open(os.path.join(fixes, nom), newline="") as f:
            travaux.append((nom, f.read(), True))
    fixes_lus = list(travaux)
    for i in range(o.nombre):
        travaux.append((f"{o.graine}-{i}", generateur.cas(o.graine, i), i % 3 != 0))
    for i in range(o.nombre // 3):
        travaux.append((f"L{o.graine}-{i}", generateur_lsysteme.cas(o.graine, i), i % 3 != 0))
    # En maillage : les mêmes générateurs, une ligne « maillage N » de plus
    # (parfois refusée) ; les deux notations la lisent à la fin du fichier.
    import random
    for i in range(o.nombre // 2):
        r = random.Random(f"{o.graine}-{i}-maillage")
        cotes = r.choice(["3", "4", "5", "6", "8", "12", "3", "4", "0", "65"])
        gen = generateur_lsysteme if i % 2 else generateur
        texte = gen.cas(f"{o.graine}m", i) + f"\nmaillage {cotes}\n"
        travaux.append((f"M{'L' if i % 2 else ''}{o.graine}m-{i}", texte, i % 3 != 0))
    debut = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=o.jobs) as ex:
        resultats = list(ex.map(lambda t: un_cas(brolix, *t, o.garde), travaux))
    duree = time.monotonic() - debut
    zero = [r for r in resultats if r["statut"] == 0]
    un = [r for r in resultats if r["statut"] == 1]
    fautifs = [r for r in resultats if r["fautes"]]
    averti = [r for r in zero if r["avertissements"]]
    limites = [r for r in zero if r["limite"]]
    for r in fautifs:
        if r["nom"].endswith(".l"):
            rejoue = "tests/acceptation/cas/" + r["nom"]
        elif r["nom"].startswith("M"):
            rejoue = ("generateur_lsysteme.py " if r["nom"].startswith("ML") else "generateur.py ") + \
                r["nom"].lstrip("ML").replace("-", " ", 1) + " (et une ligne maillage)"
        elif r["nom"].startswith("L"):
            rejoue = "generateur_lsysteme.py " + r["nom"][1:].replace("-", " ", 1)
        else:
            rejoue = "generateur.py " + r["nom"].replace("-", " ", 1)
        print(f"FAUTE cas {r['nom']} ({rejoue}) :")
        for f in r["fautes"]:
            print(f"  {f}")
    acceptes = len([r for r in zero if not r["fautes"] and not r["limite"]])
    print(f"acceptation : {len(resultats)} grammaires ({len(fixes_lus)} "
          f"fautes connues, {len(travaux) - len(fixes_lus)} tirées, graine {o.graine}) ; {len(zero)} au statut 0 dont "
          f"{acceptes} lues et rendues par POV-Ray ({len(averti)} avec avertissements, "
          f"{len(limites)} lues mais au-delà de sa limite d'imbrication au rendu) ; "
          f"{len(un)} au statut 1 ; {len(fautifs)} en faute ; {duree:.0f} s")
    ok = len(resultats) - len(fautifs)
    print(f"acceptation: {ok} passed, {len(fautifs)} failed")
    return 1 if fautifs else 0


if __name__ == "__main__":
    sys.exit(main())
