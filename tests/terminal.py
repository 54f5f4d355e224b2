#!/usr/bin/env python3
"""Brolix au terminal, sous un pseudo-terminal (module pty) :
  - sur un terminal UTF-8, les accents arrivent en UTF-8 ; en Latin-1 ailleurs
    (terminal d'une autre langue, fichier, tube) ;
  - sortie d'erreur au terminal et écho dans un fichier : la taille du modèle,
    puis l'avancement, effacé à la fin ; l'écho est celui d'une course sans
    terminal, octet pour octet ;
  - l'avertissement d'une constante redéfinie (notation des livres),
  - les mots-clés proches d'un mot-clé inconnu (notation d'aujourd'hui),
    converti comme le reste ;
  - sortie d'erreur au terminal : une valeur lue en partie (« 0,04 » lu 0)
    est dite juste après l'écho de sa ligne, convertie aussi ; l'écho dans un
    fichier ne change pas ;
  - ce que l'utilisateur a écrit (une ligne de son fichier citée, un mot,
    l'écho de l'axiome, l'étiquette, un nom de fichier) passe tel quel sur
    un terminal UTF-8 s'il est en UTF-8, converti s'il est en Latin-1 ; le
    repère ^ d'une faute tombe sous son caractère ; en C, les octets tels
    quels ; les symboles dérivés restent un caractère Latin-1 par octet ;
  - au terminal, la ligne de l'écho d'une règle (sans fin de ligne) est
    finie avant l'écho d'une directive ou un message ; dans un fichier, les
    octets de toujours.

Usage : terminal.py BROLIX
"""
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile

ICI = os.path.dirname(os.path.abspath(__file__))
BANC = os.path.join(ICI, "..", "bench")


def sous_terminal(commande, cwd, env, stdout_fichier=None, pendant=None):
    """Lance la commande, sortie d'erreur (et sortie standard, sauf fichier
    donné) sur un pseudo-terminal ; pendant (processus, octets reçus), si
    donné, est appelé après chaque lecture ; rend (statut, octets du
    terminal)."""
    maitre, esclave = pty.openpty()
    sortie = open(stdout_fichier, "wb") if stdout_fichier else esclave
    p = subprocess.Popen(commande, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                         stdout=sortie, stderr=esclave)
    os.close(esclave)
    if stdout_fichier:
        sortie.close()
    recu = b""
    while True:
        r, _, _ = select.select([maitre], [], [], 60)
        if not r:
            break
        try:
            bloc = os.read(maitre, 65536)
        except OSError:
            break
        if not bloc:
            break
        recu += bloc
        if pendant:
            pendant(p, recu)
    os.close(maitre)
    return p.wait(), recu


def interrompu(commande, cwd, env, stdout_fichier):
    """La même course, qui reçoit SIGINT dès que la ligne d'avancement
    paraît."""
    envoye = []

    def pendant(p, recu):
        if not envoye and "Mo écrits".encode() in recu:
            p.send_signal(signal.SIGINT)
            envoye.append(True)

    return sous_terminal(commande, cwd, env, stdout_fichier, pendant)


