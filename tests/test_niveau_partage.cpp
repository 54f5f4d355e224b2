// Les niveaux d'un modèle à contextes réécrits par tranches : les paires, les
// pas des voisins et chaque niveau sont ceux d'un seul fil, quelles que
// soient les bornes des tranches (un contexte qui les franchit, un "%" qui
// coupe au-delà, un crochet ouvert dans l'une et fermé dans une autre) et
// l'ordre où elles se font ; la mémoire qui manque donne le message de
// toujours. Puis les groupes où le dernier niveau se coupe pour le tracé.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "course/lsysteme.hpp"
#include "course/ouvriers.hpp"
#include "course/travail_niveau.hpp"
#include "definition/lecture_lsysteme.hpp"
#include "derivation/contexte.hpp"
#include "derivation/voisins_partages.hpp"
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

// Les tâches faites l'une après l'autre, de la dernière à la première :
// rien ne doit dépendre de leur ordre.
PartageNiveaux a_rebours(std::size_t tranche) {
  return {[](std::size_t n, const std::function<void(std::size_t)>& t) {
            for (std::size_t k = n; k-- > 0;) t(k);
          },
          4, 2, tranche};
}

// Le dernier niveau écrit, ou le message de l'arrêt.
std::string derive(const LSysteme& l, std::size_t permis, const PartageNiveaux& p = {}) {
  try {
    const Niveau n = derive_niveaux(prepare_regles(l), 1, permis, {}, p);
    std::string s;
    for (std::size_t i = 0; i < n.taille(); ++i) ecris_module_essai(s, n.module(i));
    return s;
  } catch (const Echec& e) {
    return "arr\xEAt : " + std::string(e.what());
  }
}

Niveau niveau_au_hasard(std::mt19937& r) {
  const NomModule alphabet[] = {'A', 'B', 'C', '+', '-', '[', ']'};
  auto tire = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  Niveau n;
  for (int k = tire(120); k-- > 0;) {
    const NomModule x = alphabet[tire(7)];
    for (int f = x == '+' ? 1 + tire(20) : 1; f-- > 0;) {
      n.noms.push_back(x);
      n.nombres.push_back(0);
      n.places.push_back(0);
    }
  }
  return n;
}

}  // namespace

TEST(NiveauPartage, VoisinsCommeUnSeulFil) {
  // Des niveaux tirés au hasard (crochets seuls, longues suites ignorées),
  // coupés en 1 à 40 tranches : chaque tableau est celui d'un seul fil.
  std::mt19937 r(11);
  for (int essai = 0; essai < 200; ++essai) {
    const Niveau n = niveau_au_hasard(r);
    std::vector<bool> compte(NOMS_MODULES, true);
    compte['+'] = false;
    if (essai % 2) compte['C'] = false;
    if (essai % 5 == 0) compte.clear();  // tous comptent
    const Voisins seul = voisins(n, compte, {false, true, true, true});
    Voisins gauche = voisins(n, compte, {true, false, false, false});
    for (std::size_t j = 0; j < n.taille(); ++j) passe(gauche, n, compte, j);
    for (const std::size_t m : {1, 2, 3, 7, 40}) {
      Voisins v;
      voisins_partages(n, compte, {true, true, true, true}, m, a_rebours(1), v);
      Tableau<std::uint32_t> p;
      paires_partagees(n, m, a_rebours(1), p);
      EXPECT_EQ(p, paires(n)) << essai << " " << m;
      EXPECT_EQ(v.droite, seul.droite) << essai << " " << m;
      EXPECT_EQ(v.fin, seul.fin) << essai << " " << m;
      EXPECT_EQ(v.suivant, seul.suivant) << essai << " " << m;
      EXPECT_EQ(v.gauches, gauche.seul) << essai << " " << m;
    }
  }
}

