// Les sous-L-systèmes des modèles cpfg : de petits fichiers de plusieurs
// L-systèmes lus de leur texte ; la chaîne dérivée tronçon par tronçon
// (appel, emboîtement, retour, contextes et coupe de chaque tronçon), les
// globales de chaque instance, leurs Start: et End:, l'échelle du tracé.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecture_cpfg.hpp"
#include "derivation/cpfg.hpp"
#include "lsysteme_cpfg_essai.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

LSystemeCpfg lis(const std::string& texte) {
  LSystemeCpfg l;
  l.fichier = "plante.l";
  lis_lsysteme_cpfg(texte, l, nullptr);
  return l;
}

// Le principal (son axiome, sa longueur, ses productions) puis les autres.
std::string fichier(const std::string& axiome, int pas, const std::string& principal,
                    const std::vector<std::string>& autres) {
  // Un en-tête (ignore:...) vient avant l'axiome : principal l'écrit alors.
  const bool axiome_ecrit = principal.find("Axiom:") != std::string::npos;
  std::string t = "Lsystem: 1\nderivation length: " + std::to_string(pas) + "\n" +
                  (axiome_ecrit ? "" : "Axiom: " + axiome + "\n") + principal + "endlsystem\n";
  for (std::size_t k = 0; k < autres.size(); ++k)
    t += "Lsystem: " + std::to_string(k + 2) + "\n" +
         (autres[k].find("Axiom:") == std::string::npos ? "Axiom: W\n" : "") + autres[k] +
         "endlsystem\n";
  return t;
}

std::string derive(const std::string& texte, Flux* sortie = nullptr) {
  const LSystemeCpfg l = lis(texte);
  EtatCpfg e;
  e.sortie = sortie;
  return essai_cpfg::ecrit(derive_cpfg(l, e));
}

TEST(SousLSystemeCpfg, TronconsReecrits) {
  struct Cas {
    const char* nom;
    const char* axiome;
    int pas;
    const char* principal;
    std::vector<std::string> autres;
    const char* attendu;
  } cas[] = {
      {"l'appel et son $ sont au principal, le tronçon au L-système appelé",
       "B?(2,1)B$B",
       1,
       "B --> M\n?(i,s) --> ?(i,s)N\n",
       {"B --> X\n$ --> *\n"},
       "M?(2,1)NX$M"},
      {"emboîtés : une pile",
       "?(2,1)B?(3,1)B$B$B",
       1,
       "B --> M\n",
       {"B --> X\n", "B --> Y\n"},
       "?(2,1)X?(3,1)Y$X$M"},
      {"un appel sans $ court jusqu'au bout",
       "B?(2,1)B[B]B",
       1,
       "B --> M\n",
       {"B --> X\n"},
       "M?(2,1)X[X]X"},
      {"un $ sans appel est un module du principal", "B$B", 1, "B --> M\n", {"B --> X\n"}, "M$M"},
      {"l'axiome et la longueur de l'appelé ne servent pas",
       "A",
       2,
       "A --> ?(2,1)B$\n",
       {"derivation length: 9\nAxiom: B\nB --> CB\n"},
       "?(2,1)CB$"},
      {"les contextes d'un tronçon ne voient que lui",
       "A?(2,1)AB$B",
       1,
       "",
       {"A < B --> Z\n"},
       "A?(2,1)AZ$B"},
      {"...ni ce qui l'entoure", "A?(2,1)B$", 1, "", {"A < B --> Z\n"}, "A?(2,1)B$"},
      {"le principal ne voit pas le tronçon appelé",
       "A?(2,1)D$C",
       1,
       "ignore: ?$\nAxiom: A?(2,1)D$C\nA > C --> Z\n",
       {""},
       "Z?(2,1)D$C"},
      {"une coupe s'arrête au bout du tronçon", "?(2,1)F%GH$K", 1, "", {""}, "?(2,1)F$K"},
      {"une coupe qui prend l'appel emporte le tronçon", "F%?(2,1)G$H", 1, "", {""}, "F"},
      {"le principal peut s'appeler", "B?(1,1)B$", 1, "B --> M\n", {}, "M?(1,1)M$"},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(derive(fichier(c.axiome, c.pas, c.principal, c.autres)), c.attendu) << c.nom;
}

// Chaque appel est une instance : ses globales, son Start:, son End: ; la
// k-ième instance d'un L-système est celle de son k-ième appel.
TEST(SousLSystemeCpfg, GlobalesParInstance) {
  Flux sortie;
  const std::string texte = fichier("A", 3, "A --> F?(2,0.5)B$A\n",
                                    {"Start: {n=0; printf(\"start\\n\");}\nEnd: {printf(\"fin "
                                     "%g\\n\", n);}\nAxiom: W\nB : {n=n+1;} * --> F(n)B\n"});
  EXPECT_EQ(derive(texte, &sortie), "F?(2,0.5)F(1)F(2)B$F?(2,0.5)F(1)B$F?(2,0.5)B$A");
  EXPECT_EQ(sortie.contenu(), "start\nstart\nfin 2\nfin 1\n");
}

// Une étiquette calculée qui ne nomme aucun L-système arrête la dérivation ;
// une constante est refusée à la lecture, à sa place.
TEST(SousLSystemeCpfg, EtiquetteInconnue) {
  EXPECT_THROW(derive(fichier("A", 1, "Start: {k=7;}\nA --> ?(k,1)B$\n", {})), Echec);
  EXPECT_NO_THROW(lis(fichier("A", 1, "", {"Axiom: ?(9,1)W\n"})));  // un axiome qui ne sert pas
  try {
    lis(fichier("A", 1, "A --> F?(7,1)B$\n", {}));
    ADD_FAILURE() << "lu";
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes.substr(0, 47), "plante.l, ligne 4, colonne 8 : cet appel nomme ");
  }
}

// Au tracé, ?(id, s) multiplie l'échelle et la largeur par s, $ les remet ;
// l'un et l'autre finissent le segment en cours.
TEST(SousLSystemeCpfg, EchelleDuTrace) {
  const LSystemeCpfg l = lis(fichier("?(1,0.5)F?(1,0.5)F$$F", 0, "", {}));
  EtatCpfg e;
  const ChaineCpfg c = derive_cpfg(l, e);
  const VueCpfg vue;
  const ReglagesCpfg r = prepare_reglages_cpfg(vue);
  TortueCpfg t = tortue_cpfg(r);
  std::vector<TraceCpfg> segments;
  std::size_t v = 0;
  const auto garde = [&](const PasCpfg& p) {
    for (std::uint8_t k = 0; k < p.n; ++k) segments.push_back(p.traces[k]);
  };
  for (std::size_t k = 0; k < c.symboles.size(); v += c.nombres[k++])
    garde(dessine_cpfg(r, t, c.symboles[k], c.valeurs.data() + v, c.nombres[k]));
  garde(finit_cpfg(r, t));
  ASSERT_EQ(segments.size(), 3u);
  const double bouts[] = {0.5, 0.75, 1.75}, rayons[] = {0.25, 0.125, 0.5};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(segments[k].fin.y, bouts[k]) << k;
    EXPECT_EQ(segments[k].rayon_debut, rayons[k]) << k;
    EXPECT_EQ(segments[k].rayon_fin, rayons[k]) << k;  // fini à l'appel ou au $
  }
}

}  // namespace
