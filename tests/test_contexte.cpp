// Les contextes, ignore: et consider:, la coupe "%" : contre les exemples du
// livre et des chaînes dérivées à la main ; la dérivation niveau par niveau
// contre celle en profondeur, sur des L-systèmes sans contexte.
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "derivation/contexte.hpp"
#include "derivation/parametrique.hpp"
#include "modules_essai.hpp"

namespace {

LSysteme lis(const std::string& texte) {
  std::vector<std::string> lignes;
  std::size_t i = 0;
  for (std::size_t f; (f = texte.find('\n', i)) != std::string::npos; i = f + 1)
    lignes.push_back(texte.substr(i, f - i));
  LSysteme l;
  Flux echo;
  lis_lsysteme(lignes, l, echo);
  return l;
}

std::string par_niveaux(const std::string& texte) {
  const LSysteme l = lis(texte);
  const Niveau n = derive_niveaux(prepare_regles(l), 1, std::size_t{1} << 30);
  std::string s;
  for (std::size_t i = 0; i < n.taille(); ++i) ecris_module_essai(s, n.module(i));
  return s;
}

std::string en_profondeur(const std::string& texte) {
  const LSysteme l = lis(texte);
  std::string s;
  moulinette_parametrique(prepare_regles(l), 1,
                          [&](const ModuleLivre& m) { ecris_module_essai(s, m); });
  return s;
}

std::string systeme(const std::string& axiome, const std::string& productions, int longueur = 1) {
  return "lsystem: 1\nderivation length: " + std::to_string(longueur) + "\naxiom: " + axiome +
         "\n" + productions + "endlsystem\n";
}

// Une chaîne de modules sans paramètres telle que par_niveaux l'écrit.
std::string ecrit(const std::string& chaine) {
  std::string s;
  for (char c : chaine) s += std::string(1, c) + " ";
  return s;
}

// La recherche des voisins pas à pas, module après module, comme elle se
// faisait avant les sauts : l'étalon des sauts de Voisins.
bool compte_essai(const std::vector<bool>& compte, NomModule x) {
  return compte.empty() || compte[x];
}

bool gauche_pas_a_pas(const Niveau& n, const Tableau<std::uint32_t>& paires,
                      const std::vector<bool>& compte, std::size_t i,
                      const std::vector<ModuleMotif>& motif, double* parametres) {
  std::size_t fin = 0;
  for (const ModuleMotif& m : motif) fin += m.arite;
  std::size_t j = i;
  for (std::size_t k = motif.size(); k-- > 0;) {
    for (;;) {
      if (j == 0) return false;
      --j;
      const NomModule x = n.noms[j];
      if (x == ']') {
        if (paires[j] == SANS_PAIRE) return false;
        j = paires[j];
      } else if (x != '[' && compte_essai(compte, x)) {
        break;
      }
    }
    if (n.noms[j] != motif[k].nom || n.nombres[j] != motif[k].arite) return false;
    fin -= motif[k].arite;
    std::copy_n(n.valeurs.data() + n.places[j], motif[k].arite, parametres + fin);
  }
  return true;
}

bool droite_pas_a_pas(const Niveau& n, const Tableau<std::uint32_t>& paires,
                      const std::vector<bool>& compte, std::size_t i,
                      const std::vector<ModuleMotif>& motif, double* parametres) {
  const std::size_t taille = n.taille();
  std::size_t j = i + 1, place = 0;
  for (const ModuleMotif& m : motif) {
    if (m.nom == ']') {
      for (;;) {
        if (j >= taille) return false;
        const NomModule x = n.noms[j];
        if (x == ']') break;
        if (x == '[') {
          if (paires[j] == SANS_PAIRE) return false;
          j = paires[j];
        }
        ++j;
      }
      ++j;
      continue;
    }
    for (;;) {
      if (j >= taille) return false;
      const NomModule x = n.noms[j];
      if (x == ']') return false;
      if (x == '[') {
        if (m.nom == '[') break;
        if (paires[j] == SANS_PAIRE) return false;
        j = paires[j] + 1;
        continue;
      }
      if (compte_essai(compte, x)) break;
      ++j;
    }
    if (m.nom == '[') {
      ++j;
      continue;
    }
    if (n.noms[j] != m.nom || n.nombres[j] != m.arite) return false;
    std::copy_n(n.valeurs.data() + n.places[j], m.arite, parametres + place);
    place += m.arite;
    ++j;
  }
  return true;
}

}  // namespace

