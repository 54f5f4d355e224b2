# Écrit arbre.l, un L-système dont des expressions sont imbriquées très
# profond, pour les cas lsysteme-imbrication-* (le texte serait trop long à
# garder tel quel). Chaque argument est LIEU=GENRE:N, N niveaux de GENRE à
# ce LIEU ; un lieu sans argument garde une expression simple.
#   lieux : define (#define P), axiome (le paramètre de A), condition (de
#           la production de A), module (le paramètre de F qu'elle donne) ;
#   genres : parentheses, non (!), moins (- unaire), puissance (1^1^...),
#            ternaire (0?1:0?1:...), fonctions (fabs(fabs(...))).
import sys

GENRES = {
    "parentheses": lambda n, v: "(" * n + v + ")" * n,
    "non": lambda n, v: "!" * n + v,
    "moins": lambda n, v: "-" * n + v,
    "puissance": lambda n, v: "1^" * n + v,
    "ternaire": lambda n, v: "0?1:" * n + v,
    "fonctions": lambda n, v: "fabs(" * n + v + ")" * n,
}

texte = {"define": "1", "axiome": "1", "condition": "x>0", "module": "x"}
for arg in sys.argv[1:]:
    lieu, _, genre_n = arg.partition("=")
    genre, _, n = genre_n.partition(":")
    centre = "1" if lieu in ("define", "axiome") else "x"
    texte[lieu] = GENRES[genre](int(n), centre)

with open("arbre.l", "w") as f:
    f.write("lsystem: imbrication\n"
            f"#define P {texte['define']}\n"
            "derivation length: 1\n"
            f"axiom: A({texte['axiome']})\n"
            f"A(x) : {texte['condition']} --> F({texte['module']})\n"
            "endlsystem\n")
