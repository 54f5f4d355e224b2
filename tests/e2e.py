#!/usr/bin/env python3
"""Cas de bout en bout : chaque dossier de tests/cas est un cas.

Un cas contient :
  args          les arguments, un par ligne (facultatif) ;
  entree/       les fichiers posés dans le répertoire de travail (facultatif) ;
  prepare       script sh lancé dans ce répertoire avant la course (facultatif) ;
  attendu/stdout, attendu/stderr, attendu/status : sorties exactes ;
  attendu/fichiers/   les fichiers qui doivent exister après, octet pour octet ;
  env           (facultatif) des variables d'environnement, VAR=VALEUR par
                ligne, qui l'emportent sur celles de --env ;
  communs       (facultatif) des fichiers partagés par plusieurs cas : une
                ligne par fichier, « chemin-dans-le-cas nom-dans-tests/communs »,
                par exemple « entree/arbre.l une-tige.l ».
Après la course, le répertoire ne doit rien contenir d'autre que les fichiers
d'entrée (inchangés s'ils ne sont pas dans attendu/fichiers) et les fichiers
attendus : un temporaire oublié fait échouer le cas.

Les options de la ligne de commande sont une table (tests/options/table) :
une course par ligne, mêmes vérifications.

Usage : e2e.py BROLIX [--regenere] [--env VAR=VALEUR]... [CAS...]
  --env : lance chaque course avec cette variable d'environnement en plus ;
          les sorties attendues restent les mêmes.
"""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

ICI = os.path.dirname(os.path.abspath(__file__))
CAS = os.path.join(ICI, "cas")
COMMUNS = os.path.join(ICI, "communs")
OPTIONS = os.path.join(ICI, "options")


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


def communs(dossier):
    """{chemin dans le cas: contenu} des fichiers partagés que le cas nomme."""
    res = {}
    liste = os.path.join(dossier, "communs")
    if os.path.exists(liste):
        for ligne in lis(liste).decode().splitlines():
            if ligne.strip() and not ligne.startswith("#"):
                chemin, nom = ligne.split()
                res[chemin] = lis(os.path.join(COMMUNS, nom))
    return res


def course(brolix, args, travail, env):
    return subprocess.run([brolix] + args, cwd=travail, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120, env=env)


def compare(obtenu, attendu, avant, voulus, apres):
    """Fautes : sorties différentes, fichiers manquants, en trop ou changés."""
    fautes = [montre(k, attendu[k], v) for k, v in obtenu.items() if attendu[k] != v]
    voulu = dict(avant)
    voulu.update(voulus)
    for rel in sorted(set(voulu) | set(apres)):
        if rel not in apres:
            fautes.append(f"fichier manquant : {rel}\n")
        elif rel not in voulu:
            fautes.append(f"fichier en trop : {rel}\n")
        elif voulu[rel] != apres[rel]:
            fautes.append(montre(rel, voulu[rel], apres[rel]))
    return fautes