TEST(Contexte, CommeLeLivre) {
  struct Cas {
    std::string texte, attendu;
  };
  const Cas cas[] = {
      // ABOP p. 32 : la branche [DE] sautée à gauche, [HI[JK]L] à droite.
      {systeme("ABC[DE][SG[HI[JK]L]MNO]", "BC < S > G[H]M --> Z\n"),
       "A B C [ D E ] [ Z G [ H I [ J K ] L ] M N O ] "},
      // Le contexte droit I[K]L ne va pas dans I[JK]L ; I[J]L, si.
      {systeme("AI[JK]L", "A > I[K]L --> Z\n"), "A I [ J K ] L "},
      {systeme("AI[JK]L", "A > I[J]L --> Z\n"), "Z I [ J K ] L "},
      // ABOP p. 43.
      {systeme("A(4)B(5)C(6)", "A(x) < B(y) > C(z) : x+y+z>10 --> E((x+y)/2)F((y+z)/2)\n"),
       "A(4) E(4.5) F(5.5) C(6) "},
      {systeme("A(4)B(1)C(1)", "A(x) < B(y) > C(z) : x+y+z>10 --> E((x+y)/2)F((y+z)/2)\n"),
       "A(4) B(1) C(1) "},
      // Le nombre de paramètres compte.
      {systeme("A(1)B", "A < B --> X\n"), "A(1) B "},
      // Une branche voit le module qui la porte ; une branche d'avant est
      // sautée ; la fin de branche arrête le contexte droit.
      {systeme("A[B]", "A < B --> X\n"), "A [ X ] "},
      {systeme("A[C]B", "A < B --> X\n"), "A [ C ] X "},
      {systeme("B[D]C", "B > C --> X\n"), "X [ D ] C "},
      {systeme("[B]C", "B > C --> X\n"), "[ B ] C "},
      // "*" : pas de contexte ; la production sans contexte d'après sert
      // quand celle à contexte ne va pas.
      {systeme("ABAC", "* < B > C --> X\nA < C --> Y\nC --> Z\n"), "A B A Y "},
      {systeme("CBC", "A < C --> Y\nC --> Z\n"), "Z B Z "},
      // ignore: et consider:.
      {systeme("A+-B", "#ignore: +-\nA < B --> X\n"), "A + - X "},
      {systeme("A+-B", "A < B --> X\n"), "A + - B "},
      {systeme("ACB", "consider: AB\nA < B --> X\n"), "A C X "},
      // Un signal qui monte d'un module par pas (ABOP fig. 1.31 en petit).
      {systeme("b[a]aaa", "b < a --> b\n", 3), "b [ b ] b b b "},
  };
  for (const Cas& c : cas) EXPECT_EQ(par_niveaux(c.texte), c.attendu) << c.texte;
}

TEST(Contexte, CoupeParPourcent) {
  struct Cas {
    std::string texte, attendu;
  };
  const Cas cas[] = {
      // Dans l'axiome : jusqu'au "]" de sa branche, les branches coupées
      // entières, ou jusqu'à la fin.
      {systeme("F[A%B[C]D]E", "", 0), "F [ A ] E "},
      {systeme("F%[A]B", "", 0), "F "},
      // Apparu au niveau 1 : la suite du successeur et ce qui suivait le
      // module dans sa branche ; rien de coupé n'est réécrit.
      {systeme("[AD]E", "A --> B%C\nD --> DD\n"), "[ B ] E "},
      {systeme("[AD]E", "A --> B%C\nD --> DD\nB --> BB\n", 2), "[ B B ] E "},
      // Au dernier niveau : ni tracé ni écrit.
      {systeme("A[X]", "A --> F[%G]H\n"), "F [ ] H [ X ] "},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(par_niveaux(c.texte), c.attendu) << c.texte;
    EXPECT_EQ(en_profondeur(c.texte), c.attendu) << c.texte;
  }
}

