#!/usr/bin/env python3
"""Pannes injectées par strace dans la mise en place du fichier scène.

Chaque appel système de la course, l'un après l'autre, échoue (ou reçoit un
signal) : une course par appel. Après chacune, le fichier scène doit être
soit le nouveau modèle complet (statut 0, ou statut 1 si un signal est venu
une fois la scène en place, et le message le dit), soit l'ancien fichier
octet pour octet (statut 1) ; jamais autre chose, jamais de temporaire
laissé, ni à côté de la cible ni dans TMPDIR.

Modes essayés :
  recopie     répertoire fermé, fichier inscriptible (sous nobody si root) ;
  renommage   répertoire ouvert : temporaire anonyme puis rename ;
  sans-proc   répertoire ouvert, /proc masqué (unshare -m) : temporaire nommé.
Puis : lecture de la définition qui échoue, stat qui échoue quand la sortie
est l'entrée, courses simultanées en recopie.

Usage : pannes_copie.py BROLIX
"""
import concurrent.futures
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

EN_CI = os.environ.get("CI") == "true"
# LeakSanitizer ne marche pas sous ptrace : il finirait en erreur une course
# réussie. Les autres vérifications d'ASan restent.
if "ASAN_OPTIONS" in os.environ:
    os.environ["ASAN_OPTIONS"] += ":detect_leaks=0"
RAPPORT = ("Sanitizer", "runtime error:", "Segmentation", "core dumped")
MODELE = b"niveau 5\naxiome F\nf f[+f]f[-f]f\n"        # scène de 230 Ko
AUTRE = MODELE + b"angle1 25\n"
# Anciens fichiers plus petit et plus grand que le modèle (rallonge, coupe).
ANCIENS = {
    "petit": b"".join(b"// ancienne scene, ligne %06d\n" % i for i in range(3000)),
    "gros": b"".join(b"// ancienne scene, ligne %06d\n" % i for i in range(15000)),
}
MARQUE_DEBUT = "fcntl(0, F_GETFD)"  # premier appel de main, après le chargeur

resultats = {"passes": 0, "echecs": 0, "sautes": 0}
compte = {"fautes": 0, "perdus": 0}


def ok(nom):
    print(f"ok     {nom}")
    resultats["passes"] += 1


def ko(nom, fautes):
    print(f"ÉCHEC  {nom}")
    for f in fautes[:12]:
        print(f"       {f}")
    if len(fautes) > 12:
        print(f"       ... et {len(fautes) - 12} autres")
    resultats["echecs"] += 1


def saute(nom, raison):
    if EN_CI and "namespace" not in raison and "sanitizer" not in raison:
        ko(nom, [f"outil absent en CI : {raison}"])
    else:
        print(f"sauté  {nom} : {raison}")
        resultats["sautes"] += 1


def bilan(nom, fautes):
    if fautes:
        ko(nom, fautes)
    else:
        ok(nom)


def lis(p):
    with open(p, "rb") as f:
        return f.read()


def ecris(p, contenu):
    with open(p, "wb") as f:
        f.write(contenu)