TEST(NiveauPartage, NiveauxCommeUnSeulFil) {
  // Tranches d'un à trois modules : chaque contexte, chaque "%" et chaque
  // crochet de ces modèles franchit une borne quelque part.
  const std::string cas[] = {
      // Un signal qui passe d'un module à l'autre, à gauche et à droite.
      "#ignore: +-F\nlsystem: 1\nderivation length: 12\naxiom: F1F1F1\n"
      "0 < 0 > 0 --> 0\n0 < 0 > 1 --> 1[+F1F1]\n0 < 1 > 0 --> 1\n0 < 1 > 1 --> 1\n"
      "1 < 0 > 0 --> 0\n1 < 0 > 1 --> 1F1\n1 < 1 > 0 --> 0\n1 < 1 > 1 --> 0\n"
      "* < + > * --> -\n* < - > * --> +\nendlsystem\n",
      // "%" qui coupe des branches entières, parfois au-delà de la tranche.
      "lsystem: 1\nderivation length: 6\naxiom: baaaA(1)aa\nb < a --> b\nb --> a\n"
      "A(x) --> F(x)[+A(x*0.5)]%[X]A(x+ran(1))\nX --> [X]%X\nendlsystem\n",
      // Contextes à paramètres, motifs à crochets, tirages.
      "lsystem: 1\nderivation length: 7\naxiom: A(1)[B(2)]A(3)[A(1)[B(1)]]B(4)\n"
      "A(x) < B(y) > [A(z)] --> B(x+y)[A(z*2)]\nB(y) > ] --> A(y+nran(0,1))B(1)\n"
      "A(x) > [ --> A(x+1)\nA(x) : x > 20 --> %\nendlsystem\n",
  };
  for (const std::string& texte : cas) {
    const LSysteme l = lis(texte);
    const std::string attendu = derive(l, std::size_t{1} << 30);
    for (const std::size_t tranche : {1, 2, 3})
      EXPECT_EQ(derive(l, std::size_t{1} << 30, a_rebours(tranche)), attendu) << texte;
    // Et par de vrais fils.
    Ouvriers o(4);
    PartageNiveaux p{
        [&](std::size_t n, const std::function<void(std::size_t)>& t) { o.execute(n, t); },
        o.fils(), 2, 1};
    EXPECT_EQ(derive(l, std::size_t{1} << 30, p), attendu) << texte;
  }
}

TEST(NiveauPartage, MemoireQuiManqueCommeUnSeulFil) {
  // Tout près de la limite, un pas partagé qui ne tiendrait pas se refait
  // d'un seul fil : le même niveau, ou le même message.
  const LSysteme l =
      lis("lsystem: 1\nderivation length: 14\naxiom: A(1)B(1)\nA(x) < B(y) --> A(x)B(x+y)\n"
          "B(y) --> [A(y)]B(y)\nendlsystem\n");
  for (std::size_t permis = 1 << 10; permis < std::size_t{1} << 22; permis += permis / 3)
    EXPECT_EQ(derive(l, permis, a_rebours(2)), derive(l, permis)) << permis;
}

TEST(TravailNiveau, Groupes) {
  // Où le dernier niveau se coupe : un groupe fermé avant la fin du
  // morceau, d'au moins un grain, sans accolade ouverte, chacun de ses
  // modules tracé en une image équilibrée.
  struct Cas {
    const char* axiome;
    const char* homomorphisme;
    std::uint64_t grain;
    std::size_t fin;  // 0 : tout le niveau
    std::size_t attendu;
  };
  const Cas cas[] = {
      {"[F[+F]F]F", "", 1, 0, 8},         // le groupe entier, crochets compris
      {"[F[+F]F]F", "", 9, 0, 0},         // plus petit que le grain
      {"[F[+F]F]F", "", 1, 5, 0},         // fermé après la fin du morceau
      {"[F{.F.}F]F", "", 1, 0, 9},        // un polygone fermé en lui
      {"[F{.F]F.}", "", 1, 0, 0},         // un polygone qui en sort
      {"[FLF]F", "L --> [F\n", 1, 0, 0},  // une image qui ouvre une branche
      {"[FLF]F", "L --> +F\n", 1, 0, 5},  // une image équilibrée
      {"[F]F", "[ --> [+\n", 1, 0, 0},    // un crochet réécrit : rien ne se coupe
      {"F]F", "", 1, 0, 0},               // un "]" seul
  };
  for (const Cas& c : cas) {
    std::string texte = std::string("lsystem: 1\nderivation length: 0\naxiom: ") + c.axiome + "\n";
    if (*c.homomorphisme) texte += std::string("homomorphism\n") + c.homomorphisme;
    texte += "endlsystem\n";
    const LSysteme l = lis(texte);
    const PreparationLSysteme p = prepare(l);
    const Niveau n = derive_niveaux(p.regles, 1, std::size_t{1} << 30);
    const PairesNiveau pn = prepare_niveau(p, n);
    const TravailNiveau t(p, n, pn, c.grain);
    const std::size_t i = n.noms[0] == '[' ? 0 : 1;
    EXPECT_EQ(t.groupe(i, c.fin ? c.fin : n.taille()), c.attendu)
        << c.axiome << " " << c.homomorphisme;
  }
}

TEST(Ouvriers, ToutesLesTachesPuisLaFaute) {
  // Chaque tâche d'un lot est faite une fois, par l'un des fils ; une tâche
  // qui lève n'arrête pas les autres, et sa faute revient à l'appelant une
  // fois le lot fini. Le lot suivant repart de rien.
  Ouvriers o(4);
  for (int lot = 0; lot < 20; ++lot) {
    std::vector<int> faites(100, 0);
    bool levee = false;
    try {
      o.execute(faites.size(), [&](std::size_t k) {
        ++faites[k];
        if (lot % 2 && k == 37) throw std::bad_alloc();
      });
    } catch (const std::bad_alloc&) {
      levee = true;
    }
    EXPECT_EQ(levee, lot % 2 == 1) << lot;
    EXPECT_EQ(std::count(faites.begin(), faites.end(), 1), 100) << lot;
  }
}