# Ce que l'utilisateur a écrit, au terminal : (nom, fichier arbre.l en
# octets, arguments, langue, statut, octets attendus au terminal, octets
# qui ne doivent pas y être). La langue : "utf8" ou "c".
U = "utf-8"
L = "latin-1"
SAISIES = (
    # Une directive écrite avec son accent : la ligne citée, le mot.
    ("directive accentuée, UTF-8", "axiome F\ndiamètre 0.1\nF F\n".encode(U), [], "utf8", 1,
     ["Ligne : diamètre 0.1\r\nMotif DIAMèTRE non reconnu\r\n".encode(U)], [b"\xc3\x83"]),
    ("directive accentuée, Latin-1", "axiome F\ndiamètre 0.1\nF F\n".encode(L), [], "utf8", 1,
     ["Ligne : diamètre 0.1\r\nMotif DIAMèTRE non reconnu\r\n".encode(U)], [b"\xe8"]),
    ("directive accentuée, UTF-8 en C", "axiome F\ndiamètre 0.1\nF F\n".encode(U), [], "c", 1,
     [b"Ligne : diam\xc3\xa8tre 0.1\r\nMotif DIAM\xc3\xa8TRE non reconnu\r\n"], []),
    ("directive accentuée, Latin-1 en C", "axiome F\ndiamètre 0.1\nF F\n".encode(L), [], "c", 1,
     [b"Ligne : diam\xe8tre 0.1\r\nMotif DIAM\xe8TRE non reconnu\r\n"], [b"\xc3"]),
    # La valeur citée par l'avertissement d'une lecture coupée.
    ("valeur en degrés, UTF-8", "axiome F\nangle1 30°\nF F\n".encode(U), [], "utf8", 0,
     ["Angle de rotation défini à 30.000000\r\nligne 2 : « 30° » lu comme 30\r\n".encode(U)],
     [b"\xc3\x82"]),
    ("valeur en degrés, Latin-1", "axiome F\nangle1 30°\nF F\n".encode(L), [], "utf8", 0,
     ["ligne 2 : « 30° » lu comme 30\r\n".encode(U)], []),
    # L'écho et le résumé de l'axiome ; un symbole dérivé est un octet,
    # montré en Latin-1 (ici le premier de é, sans règle : la faute, sur sa
    # ligne).
    ("axiome, UTF-8", "axiome Fé\nF F\n".encode(U), [], "utf8", 1,
     ["inscription de l'axiome Fé\r\n".encode(U), "Axiome de depart : Fé\r\n".encode(U),
      "on lance la moulinette\r\nF \r\nLa regle pour Ã n'existe pas\r\n".encode(U)], []),
    # La notation des livres : l'étiquette, une production, une faute dont
    # le repère tombe sous le ( après un commentaire accentué.
    ("étiquette, UTF-8", "lsystem: Arbre déjà vu\naxiom: F(1)\nF(x) --> F(x) é\nendlsystem\n"
     .encode(U), [], "utf8", 0,
     ["L-système Arbre déjà vu\r\n".encode(U), "Production F(x) --> F(x) é\r\n".encode(U),
      "L-systeme : Arbre déjà vu\r\n".encode(U)], []),
    ("repère sous un accent, UTF-8", "lsystem: 1\naxiom: /* départ */ F(1\nendlsystem\n".encode(U),
     [], "utf8", 1,
     ["colonne 23 : parenthèse jamais fermée\r\naxiom: /* départ */ F(1\r\n".encode(U)
      + b" " * 21 + b"^\r\n"], []),
    ("repère sous un accent, Latin-1", "lsystem: 1\naxiom: /* départ */ F(1\nendlsystem\n"
     .encode(L), [], "utf8", 1,
     ["colonne 22 : parenthèse jamais fermée\r\naxiom: /* départ */ F(1\r\n".encode(U)
      + b" " * 21 + b"^\r\n"], []),
    ("repère sous un accent, UTF-8 en C", "lsystem: 1\naxiom: /* départ */ F(1\nendlsystem\n"
     .encode(U), [], "c", 1,
     [b"axiom: /* d\xc3\xa9part */ F(1\r\n" + b" " * 22 + b"^\r\n"], []),
    # Les valeurs de la vue refusées : la ligne, son repère, la zone fautive
    # (du lecteur de la vue, puis de celui de la directive).
    ("vue refusée, UTF-8", "lsystem: 1\naxiom: F\nendlsystem\nangle1 /* degrés */ 30°\n"
     .encode(U), [], "utf8", 1,
     ["angle1 /* degrés */ 30°\r\n".encode(U) + b" " * 20 + b"^\r\n",
      "zone fautive : ANGLE1 30°\r\n".encode(U)], []),
    ("graine de la vue refusée, UTF-8", "lsystem: 1\naxiom: F\nendlsystem\ngraine 1é\n".encode(U),
     [], "utf8", 1, ["zone fautive : GRAINE 1é\r\n".encode(U)], [b"\xc3\x83"]),
    # Un nom de fichier de la ligne de commande.
    ("nom de fichier, UTF-8", b"axiome F\nF F\n", ["-I:forêt.l".encode(U)], "utf8", 1,
     ["Fichier d'entrée : 'forêt.l'\r\n".encode(U)], [b"\xc3\x83"]),
    # La ligne de l'écho d'une règle, finie au terminal avant ce qui suit.
    ("directive après la dernière règle", b"axiome F\nF F\nmaillage 6\n", [], "utf8", 0,
     ["Motif F => F\r\nMaillage défini à 6\r\n".encode(U)], []),
    ("directive après la dernière règle, en C", b"axiome F\nF F\nmaillage 6\n", [], "c", 0,
     [b"Motif F => F\r\nMaillage d\xe9fini \xe0 6\r\n"], []),
    ("faute après une règle", "axiome F\nF F\nanglé 3\n".encode(U), [], "utf8", 1,
     ["Motif F => F\r\nLigne : anglé 3\r\nMotif ANGLé non reconnu\r\n".encode(U)], []),
    ("faute après les modules dérivés", b"lsystem: 1\nderivation length: 3\naxiom: F(1e300)\n"
     b"F(l) --> F(l*1e10)\nendlsystem\n", [], "utf8", 1,
     [b"F(inf) \r\nValeur non finie dans la scene"], []),
)