TEST(Contexte, NiveauxCommeProfondeur) {
  // Sans contexte, les deux dérivations donnent les mêmes modules, les
  // mêmes paramètres et les mêmes tirages.
  const std::string cas[] = {
      systeme("A(1)", "A(x) --> F(x)[+A(x*0.5)]%[X]A(x+ran(1))\n", 4),
      systeme("A(1)B",
              "A(x) : x < 3 --> A(x+1)[B%A(x)]B : 1\nA(x) --> C : 2\n"
              "B --> [B]%\n",
              5),
      systeme("[A][B%A]A", "A --> AB[A%]\nB --> nran(0,1)B(ran(2))\n", 4),
      systeme("F", "F --> F[+F]F[-F]F\n", 3),
  };
  for (const std::string& t : cas) EXPECT_EQ(par_niveaux(t), en_profondeur(t)) << t;
}

TEST(Contexte, MemoirePermise) {
  const LSysteme l = lis(systeme("A", "A --> AA\n", 20));
  EXPECT_THROW(derive_niveaux(prepare_regles(l), 1, 1 << 20), Echec);
}

TEST(Contexte, LonguesSuitesIgnorees) {
  // De longues suites de modules ignorés, des branches entre elles, dans
  // les deux sens : chaque voisin est trouvé d'un saut, au même endroit
  // que pas à pas.
  const std::string P(3000, '+'), M(3000, '-');
  struct Cas {
    std::string axiome, productions, attendu;
  };
  const Cas cas[] = {
      // Vers la droite, les branches sautées ; dans une branche, sa fin
      // arrête la recherche.
      {"A" + P + "[C" + P + "]" + P + "[" + P + "]" + P + "B", "+ > B --> -\n",
       "A" + M + "[C" + P + "]" + M + "[" + P + "]" + M + "B"},
      // Vers la gauche, chaque "]" saute sa branche, un "[" est enjambé.
      {"A" + P + "[C" + P + "]" + P + "[" + P + "]" + P + "B", "A < + --> -\n",
       "A" + M + "[C" + P + "]" + M + "[" + M + "]" + M + "B"},
      {"A" + P + "[C" + P + "]" + P + "[" + P + "]" + P + "B", "A < + > B --> -\n",
       "A" + M + "[C" + P + "]" + M + "[" + P + "]" + M + "B"},
      // Deux modules de chaque côté, séparés par des suites et des branches.
      {"A" + P + "B" + P + "[D" + P + "]" + P + "C", "A B < + --> -\n",
       "A" + P + "B" + M + "[D" + P + "]" + M + "C"},
      {"A" + P + "B" + P + "[D" + P + "]" + P + "C", "+ > BC --> -\n",
       "A" + M + "B" + P + "[D" + P + "]" + P + "C"},
      // "]" du motif : la fin de la branche, ses branches sautées.
      {"A[" + P + "[C" + P + "]" + P + "]" + P, "+ > ] --> -\n",
       "A[" + M + "[C" + M + "]" + M + "]" + P},
      // "[" du motif : le prochain "[", par-dessus les modules ignorés.
      {"A" + P + "[C]" + P + "[D]", "+ > [C --> -\n", "A" + M + "[C]" + P + "[D]"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(par_niveaux(systeme(c.axiome, "#ignore: +\n" + c.productions)), ecrit(c.attendu))
        << c.productions;
}

TEST(Contexte, SautsCommePasAPas) {
  // Des niveaux tirés au hasard (crochets seuls ou non, longues suites
  // ignorées, paramètres) et des motifs de toutes les sortes : pour chaque
  // module, les sauts trouvent ce que trouve la recherche pas à pas, avec
  // les mêmes paramètres.
  const NomModule alphabet[] = {'A', 'B', 'C', '+', '-', '[', ']'};
  std::mt19937 r(7);
  auto tire = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  int trouves = 0;
  for (int essai = 0; essai < 300; ++essai) {
    Niveau n;
    const int taille = tire(80);
    for (int k = 0; k < taille; ++k) {
      const NomModule x = alphabet[tire(7)];
      const int fois = x == '+' ? 1 + tire(20) : 1;
      for (int f = 0; f < fois; ++f) {
        n.noms.push_back(x);
        const std::uint8_t a = x == 'A' || x == 'B' ? static_cast<std::uint8_t>(tire(2)) : 0;
        n.nombres.push_back(a);
        n.places.push_back(static_cast<std::uint32_t>(n.valeurs.size()));
        for (int v = 0; v < a; ++v) n.valeurs.push_back(tire(100));
      }
    }
    std::vector<bool> compte;
    if (tire(3) > 0) {
      compte.assign(NOMS_MODULES, true);
      compte['+'] = false;
      if (tire(2)) compte['-'] = false;
      if (tire(4) == 0) compte['C'] = false;
    }
    std::vector<Production> productions(4);
    for (Production& p : productions) {
      p.nom = 'A';
      const NomModule gauches[] = {'A', 'B', 'C', '+'};
      for (int k = tire(3); k-- > 0;) {
        const NomModule x = gauches[tire(4)];
        p.gauche.push_back({x, x == 'A' || x == 'B' ? static_cast<std::uint32_t>(tire(2)) : 0});
      }
      for (int k = tire(4); k-- > 0;) {
        const NomModule x = alphabet[tire(7)];
        p.droite.push_back({x, x == 'A' || x == 'B' ? static_cast<std::uint32_t>(tire(2)) : 0});
      }
    }
    const Tableau<std::uint32_t> pa = paires(n);
    Voisins v = voisins(n, compte, pas_voisins(productions));
    for (std::size_t i = 0; i < n.taille(); ++i) {
      if (i > 0) passe(v, n, compte, i - 1);
      for (const Production& p : productions) {
        if (!p.contexte()) continue;
        double a[16] = {}, b[16] = {};
        std::size_t g = 0;
        for (const ModuleMotif& m : p.gauche) g += m.arite;
        const bool attendu = gauche_pas_a_pas(n, pa, compte, i, p.gauche, b) &&
                             droite_pas_a_pas(n, pa, compte, i, p.droite, b + g);
        ASSERT_EQ(contextes(n, v, i, p, a), attendu) << essai << " " << i;
        if (attendu) {
          ++trouves;
          for (int k = 0; k < 16; ++k) EXPECT_EQ(a[k], b[k]);
        }
      }
    }
  }
  // Assez de motifs trouvés pour que l'épreuve dise quelque chose.
  EXPECT_GT(trouves, 1000);
}

TEST(Contexte, UnPasALaFois) {
  // Entre deux pas, le niveau construit est celui qu'aurait rendu une
  // dérivation de cette longueur : contextes, "%" et tirages compris.
  const std::string productions = "b < a --> b\nb --> a\nA(x) --> F(x)[+A(x*0.5)]%[X]A(x+ran(1))\n";
  const std::string axiome = "baaaA(1)aa";
  const LSysteme l = lis(systeme(axiome, productions, 4));
  std::vector<std::uint32_t> numeros;
  std::vector<std::string> vus;
  const Niveau dernier = derive_niveaux(prepare_regles(l), 1, std::size_t{1} << 30,
                                        [&](std::uint32_t pas, const Niveau& n) {
                                          numeros.push_back(pas);
                                          std::string s;
                                          for (std::size_t i = 0; i < n.taille(); ++i)
                                            ecris_module_essai(s, n.module(i));
                                          vus.push_back(s);
                                        });
  EXPECT_EQ(numeros, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(vus[k - 1], par_niveaux(systeme(axiome, productions, k))) << "pas " << k;
  std::string s;
  for (std::size_t i = 0; i < dernier.taille(); ++i) ecris_module_essai(s, dernier.module(i));
  EXPECT_EQ(s, vus.back());
}
