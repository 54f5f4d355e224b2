#!/usr/bin/env python3
"""Cas de bout en bout : chaque dossier de tests/cas est un cas.

Un cas contient :
  args          les arguments, un par ligne (facultatif) ;
  entree/       les fichiers posés dans le répertoire de travail (facultatif) ;
  prepare       script sh lancé dans ce répertoire avant la course (facultatif) ;
  attendu/stdout, attendu/stderr, attendu/status : sorties exactes ;
  attendu/fichiers/   les fichiers qui doivent exister après, octet pour octet.
Après la course, le répertoire ne doit rien contenir d'autre que les fichiers
d'entrée (inchangés s'ils ne sont pas dans attendu/fichiers) et les fichiers
attendus : un temporaire oublié fait échouer le cas.

Usage : e2e.py BROLIX [--regenere] [CAS...]
"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

ICI = os.path.dirname(os.path.abspath(__file__))
CAS = os.path.join(ICI, "cas")


def lis(chemin):
    with open(chemin, "rb") as f:
        return f.read()


def arbre(racine):
    """Fichiers réguliers et liens sous racine : {chemin relatif: contenu}."""
    res = {}
    for rep, dossiers, fichiers in os.walk(racine):
        for nom in fichiers + [d for d in dossiers if os.path.islink(os.path.join(rep, d))]:
            p = os.path.join(rep, nom)
            rel = os.path.relpath(p, racine)
            if os.path.islink(p):
                res[rel] = b"-> " + os.readlink(p).encode()
            elif os.path.isfile(p):
                res[rel] = lis(p)
            else:
                res[rel] = b"(special)"
    return res


def montre(nom, attendu, obtenu):
    a = attendu.decode("latin-1").splitlines(keepends=True)
    b = obtenu.decode("latin-1").splitlines(keepends=True)
    d = "".join(difflib.unified_diff(a, b, "attendu/" + nom, "obtenu/" + nom))
    if not d:
        d = f"(différence invisible ligne à ligne) attendu {attendu!r}\n obtenu {obtenu!r}\n"
    return d


def un_cas(brolix, nom, regenere):
    dossier = os.path.join(CAS, nom)
    travail = tempfile.mkdtemp(prefix="brolix-")
    try:
        entree = os.path.join(dossier, "entree")
        if os.path.isdir(entree):
            shutil.copytree(entree, travail, dirs_exist_ok=True, symlinks=True)
        avant = arbre(travail)
        prepare = os.path.join(dossier, "prepare")
        if os.path.exists(prepare):
            subprocess.run(["sh", prepare], cwd=travail, check=True)
            avant = arbre(travail)
        args = []
        if os.path.exists(os.path.join(dossier, "args")):
            args = lis(os.path.join(dossier, "args")).decode("latin-1").splitlines()
        r = subprocess.run([brolix] + [a.encode("latin-1") for a in args], cwd=travail,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        apres = arbre(travail)
        attendu = os.path.join(dossier, "attendu")
        obtenu = {"stdout": r.stdout, "stderr": r.stderr,
                  "status": f"{r.returncode}\n".encode()}
        if regenere:
            shutil.rmtree(attendu, ignore_errors=True)
            os.makedirs(os.path.join(attendu, "fichiers"))
            for k, v in obtenu.items():
                with open(os.path.join(attendu, k), "wb") as f:
                    f.write(v)
            for rel, contenu in apres.items():
                if avant.get(rel) != contenu:
                    p = os.path.join(attendu, "fichiers", rel)
                    os.makedirs(os.path.dirname(p), exist_ok=True)
                    with open(p, "wb") as f:
                        f.write(contenu)
            return []
        fautes = []
        for k, v in obtenu.items():
            a = lis(os.path.join(attendu, k))
            if a != v:
                fautes.append(montre(k, a, v))
        voulu = dict(avant)
        fdir = os.path.join(attendu, "fichiers")
        if os.path.isdir(fdir):
            voulu.update(arbre(fdir))
        for rel in sorted(set(voulu) | set(apres)):
            if rel not in apres:
                fautes.append(f"fichier manquant : {rel}\n")
            elif rel not in voulu:
                fautes.append(f"fichier en trop : {rel}\n")
            elif voulu[rel] != apres[rel]:
                fautes.append(montre(rel, voulu[rel], apres[rel]))
        return fautes
    finally:
        subprocess.run(["chmod", "-R", "u+rwX", travail])
        shutil.rmtree(travail, ignore_errors=True)


def main():
    argv = sys.argv[1:]
    brolix = os.path.abspath(argv.pop(0))
    regenere = "--regenere" in argv
    argv = [a for a in argv if a != "--regenere"]
    noms = argv or sorted(os.listdir(CAS))
    ok = echecs = 0
    for nom in noms:
        fautes = un_cas(brolix, nom, regenere)
        if fautes:
            echecs += 1
            print(f"ÉCHEC {nom}")
            for f in fautes:
                sys.stdout.write(f)
        else:
            ok += 1
    print(f"{ok} passed, {echecs} failed")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