def main():
    brolix = os.path.abspath(sys.argv[1])
    travail = tempfile.mkdtemp(prefix="brolix-terminal-")
    fautes = []
    ok = 0

    def verifie(nom, condition, detail=""):
        nonlocal ok
        if condition:
            ok += 1
        else:
            fautes.append(f"{nom} {detail}")

    try:
        utf8 = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        latin = dict(os.environ, LANG="C", LC_ALL="C")
        # L'aide a des accents : « entrée ».
        _, t = sous_terminal([brolix, "-H"], travail, utf8)
        verifie("aide UTF-8", b"entr\xc3\xa9e" in t and b"\xe9" not in t.replace(b"\xc3\xa9", b""),
                repr(t[:200]))
        _, t = sous_terminal([brolix, "-H"], travail, latin)
        verifie("aide en C", b"entr\xe9e" in t and b"\xc3" not in t, repr(t[:200]))
        fichier = os.path.join(travail, "aide.txt")
        sous_terminal([brolix, "-H"], travail, utf8, fichier)
        with open(fichier, "rb") as f:
            verifie("aide dans un fichier", b"entr\xe9e" in f.read())
        # Une erreur, sur la sortie d'erreur au terminal : UTF-8 aussi.
        st, t = sous_terminal([brolix, "-I"], travail, utf8)
        verifie("erreur UTF-8", st == 1 and "définir".encode() in t, repr(t))

        # Une valeur lue en partie : l'avertissement suit l'écho de sa ligne
        # (la console vidée d'abord) ; un nombre écrit en entier ne dit rien.
        valeurs = (
            ("diametre 0,04", "diametre défini 0.000000",
             "« 0,04 » lu comme 0 (virgule décimale ? écrire 0.04)"),
            ("angle1 2O", "Angle de rotation défini à 2.000000",
             "« 2O » lu comme 2 (lettre O ? écrire 20)"),
            ("facteur_allongement 1.5.2", "Facteur d'allongement défini à 1.500000",
             "« 1.5.2 » lu comme 1.5 (un seul point décimal)"),
            ("angle1 abc", "Angle de rotation défini à 0.000000",
             "« abc » lu comme 0 (pas un nombre)"),
            ("niveau 2.5", "Niveau de recurrence defini à 2",
             "« 2.5 » lu comme 2 (un entier est attendu)"),
            ("direction <0,1,0>x", "Nouvelle direction : <0.000000,1.000000,0.000000>",
             "« <0,1,0>x » lu comme <0,1,0> (rien après >)"),
            ("angle1 .5e1", "Angle de rotation défini à 5.000000", None),
        )
        for ligne, echo, dit in valeurs:
            with open(os.path.join(travail, "valeur.l"), "w") as f:
                f.write(f"% une valeur\naxiome F\n{ligne}\nF F\n")
            st, t = sous_terminal([brolix, "-I:valeur.l", "-O:s.inc"], travail, utf8)
            attendu = f"{echo}\r\n" + (f"ligne 3 : {dit}\r\n" if dit else "") + "\r\nMotif F => F"
            verifie(f"valeur « {ligne} »", st == 0 and attendu.encode() in t
                    and (dit or b"lu comme" not in t), repr(t[:400]))
        # L'écho dans un fichier : les octets d'une course par un tube (le cas
        # de bout en bout lecture-partielle-tube) ; les avertissements au
        # terminal seulement, avant la taille du modèle.
        cas = os.path.join(ICI, "cas", "lecture-partielle-tube")
        shutil.copy(os.path.join(cas, "entree", "arbre.l"), travail)
        echo = os.path.join(travail, "echo-valeurs.txt")
        st, t = sous_terminal([brolix], travail, utf8, echo)
        with open(echo, "rb") as f, open(os.path.join(cas, "attendu", "stdout"), "rb") as g:
            verifie("valeurs : écho inchangé", st == 0 and f.read() == g.read())
        verifie("valeurs : avertissements", t.startswith("ligne 5 : « 0,04 » lu comme 0 "
                "(virgule décimale ? écrire 0.04)\r\nligne 6 : « abc » lu comme 0".encode())
                and t.count(b"lu comme") == 6 and "Modèle : ".encode() in t, repr(t[:600]))
        # Hors d'un terminal UTF-8, les octets Latin-1.
        with open(os.path.join(travail, "valeur.l"), "w") as f:
            f.write("axiome F\ndiametre 0,04\nF F\n")
        st, t = sous_terminal([brolix, "-I:valeur.l", "-O:s.inc"], travail, latin)
        verifie("valeur en Latin-1", st == 0 and b"ligne 2 : \xab 0,04 \xbb lu comme 0 "
                b"(virgule d\xe9cimale ? \xe9crire 0.04)\r\n" in t, repr(t[:400]))
        # La constante redéfinie, au terminal UTF-8.
        with open(os.path.join(travail, "valeur.l"), "w") as f:
            f.write("lsystem: 1\n#define a 1\n#define a 2\naxiom: F(a)\nendlsystem\n")
        st, t = sous_terminal([brolix, "-I:valeur.l", "-O:s.inc"], travail, utf8)
        verifie("constante redéfinie", st == 0 and "Constante a = 2\r\nLigne 3, colonne 9 : "
                "constante a redéfinie, la dernière définition l'emporte\r\n#define a 2\r\n"
                "        ^\r\n".encode() in t, repr(t[:400]))
        # Un mot-clé inconnu : ses lignes de toujours, puis au terminal les
        # mots-clés proches ; rien de plus quand aucun n'est proche.
        for ligne, dit in (("  Angle 30", "voulez-vous dire angle1, angle2 ou angle3 ?"),
                           ("nivaeu 3", "voulez-vous dire niveau ?"), ("zzz 3", None)):
            with open(os.path.join(travail, "valeur.l"), "w") as f:
                f.write(f"axiome F\n{ligne}\nF F\n")
            st, t = sous_terminal([brolix, "-I:valeur.l", "-O:s.inc"], travail, utf8)
            mot = ligne.split()[0].upper()
            attendu = f"Ligne : {ligne}\r\nMotif {mot} non reconnu\r\n" + (f"{dit}\r\n" if dit else "")
            verifie(f"mot-clé inconnu « {ligne} »", st == 1 and t.endswith(attendu.encode()),
                    repr(t[-300:]))

        # Ce que l'utilisateur a écrit, au terminal ; les fichiers et les
        # tubes ont leurs cas de bout en bout (saisie-utf8-tube...).
        langues = {"utf8": utf8, "c": latin}
        for nom, contenu, args, langue, statut, attendus, absents in SAISIES:
            with open(os.path.join(travail, "arbre.l"), "wb") as f:
                f.write(contenu)
            st, t = sous_terminal([brolix.encode(), *args, b"-O:s.inc"], travail, langues[langue])
            verifie(nom, st == statut and all(a in t for a in attendus)
                    and not any(a in t for a in absents), f"statut {st} : {t[:600]!r}")
        # Dans un fichier, l'écho garde ses octets : la ligne de la règle
        # n'y finit pas.
        with open(os.path.join(travail, "arbre.l"), "wb") as f:
            f.write(b"axiome F\nF F\nmaillage 6\n")
        echo = os.path.join(travail, "echo-regle.txt")
        st, t = sous_terminal([brolix, "-O:s.inc"], travail, utf8, echo)
        with open(echo, "rb") as f:
            verifie("directive après la dernière règle, dans un fichier",
                    st == 0 and b"Motif F => FMaillage d\xe9fini \xe0 6\n" in f.read())
        os.remove(os.path.join(travail, "arbre.l"))

        # Taille et avancement : l'écho dans un fichier.
        for niveau, tiges in ((16, "976 561"), (18, "4 882 811")):
            defn = f"buisson-{niveau}-q0.l"
            shutil.copy(os.path.join(BANC, defn), travail)
            echo = os.path.join(travail, f"echo-{niveau}.txt")
            # Un seul fil : la course dure plus d'une demi-seconde au niveau 18.
            un_fil = dict(utf8, BROLIX_FILS="1")
            st, t = sous_terminal([brolix, "-I:" + defn, "-O:s.inc"], travail, un_fil, echo)
            verifie(f"niveau {niveau} : statut", st == 0, repr(t[-300:]))
            ligne = f"Modèle : {tiges} tiges (".encode()
            verifie(f"niveau {niveau} : taille", t.startswith(ligne), repr(t[:120]))
            if niveau == 18:
                verifie("avancement", f" / {tiges} tiges (".encode() in t
                        and "Mo écrits".encode() in t, repr(t[:400]))
                verifie("avancement effacé", t.endswith(b"\r\x1b[K"), repr(t[-80:]))
            with open(echo, "rb") as f:
                avec = f.read()
            with open(os.path.join(travail, "s.inc"), "rb") as f:
                scene = f.read()
            sans = subprocess.run([brolix, "-I:" + defn, "-O:s.inc"], cwd=travail,
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  env=dict(os.environ, BROLIX_FILS="4")).stdout
            verifie(f"niveau {niveau} : écho inchangé", avec == sans)
            with open(os.path.join(travail, "s.inc"), "rb") as f:
                verifie(f"niveau {niveau} : scène inchangée", f.read() == scene)
        # Interrompue pendant l'avancement : la ligne est effacée avant le
        # message, qui ne s'y colle pas.
        # (Qualité 3 et deux fils : la course dure assez pour montrer
        # l'avancement.)
        shutil.copy(os.path.join(BANC, "buisson-18-q3.l"), travail)
        for fils in ("1", "2"):
            st, t = interrompu([brolix, "-I:buisson-18-q3.l", "-O:s.inc"], travail,
                               dict(utf8, BROLIX_FILS=fils), os.path.join(travail, "echo.txt"))
            verifie(f"interrompue ({fils} fils)",
                    st == 1 and t.endswith(b"\r\x1b[KCourse interrompue : le fichier scene "
                                           b"precedent est conserve\r\n"), repr(t[-160:]))
        # Écho au terminal : ni taille ni avancement.
        st, t = sous_terminal([brolix, "-I:buisson-16-q0.l", "-O:s.inc"], travail, utf8)
        verifie("écho au terminal", st == 0 and "Modèle".encode() not in t)
    finally:
        shutil.rmtree(travail, ignore_errors=True)
    for f in fautes:
        print("ÉCHEC", f)
    print(f"terminal: {ok} passed, {len(fautes)} failed")
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main())
