#!/usr/bin/env python3
"""La course partagée face aux réglages qui la mettaient en défaut : jamais
plus de deux fois plus lente qu'un seul fil (temps rapportés à celui d'un
seul fil, dans la même série : la meilleure de trois courses de chaque côté),
jamais plus de 64 Mo de mémoire, les mêmes octets qu'un seul fil ; sous
ulimit -v avec beaucoup de fils, elle finit ; sur un disque plein, elle
s'arrête tout de suite.

Usage : fils_hostiles.py BROLIX
"""
import os
import hashlib
import shutil
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
BANC = os.path.join(ICI, "..", "bench")
MO = 1024  # ru_maxrss est en Ko

# Une pile de 4 060 crochets ouverts au-dessus d'un buisson à cinq branches.
PROFOND = """angle1 25
angle2 72
angle3 30
axiome A
niveau 58
A [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[AB
B F[(^C]*[(^C]*[(^C]*[(^C]*[(^C]
C F[(^D]*[(^D]*[(^D]*[(^D]*[(^D]
D F[(^E]*[(^E]*[(^E]*[(^E]*[(^E]
E F[(^H]*[(^H]*[(^H]*[(^H]*[(^H]
H F[(^I]*[(^I]*[(^I]*[(^I]*[(^I]
I F[(^K]*[(^K]*[(^K]*[(^K]*[(^K]
K FF
F F
"""


def buisson(travail, niveau):
    with open(os.path.join(BANC, "buisson-16-q0.l")) as f:
        texte = f.read().replace("niveau 16", f"niveau {niveau}")
    nom = f"buisson-{niveau}.l"
    with open(os.path.join(travail, nom), "w") as f:
        f.write(texte)
    return nom


def course(brolix, travail, defn, env, limite_ko=None, sortie="sortie.inc"):
    """Une course ; rend (statut, secondes, Mo de mémoire résidente au plus,
    sortie d'erreur). La mémoire est lue par /usr/bin/time : un enfant lancé
    depuis Python compterait aussi la mémoire de Python d'avant l'exec."""
    chemin = os.path.join(travail, sortie)
    if os.path.exists(chemin):
        os.unlink(chemin)
    rss = os.path.join(travail, "rss.txt")
    commande = ["/usr/bin/time", "-f", "%M", "-o", rss, brolix, "-I:" + defn, "-O:" + sortie]
    if limite_ko:
        commande = ["sh", "-c", f'ulimit -v {limite_ko} && exec "$@"', "sh"] + commande
    debut = time.perf_counter()
    p = subprocess.run(commande, cwd=travail, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       env=dict(os.environ, **env))
    duree = time.perf_counter() - debut
    with open(rss) as f:
        ko = int(f.read().split()[-1])
    return p.returncode, duree, ko / MO, p.stderr


def scene(travail, sortie="sortie.inc"):
    """L'empreinte du fichier scène."""
    h = hashlib.sha256()
    with open(os.path.join(travail, sortie), "rb") as f:
        for bloc in iter(lambda: f.read(1 << 20), b""):
            h.update(bloc)
    return h.hexdigest()


def main():
    brolix = os.path.abspath(sys.argv[1])
    travail = tempfile.mkdtemp(prefix="brolix-hostiles-")
    fautes, ok = [], 0

    def verifie(nom, condition, detail):
        nonlocal ok
        print(("OK    " if condition else "ÉCHEC ") + nom + " : " + detail)
        if condition:
            ok += 1
        else:
            fautes.append(nom)

    try:
        with open(os.path.join(travail, "profond.l"), "w") as f:
            f.write(PROFOND)
        cas = [
            (buisson(travail, 14), {"BROLIX_FILS": "64", "BROLIX_GRAIN": "1"}),
            (buisson(travail, 16), {"BROLIX_GRAIN": "1"}),
            (buisson(travail, 18), {"BROLIX_FILS": "1024"}),
            ("profond.l", {"BROLIX_FILS": "64", "BROLIX_GRAIN": "100"}),
        ]
        for defn, env in cas:
            nom = defn + " " + " ".join(f"{k}={v}" for k, v in env.items())
            seul, partage, rss = [], [], 0
            for _ in range(3):
                st1, t1, _, _ = course(brolix, travail, defn, {"BROLIX_FILS": "1"})
                un = scene(travail)
                st, t, r, err = course(brolix, travail, defn, env)
                seul.append(t1)
                partage.append(t)
                rss = max(rss, r)
            rapport = min(partage) / min(seul)
            verifie(nom, st1 == st == 0 and scene(travail) == un and rapport <= 2 and rss <= 64,
                    f"{rapport:.2f} × un fil ({min(partage):.3f} s contre {min(seul):.3f} s), "
                    f"{rss:.1f} Mo, statut {st} {err.decode('latin-1').strip()}")
        # Beaucoup de fils sous une limite de mémoire virtuelle : ils sont
        # moins nombreux, la course finit, les octets sont ceux d'un seul fil.
        b16 = buisson(travail, 16)
        course(brolix, travail, b16, {"BROLIX_FILS": "1"})
        un = scene(travail)
        st, _, _, err = course(brolix, travail, b16, {"BROLIX_FILS": "400"}, limite_ko=600000)
        verifie("ulimit -v 600000, BROLIX_FILS=400", st == 0 and scene(travail) == un,
                f"statut {st} {err.decode('latin-1').strip()}")
        # De même en maillage (le maillage et le texte sur d'autres fils).
        with open(os.path.join(travail, "maille-14.l"), "w") as f:
            with open(os.path.join(travail, buisson(travail, 14))) as g:
                f.write(g.read() + "maillage 6\n")
        course(brolix, travail, "maille-14.l", {"BROLIX_FILS": "1"})
        un = scene(travail)
        st, _, _, err = course(brolix, travail, "maille-14.l", {"BROLIX_FILS": "400"},
                               limite_ko=600000)
        verifie("ulimit -v 600000, BROLIX_FILS=400, en maillage", st == 0 and scene(travail) == un,
                f"statut {st} {err.decode('latin-1').strip()}")
        disque_plein(brolix, travail, verifie)
    finally:
        shutil.rmtree(travail, ignore_errors=True)
    print(f"fils_hostiles: {ok} passed, {len(fautes)} failed")
    return 1 if fautes else 0