def un_cas(brolix, nom, regenere, env):
    dossier = os.path.join(CAS, nom)
    partages = communs(dossier)
    travail = tempfile.mkdtemp(prefix="brolix-")
    try:
        entree = os.path.join(dossier, "entree")
        if os.path.isdir(entree):
            shutil.copytree(entree, travail, dirs_exist_ok=True, symlinks=True)
        for chemin, contenu in partages.items():
            if chemin.startswith("entree/"):
                with open(os.path.join(travail, chemin[len("entree/"):]), "wb") as f:
                    f.write(contenu)
        prepare = os.path.join(dossier, "prepare")
        if os.path.exists(prepare):
            subprocess.run(["sh", prepare], cwd=travail, check=True)
        avant = arbre(travail)
        args = []
        if os.path.exists(os.path.join(dossier, "args")):
            args = [a.encode("latin-1") for a in
                    lis(os.path.join(dossier, "args")).decode("latin-1").splitlines()]
        env_cas = dict(env)
        if os.path.exists(os.path.join(dossier, "env")):
            for ligne in lis(os.path.join(dossier, "env")).decode().splitlines():
                if "=" in ligne:
                    var, _, val = ligne.partition("=")
                    env_cas[var] = val
        r = course(brolix, args, travail, env_cas)
        apres = arbre(travail)
        att = os.path.join(dossier, "attendu")
        obtenu = {"stdout": r.stdout, "stderr": r.stderr,
                  "status": f"{r.returncode}\n".encode()}
        if regenere:
            shutil.rmtree(att, ignore_errors=True)
            os.makedirs(os.path.join(att, "fichiers"))
            for k, v in obtenu.items():
                with open(os.path.join(att, k), "wb") as f:
                    f.write(v)
            for rel, contenu in apres.items():
                chemin = "attendu/fichiers/" + rel
                if avant.get(rel) != contenu and partages.get(chemin) != contenu:
                    if chemin in partages:
                        print(f"{nom} : {chemin} ne vaut plus le fichier commun")
                    p = os.path.join(dossier, chemin)
                    os.makedirs(os.path.dirname(p), exist_ok=True)
                    with open(p, "wb") as f:
                        f.write(contenu)
            return []
        attendu = {k: lis(os.path.join(att, k)) for k in obtenu}
        fdir = os.path.join(att, "fichiers")
        voulus = arbre(fdir) if os.path.isdir(fdir) else {}
        for chemin, contenu in partages.items():
            if chemin.startswith("attendu/fichiers/"):
                voulus[chemin[len("attendu/fichiers/"):]] = contenu
        return compare(obtenu, attendu, avant, voulus, apres)
    finally:
        subprocess.run(["chmod", "-R", "u+rwX", travail])
        shutil.rmtree(travail, ignore_errors=True)


def arguments(texte):
    """Les arguments d'une ligne de la table : '' vide, \\xNN un octet."""
    res = []
    for mot in texte.split():
        if mot == "''":
            res.append(b"")
        else:
            res.append(mot.encode("latin-1").decode("unicode_escape").encode("latin-1"))
    return res


def table_options():
    lignes = []
    for ligne in lis(os.path.join(OPTIONS, "table")).decode("latin-1").splitlines():
        if ligne.strip() and not ligne.startswith("#"):
            nom, statut, scene, args = ligne.split(None, 3)
            lignes.append((nom, statut, scene, arguments(args)))
    return lignes


def une_option(brolix, nom, statut, scene, args, env):
    travail = tempfile.mkdtemp(prefix="brolix-")
    try:
        shutil.copytree(os.path.join(OPTIONS, "entree"), travail, dirs_exist_ok=True)
        avant = arbre(travail)
        r = course(brolix, args, travail, env)
        obtenu = {"stdout": r.stdout, "stderr": r.stderr, "status": f"{r.returncode}\n".encode()}
        attendu = {"status": f"{statut}\n".encode()}
        for k in ("stdout", "stderr"):
            p = os.path.join(OPTIONS, "attendu", f"{nom}.{k}")
            attendu[k] = lis(p) if os.path.exists(p) else b""
        voulus = {} if scene == "-" else {scene: lis(os.path.join(COMMUNS, "une-tige.inc"))}
        return compare(obtenu, attendu, avant, voulus, arbre(travail))
    finally:
        shutil.rmtree(travail, ignore_errors=True)


def main():
    argv = sys.argv[1:]
    brolix = os.path.abspath(argv.pop(0))
    regenere = "--regenere" in argv
    argv = [a for a in argv if a != "--regenere"]
    env = dict(os.environ)
    while "--env" in argv:
        i = argv.index("--env")
        var, _, val = argv[i + 1].partition("=")
        env[var] = val
        del argv[i:i + 2]
    courses = [(nom, lambda nom=nom: un_cas(brolix, nom, regenere, env))
               for nom in (argv or sorted(os.listdir(CAS)))]
    if not argv:
        courses += [(f"options/{nom}", lambda l=l: une_option(brolix, *l, env))
                    for l in table_options() for nom in [l[0]]]
    ok = echecs = 0
    for nom, lance in courses:
        fautes = lance()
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