class Banc:
    def __init__(self, brolix):
        self.base = tempfile.mkdtemp(prefix="brolix-pannes-copie.")
        os.chmod(self.base, 0o755)
        self.root = os.geteuid() == 0
        self.brolix = brolix
        self.sans_droits = []
        self.nobody = None
        if self.root:
            try:
                import pwd
                pw = pwd.getpwnam("nobody")
                self.nobody = (pw.pw_uid, pw.pw_gid)
            except KeyError:
                pass
            if self.nobody and shutil.which("setpriv"):
                # Une copie que nobody peut lire et lancer.
                os.makedirs(os.path.join(self.base, "bin"))
                self.brolix = os.path.join(self.base, "bin", "Brolix")
                shutil.copy(brolix, self.brolix)
                os.chmod(os.path.dirname(self.brolix), 0o755)
                os.chmod(self.brolix, 0o755)
                self.sans_droits = ["setpriv", f"--reuid={self.nobody[0]}",
                                    f"--regid={self.nobody[1]}", "--clear-groups", "--"]
        self.strace = shutil.which("strace") is not None and subprocess.run(
            ["strace", "-qq", "-o", "/dev/null", "true"], capture_output=True).returncode == 0
        self.espaces = subprocess.run(["unshare", "-m", "true"],
                                      capture_output=True).returncode == 0
        # Un sanitizer lit ses options et son nom dans /proc : sans /proc, le
        # programme ne finit pas proprement.
        self.sans_proc = self.espaces and subprocess.run(
            ["unshare", "-m", "sh", "-c", 'mount -t tmpfs none /proc && exec "$0" -V', brolix],
            capture_output=True).stderr == b""
        self.compteur = 0
        self.refs = {}
        for nom, definition in (("modele", MODELE), ("autre", AUTRE)):
            d = self.repertoire("ref")
            ecris(os.path.join(d, "arbre.l"), definition)
            subprocess.run([brolix], cwd=d, capture_output=True, check=True)
            self.refs[nom] = lis(os.path.join(d, "arbre.inc"))

    def fin(self):
        subprocess.run(["chmod", "-R", "u+rwX", self.base])
        shutil.rmtree(self.base, ignore_errors=True)

    def repertoire(self, nom):
        self.compteur += 1
        d = os.path.join(self.base, f"{nom}-{self.compteur}")
        os.makedirs(d)
        os.chmod(d, 0o755)
        return d

    def recopie_possible(self):
        return not self.root or self.sans_droits

    def prepare(self, mode, ancien, definition=MODELE, autres=()):
        """Répertoire de la course, avec sa définition (et d'autres fichiers
        [(nom, contenu)]), l'ancien fichier et un TMPDIR à elle."""
        d = self.repertoire(mode)
        t = self.repertoire("tmp")
        ecris(os.path.join(d, "arbre.l"), definition)
        for nom, contenu in autres:
            ecris(os.path.join(d, nom), contenu)
        cible = os.path.join(d, "arbre.inc")
        ecris(cible, ancien)
        os.chmod(cible, 0o640)
        if self.root and self.nobody:
            os.chown(cible, *self.nobody)
            os.chown(t, *self.nobody)
        if mode == "recopie" and not self.root:
            os.chmod(d, 0o555)
        return d, t

    def commande(self, mode, strace_args):
        cmd = []
        if mode == "recopie":
            cmd += self.sans_droits
        if strace_args is not None:
            cmd += ["strace", "-f", "-qq", "-o", "/dev/null"] + strace_args
        cmd += [self.brolix]
        if mode == "sans-proc":
            # Sans /proc, le fichier anonyme ne peut recevoir de nom : la
            # course passe par un temporaire nommé.
            cmd = ["unshare", "-m", "sh", "-c",
                   'mount -t tmpfs none /proc && exec "$@"', "sh"] + cmd
        return cmd

    def course(self, mode, d, t, strace_args=None, args=()):
        env = dict(os.environ, TMPDIR=t)
        r = subprocess.run(self.commande(mode, strace_args) + list(args), cwd=d, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=120)
        return r.returncode, r.stderr.decode("latin-1")