def disque_plein(brolix, travail, verifie):
    """Le buisson 18 (420 Mo) vers un système de fichiers de 16 Mo : la course
    s'arrête à la première écriture refusée, en bien moins de temps qu'il
    n'en faut pour tout tracer."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("SAUTÉ disque plein (il faut être root et avoir unshare)")
        return
    defn = buisson(travail, 18)
    _, entier, _, _ = course(brolix, travail, defn, {"BROLIX_FILS": "1"})
    petit = os.path.join(travail, "petit")
    os.mkdir(petit)
    shutil.copy(os.path.join(travail, defn), petit)
    for fils in ("1", str(os.cpu_count() or 2)):
        script = (f"mount -t tmpfs -o size=16m tmpfs {petit} && cp {travail}/{defn} {petit}/ && "
                  f"cd {petit} && exec env BROLIX_FILS={fils} {brolix} -I:{defn} -O:s.inc")
        debut = time.perf_counter()
        p = subprocess.run(["unshare", "-m", "sh", "-c", script], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        duree = time.perf_counter() - debut
        err = p.stderr.decode("latin-1")
        verifie(f"disque plein, {fils} fil(s)",
                p.returncode == 1 and err == "BEEEP : ERREUR DE CLOTURE\n" and duree < entier / 4,
                f"statut {p.returncode}, {duree:.3f} s contre {entier:.3f} s pour tout tracer, "
                f"{err.strip()}")
    # Le maillage sur plusieurs fils, le glTF compact et le glTF : même arrêt,
    # rien de laissé dans le petit système.
    with open(os.path.join(travail, "maille.l"), "w") as f:
        with open(os.path.join(travail, defn)) as g:
            f.write(g.read().replace("niveau 18", "niveau 16") + "maillage 6\n")
    # La courbe de Koch d'un modèle cpfg : ses tronçons copiés par tous les fils.
    with open(os.path.join(travail, "koch.l"), "w") as f:
        f.write("Lsystem: 1\nderivation length: 7\nAxiom: -F\nF --> F+F-F-FF+F+F-F\nendlsystem\n")
    with open(os.path.join(travail, "koch.v"), "w") as f:
        f.write("angle increment: 90\ninitial line width: 1 pixels\n")
    for nom, args in (("maillage", "-I:maille.l -O:s.inc"), ("glTF compact", f"-C -I:{defn} -O:s.glb"),
                      ("chaîne cpfg", "koch.l koch.v"), ("glTF", "-I:maille.l -O:s.glb")):
        script = (f"mount -t tmpfs -o size=16m tmpfs {petit} && cp {travail}/{defn} "
                  f"{travail}/maille.l {travail}/koch.l {travail}/koch.v {petit}/ && cd {petit} && {brolix} {args} >/dev/null; "
                  f"s=$?; ls -A | grep -v '[.][lv]$'; exit $s")
        p = subprocess.run(["unshare", "-m", "sh", "-c", script], stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = p.stderr.decode("latin-1")
        laisses = p.stdout.decode("latin-1").split()
        verifie(f"disque plein, {nom}, tous les cœurs",
                p.returncode == 1 and err == "BEEEP : ERREUR DE CLOTURE\n" and not laisses,
                f"statut {p.returncode}, laissés {laisses}, {err.strip()[-200:]}")


if __name__ == "__main__":
    sys.exit(main())