def appels(banc, mode, appel, definition=MODELE, args=(), ancien=ANCIENS["petit"], fichier=None):
    """Rangs des appels `appel` faits par Brolix lui-même (ni le chargeur ni
    la fin du processus) dans une course sans panne : ceux à essayer.
    fichier : seulement ceux sur un descripteur ouvert sur ce nom (les
    autres lectures, de /proc par exemple, se passent de lui)."""
    d, t = banc.prepare(mode, ancien, definition)
    journal = os.path.join(t, "journal")  # t : inscriptible par la course
    trace = ["-o", journal, "-e", f"trace={appel},fcntl,writev,openat"]
    cmd = banc.commande(mode, None)
    i = cmd.index(banc.brolix)
    cmd[i:i] = ["strace", "-f", "-qq"] + trace
    subprocess.run(cmd + list(args), cwd=d, env=dict(os.environ, TMPDIR=t),
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    lignes = open(journal).read().splitlines()
    dedans, rangs, n, dernier, fds = False, [], 0, 0, set()
    for ligne in lignes:
        corps = re.sub(r"^\d+\s+", "", ligne)  # pid en tête, de largeur variable
        if fichier and corps.startswith("openat(") and \
                re.search(r'"(?:[^"]*/)?' + re.escape(fichier) + '"', corps):
            m = re.search(r"= (\d+)$", corps)
            if m:
                fds.add(int(m.group(1)))
        if corps.startswith(f"{appel}("):
            n += 1
            fd = re.match(rf"{appel}\((\d+),", corps)
            if dedans and (not fichier or (fd and int(fd.group(1)) in fds)):
                rangs.append(n)
        if corps.startswith(MARQUE_DEBUT):
            dedans = True
        if corps.startswith("writev(1,"):
            dernier = n  # l'écho final : après lui, plus que la sortie
    return [r for r in rangs if r <= dernier] if dernier else rangs


def verifie(banc, d, t, ancien, st, err, signal_envoye, proprietaire=True):
    """Les fautes constatées après une course ; proprietaire : le
    propriétaire a pu être gardé."""
    fautes = []
    cible = os.path.join(d, "arbre.inc")
    contenu = lis(cible) if os.path.exists(cible) else None
    neuf = contenu == banc.refs["modele"]
    intact = contenu == ancien
    if any(m in err for m in RAPPORT):
        fautes.append(f"rapport de plantage : {err[:200]!r}")
    en_place = "deja en place" in err
    if st == 0:
        if signal_envoye:
            fautes.append("statut 0 malgré le signal")
        if not neuf:
            fautes.append("statut 0 sans le nouveau modèle")
    elif st == 1:
        if en_place and not neuf:
            fautes.append("« deja en place » mais pas le nouveau modèle")
        if not en_place and not intact:
            fautes.append(f"statut 1 et ancien fichier perdu : {err[:200]!r}")
        if signal_envoye and "Course interrompue" not in err:
            fautes.append(f"signal sans message d'interruption : {err[:200]!r}")
    elif signal_envoye and -st == signal_envoye:
        # Tuée avant que la scène ne soit ouverte (rien n'est touché), ou
        # après sa mise en place : l'action par défaut du signal est rendue.
        if not (intact or neuf):
            fautes.append("tuée par le signal, ancien fichier perdu")
    else:
        fautes.append(f"statut {st} : {err[:200]!r}")
    if not (neuf or intact):
        compte["perdus"] += 1
    restes = sorted(set(os.listdir(d)) - {"arbre.l", "arbre.inc"}) + os.listdir(t)
    if restes:
        fautes.append(f"temporaires laissés : {restes}")
    if st == 0:
        # Droits de l'ancien fichier (0640), et sous root son propriétaire.
        s = os.stat(cible)
        perdus = stat.S_IMODE(s.st_mode) != 0o640
        if banc.root and banc.nobody:
            perdus = perdus or s.st_gid != banc.nobody[1] or (
                proprietaire and s.st_uid != banc.nobody[0])
        if perdus:
            fautes.append(f"droits perdus : {oct(stat.S_IMODE(s.st_mode))} {s.st_uid}:{s.st_gid}")
    return fautes


def balaye(banc, mode, pannes, signaux=()):
    """pannes : [(appel, [errno...])] ; signaux : [(appel, [SIG...])]."""
    travaux = []
    vus = set()
    for nom_ancien, ancien in ANCIENS.items():
        for appel, erreurs in pannes:
            for rang in appels(banc, mode, appel, ancien=ancien):
                vus.add(appel)
                for e in erreurs:
                    travaux.append((nom_ancien, appel, f"error={e}", rang, None))
        for appel, sigs in signaux:
            for rang in appels(banc, mode, appel, ancien=ancien):
                vus.add(appel)
                for s in sigs:
                    travaux.append((nom_ancien, appel, f"signal={s}", rang,
                                    getattr(signal, "SIG" + s)))
    # Un appel jamais vu : le banc ne voit plus la course, il ne doit pas
    # passer pour autant.
    manquants = [f"aucun appel {a} observé dans la course sans panne"
                 for a in dict.fromkeys(a for a, _ in list(pannes) + list(signaux)) if a not in vus]

    def un(travail):
        nom_ancien, appel, quoi, rang, sig = travail
        ancien = ANCIENS[nom_ancien]
        d, t = banc.prepare(mode, ancien)
        st, err = banc.course(mode, d, t, ["-e", f"trace={appel}",
                                           "-e", f"inject={appel}:{quoi}:when={rang}"])
        return [f"{appel} {quoi} au rang {rang} (ancien {nom_ancien}) : {f}"
                for f in verifie(banc, d, t, ancien, st, err, sig,
                                 quoi != "error=EPERM" or appel != "fchown")]

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        fautes = [f for r in pool.map(un, travaux) for f in r]
    compte["fautes"] += len(travaux)
    return len(travaux), manquants + fautes


def main():
    brolix = os.path.abspath(sys.argv[1])
    banc = Banc(brolix)
    try:
        essais(banc)
    finally:
        banc.fin()
    print(f"pannes_copie: {compte['fautes']} pannes injectées, {compte['perdus']} fichiers perdus")
    print(f"pannes_copie: {resultats['passes']} passed, {resultats['echecs']} failed, "
          f"{resultats['sautes']} skipped")
    return 1 if resultats["echecs"] else 0


COPIE = [("writev", ["EIO", "ENOSPC"]), ("read", ["EIO"]), ("pread64", ["EIO"]),
         ("pwritev", ["EIO", "ENOSPC"]), ("lseek", ["EIO"]), ("close", ["EIO"]),
         ("fallocate", ["ENOSPC", "EIO", "EOPNOTSUPP"]), ("ftruncate", ["EIO"]),
         ("fsync", ["EIO"]), ("flock", ["ENOLCK"]), ("openat", ["EACCES", "ENOSPC"]),
         ("newfstatat", ["EIO"])]
SIGNAUX_COPIE = [(a, ["TERM", "INT", "HUP"]) for a in
                 ("writev", "pread64", "pwritev", "flock", "fallocate", "ftruncate", "fsync")]
RENOMMAGE = [("writev", ["EIO", "ENOSPC"]), ("close", ["EIO"]), ("openat", ["EACCES"]),
             ("linkat", ["EIO", "ENAMETOOLONG"]), ("rename", ["EIO", "EBUSY"]),
             ("fchmod", ["EIO"]), ("fchown", ["EIO", "EPERM"]), ("newfstatat", ["EIO"])]
SIGNAUX_RENOMMAGE = [(a, ["TERM", "INT", "HUP"]) for a in ("writev", "linkat", "rename", "close")]


def essais(banc):
    if not banc.strace:
        saute("pannes injectées par strace", "strace absent ou sans droit de tracer")
        return
    if banc.recopie_possible():
        n, f = balaye(banc, "recopie", COPIE)
        bilan(f"recopie (répertoire fermé) : {n} pannes, chaque appel à son tour", f)
        n, f = balaye(banc, "recopie", [], SIGNAUX_COPIE)
        bilan(f"recopie : {n} signaux pendant la course et la recopie", f)
    else:
        saute("recopie", "root sans setpriv ni utilisateur nobody")
    n, f = balaye(banc, "renommage", RENOMMAGE, SIGNAUX_RENOMMAGE)
    bilan(f"renommage : {n} pannes et signaux", f)
    if not banc.espaces:
        saute("sans /proc", "unshare -m refusé (pas de namespace de montage ici)")
    elif not banc.sans_proc:
        saute("sans /proc", "le programme ne tourne pas proprement sans /proc (sanitizer)")
    else:
        n, f = balaye(banc, "sans-proc", [("writev", ["EIO"]), ("rename", ["EIO"])],
                      [("writev", ["TERM", "INT", "HUP"])])
        bilan(f"sans /proc (temporaire nommé) : {n} pannes et signaux", f)
    if banc.recopie_possible():
        irreparables(banc)
    lecture(banc)
    entree_sortie(banc)
    simultanees(banc)


def lecture(banc):
    """Une lecture de la définition qui échoue (à chaque appel) n'est jamais
    prise pour la fin du fichier."""
    definition = b"axiome F\nniveau 2\n" + b"".join(
        b"# commentaire de remplissage numero %05d\n" % i for i in range(400)) + b"f f[+f]f\n"
    fautes, n = [], 0
    for e, message in (("EIO", "Erreur de lecture pendant le chargement!\n"),
                       ("ENOMEM", "defaut d'allocation de memoire - arret\n")):
        for rang in appels(banc, "renommage", "read", definition, fichier="arbre.l"):
            n += 1
            d, t = banc.prepare("lecture", ANCIENS["petit"], definition)
            st, err = banc.course("renommage", d, t, ["-e", "trace=read", "-e",
                                                      f"inject=read:error={e}:when={rang}"])
            if st != 1 or err != message:
                fautes.append(f"read {e} au rang {rang} : statut {st}, {err[:120]!r}")
            if lis(os.path.join(d, "arbre.inc")) != ANCIENS["petit"]:
                fautes.append(f"read {e} au rang {rang} : ancien fichier perdu")
                compte["perdus"] += 1
    if n == 0:
        fautes.append("aucune lecture observée dans la course sans panne")
    compte["fautes"] += n
    bilan(f"lecture de la définition : {n} lectures qui échouent", fautes)


def entree_sortie(banc):
    """Sortie = entrée (même nom, lien dur, lien symbolique) : un stat qui
    échoue n'ouvre jamais la porte à l'écrasement."""
    fautes, n = [], 0
    for sortie in ("arbre.l", "dur.l", "lien.l"):
        for rang in appels(banc, "renommage", "newfstatat", args=[f"-O:{sortie}"]):
            for e in ("EIO", "ENOMEM", "EOVERFLOW", "ENOENT"):
                n += 1
                d, t = banc.prepare("entree", ANCIENS["petit"])
                os.link(os.path.join(d, "arbre.l"), os.path.join(d, "dur.l"))
                os.symlink("arbre.l", os.path.join(d, "lien.l"))
                st, err = banc.course("renommage", d, t,
                                      ["-e", "trace=newfstatat", "-e",
                                       f"inject=newfstatat:error={e}:when={rang}"],
                                      [f"-O:{sortie}"])
                if st != 1:
                    fautes.append(f"-O:{sortie}, stat {e} au rang {rang} : statut {st}")
                if lis(os.path.join(d, "arbre.l")) != MODELE:
                    fautes.append(f"-O:{sortie}, stat {e} au rang {rang} : entrée écrasée")
                    compte["perdus"] += 1
    if n == 0:
        fautes.append("aucun stat observé dans la course sans panne")
    compte["fautes"] += n
    bilan(f"sortie = entrée : {n} stat qui échouent", fautes)

    # L'entrée mise à la place de la cible pendant la course (strace retient
    # la mise en place 2 s) : le dernier regard avant rename la voit.
    fautes = []
    d, t = banc.prepare("entree-deplacee", ANCIENS["petit"])
    p = subprocess.Popen(banc.commande("renommage", ["-e", "trace=linkat", "-e",
                                                     "inject=linkat:delay_enter=2000000"]),
                         cwd=d, env=dict(os.environ, TMPDIR=t), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    time.sleep(0.5)
    os.rename(os.path.join(d, "arbre.l"), os.path.join(d, "arbre.inc"))
    err = p.communicate(timeout=60)[1].decode("latin-1")
    if p.returncode != 1:
        fautes.append(f"statut {p.returncode} : {err[:200]!r}")
    if lis(os.path.join(d, "arbre.inc")) != MODELE:
        fautes.append("la définition, mise à la place de la cible, est écrasée")
    compte["fautes"] += 1
    bilan("entrée mise à la place de la cible pendant la course : pas écrasée", fautes)


def irreparables(banc):
    """Les deux pannes que la recopie ne survit pas : SIGKILL en pleine
    recopie, et une erreur d'écriture qui dure (la remise échoue aussi).
    L'ancien contenu reste alors entier dans TMPDIR/brolix-ancien.*, et
    pour l'erreur le message le nomme."""
    fautes = []
    for quoi, nom in (("signal=KILL", "SIGKILL"), ("error=EIO", "erreur qui dure")):
        ancien = ANCIENS["petit"]
        # Rangs de pwritev : la sauvegarde d'abord, puis le modèle ; la
        # panne vient après le premier bloc du modèle.
        rang = len(appels(banc, "recopie", "pwritev")) - 2
        d, t = banc.prepare("irreparable", ancien)
        suite = "+" if quoi.startswith("error") else ""
        st, err = banc.course("recopie", d, t, ["-e", "trace=pwritev", "-e",
                                                f"inject=pwritev:{quoi}:when={rang}{suite}"])
        gardes = [f for f in os.listdir(t) if f.startswith("brolix-ancien.")]
        if len(gardes) != 1 or lis(os.path.join(t, gardes[0])) != ancien:
            fautes.append(f"{nom} : ancien contenu non gardé dans TMPDIR ({os.listdir(t)})")
        elif quoi.startswith("error") and (st != 1 or os.path.join(t, gardes[0]) not in err):
            fautes.append(f"{nom} : statut {st}, message sans le nom de la sauvegarde : {err!r}")
    bilan("recopie irréparable (SIGKILL, erreur qui dure) : l'ancien contenu reste dans TMPDIR",
          fautes)


def simultanees(banc):
    """Six courses en recopie vers le même fichier : verrou exclusif, la
    dernière l'emporte entière. strace retarde chaque écriture dans la cible
    (30 ms) pour que les recopies se chevauchent."""
    if not banc.recopie_possible():
        saute("courses simultanées en recopie", "root sans setpriv ni utilisateur nobody")
        return
    d, t = banc.prepare("simultanees", ANCIENS["gros"], autres=[("autre.l", AUTRE)])
    retard = ["-P", os.path.join(d, "arbre.inc"), "-e", "trace=writev,pwritev",
              "-e", "inject=writev,pwritev:delay_enter=30000"]
    env = dict(os.environ, TMPDIR=t)
    courses = []
    for i in range(6):
        cmd = banc.commande("recopie", retard) + ([] if i % 2 else ["-I:autre.l"])
        courses.append(subprocess.Popen(cmd, cwd=d, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
    fautes = []
    for p in courses:
        err = p.communicate(timeout=120)[1].decode("latin-1")
        if p.returncode != 0:
            fautes.append(f"statut {p.returncode} : {err[:200]!r}")
    fin = lis(os.path.join(d, "arbre.inc"))
    if fin not in (banc.refs["modele"], banc.refs["autre"]):
        fautes.append(f"scène finale de {len(fin)} octets, celle d'aucune course")
    restes = sorted(set(os.listdir(d)) - {"arbre.l", "autre.l", "arbre.inc"}) + os.listdir(t)
    if restes:
        fautes.append(f"temporaires laissés : {restes}")
    bilan("six courses simultanées en recopie : la scène finale est celle de l'une", fautes)


if __name__ == "__main__":
    sys.exit(main())
