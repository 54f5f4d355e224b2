// Les entrées d'un modèle cpfg : sa ligne de commande (et le fichier
// specifications d'un dossier), ses couleurs, ses fonctions et ses courbes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/erreur.hpp"
#include "definition/ligne_cpfg.hpp"

namespace {

namespace fs = std::filesystem;

// Un dossier jetable où écrire les fichiers d'un essai.
class Dossier : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (fs::temp_directory_path() / "brolix-cpfg-XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    racine = modele;
  }
  void TearDown() override { fs::remove_all(racine); }
  void ecris(const std::string& nom, const std::string& texte) {
    fs::create_directories((fs::path(racine) / nom).parent_path());
    std::ofstream(fs::path(racine) / nom, std::ios::binary) << texte;
  }
  std::string racine;
};

// Les mots d'une ligne, argv[0] compris.
struct Argv {
  std::vector<std::string> mots;
  std::vector<char*> v;
  explicit Argv(std::vector<std::string> m) : mots(std::move(m)) {
    mots.insert(mots.begin(), "Brolix");
    for (std::string& s : mots) v.push_back(s.data());
    v.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(mots.size()); }
  char** argv() { return v.data(); }
};

LigneCpfg lis(std::vector<std::string> mots) {
  Argv a(std::move(mots));
  return lis_ligne_cpfg(a.argc(), a.argv());
}

std::string faute_de(std::vector<std::string> mots) {
  try {
    lis(std::move(mots));
  } catch (const Echec& e) {
    return e.lignes;
  }
  return "(aucune faute)";
}

bool cpfg(std::vector<std::string> mots) {
  Argv a(std::move(mots));
  return forme_cpfg(a.argc(), a.argv());
}

using Mots = std::vector<std::string>;

TEST(LigneCpfg, OptionsEtFichiersMeles) {
  LigneCpfg l = lis({"-w", "300", "500", "-m", "p.map", "p.l", "-homo", "p.v", "-g", "p.a", "-wt",
                     "titre", "-v", "-c2", "-str", "x.str", "-O:p.glb"});
  EXPECT_EQ(l.lsysteme, "p.l");
  EXPECT_EQ(l.vue, "p.v");
  EXPECT_EQ(l.animation, "p.a");
  EXPECT_EQ(l.dossier, ".");
  EXPECT_EQ(l.cartes[1], "p.map");
  EXPECT_FALSE(l.materiaux);
  EXPECT_TRUE(l.homo);
  EXPECT_TRUE(l.sans_graphisme);
  EXPECT_EQ(l.sortie, "p.glb");
  EXPECT_FALSE(l.entree);
  EXPECT_FALSE(l.environnement);

  l = lis({"-m2", "b.map", "-M", "p.mat", "-m0", "a.map", "-e", "x.e", "p.l", "p.v", "-I:x"});
  EXPECT_EQ(l.cartes[2], "b.map");
  EXPECT_EQ(l.cartes[0], "a.map");
  EXPECT_EQ(l.matieres[1], "p.mat");
  EXPECT_FALSE(l.materiaux);  // -m0 vient après -M
  EXPECT_EQ(l.environnement, "x.e");
  EXPECT_EQ(l.entree, "x");
  EXPECT_TRUE(lis({"-m", "a.map", "-M11", "p.mat", "p.l", "p.v"}).materiaux);
  EXPECT_EQ(lis({"-M11", "p.mat", "p.l", "p.v"}).matieres[11], "p.mat");
  // -mb est un drapeau, pas une carte : p.l reste le L-système.
  EXPECT_EQ(lis({"-mb", "p.l", "p.v"}).lsysteme, "p.l");
}

TEST(LigneCpfg, FautesDUsage) {
  const struct {
    Mots mots;
    const char* message;
  } cas[] = {
      {{"p.l", "p.v", "p.a", "q"},
       "au plus trois fichiers (L-syst\xE8me, vue, animation) ; de trop : q"},
      {{"p.l", "p.v", "-m"}, "l'option -m attend un argument"},
      {{"p.l", "p.v", "-w", "300"}, "l'option -w attend deux arguments"},
      {{"-m12", "a.map", "p.l", "p.v"}, "le num\xE9ro de -m12 va de 0 \xE0 11"},
      {{"-M99", "a.mat", "p.l", "p.v"}, "le num\xE9ro de -M99 va de 0 \xE0 11"},
      {{"-Z:truc", "p.l", "p.v"}, "option inconnue -Z:truc"},
      {{"-x", "p.l", "p.v"}, "option inconnue -x"},
      {{"-m", "a.map", "p.l"}, "il faut au moins deux fichiers, le L-syst\xE8me et la vue"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(faute_de(c.mots), std::string("Ligne de commande de cpfg : ") + c.message +
                                    "\nForme : Brolix [options de cpfg] lsysteme.l vue.v "
                                    "[animation.a], ou Brolix DOSSIER\n");
  }
}

// La forme de cpfg ou celle de Brolix : celle de Brolix garde ses lignes
// (un seul fichier, les options -X:...).
TEST_F(Dossier, FormeDeLaLigne) {
  ecris("modele/specifications", "p.l\n*\n");
  const struct {
    Mots mots;
    bool cpfg;
  } cas[] = {
      {{"plante.l"}, false},           {{"-Z:truc"}, false},
      {{"-I:a.l", "-O:b.inc"}, false}, {{"-h"}, false},
      {{"-m", "p.map", "p.l"}, false},  // p.map est l'argument de -m
      {{"p.l", "p.v"}, true},          {{"-w", "1", "2", "p.l", "p.v"}, true},
      {{"-w", "p.l", "p.v"}, false},  // p.l et p.v : la taille de la fenêtre
      {{racine + "/modele"}, true},    {{"-O:x.glb", racine + "/modele"}, true},
  };
  for (const auto& c : cas) EXPECT_EQ(cpfg(c.mots), c.cpfg) << c.mots[0];
}

TEST_F(Dossier, LigneDuFichierSpecifications) {
  ecris("m/specifications",
        "plant.l\nplant.v\nignore:\n*.swp\n*\nmodel:\n\tgenerate:\n\t\tEDIT plant.l\n"
        "\t\tcpfg  -w 300 500 -M plant.mat -e plant.e -xyz plant.l plant.v plant.a\n"
        "\t\tcpfg -m autre.map autre.l autre.v\n");
  LigneCpfg l = lis({"-homo", racine + "/m"});
  EXPECT_EQ(l.dossier, racine + "/m");
  EXPECT_EQ(l.lsysteme, "plant.l");
  EXPECT_EQ(l.vue, "plant.v");
  EXPECT_EQ(l.animation, "plant.a");
  EXPECT_EQ(l.matieres[1], "plant.mat");
  EXPECT_TRUE(l.materiaux);
  EXPECT_EQ(l.environnement, "plant.e");
  EXPECT_TRUE(l.homo);
  // Une option de la ligne de Brolix passe par-dessus celles du fichier.
  l = lis({racine + "/m", "-m", "x.map"});
  EXPECT_FALSE(l.materiaux);
  EXPECT_EQ(l.cartes[1], "x.map");

  ecris("n/specifications", "*\n\tcpfg -m a.map seul.l\n");
  EXPECT_EQ(faute_de({racine + "/n"}),
            racine +
                "/n/specifications, ligne 2, colonne 2 : il faut au moins deux fichiers, "
                "le L-syst\xE8me et la vue\n\tcpfg -m a.map seul.l\n\t^\n");
  ecris("o/specifications", "cpfg a.l a.v\n");  // avant la ligne « * » : le menu n'y est pas
  EXPECT_EQ(faute_de({racine + "/o"}), racine +
                                           "/o/specifications : aucune ligne \xAB cpfg ... "
                                           "\xBB apr\xE8s la ligne \xAB * \xBB\n");
}

// Sans specifications : le .l qui contient Lsystem: (un panneau n'en est
// pas un), les fichiers de même nom, sinon les seuls de leur sorte.
TEST_F(Dossier, SansSpecifications) {
  ecris("d/panneau.l", "panel name: curseurs\nLsystem: 0\n");
  ecris("d/tige.l", "#define N 2\nLsystem: 1\naxiom: A\nendlsystem\n");
  ecris("d/tige.v", "angle increment: 20\n");
  ecris("d/vue-panneau.v", "target: Lsystem\n");
  ecris("d/anim.a", "first frame: 1\n");
  ecris("d/tige.map", std::string(768, '\0'));
  ecris("d/autre.mat", std::string(15, '\0'));
  LigneCpfg l = lis({racine + "/d"});
  EXPECT_EQ(l.lsysteme, "tige.l");
  EXPECT_EQ(l.vue, "tige.v");
  EXPECT_EQ(l.animation, "anim.a");
  EXPECT_EQ(l.cartes[1], "tige.map");
  EXPECT_FALSE(l.materiaux);
  fs::remove(racine + "/d/tige.map");
  l = lis({racine + "/d"});
  EXPECT_EQ(l.matieres[1], "autre.mat");
  EXPECT_TRUE(l.materiaux);

  ecris("e/a.l", "Lsystem: 1\n");
  ecris("e/b.l", "lsystem: 2\n");
  EXPECT_EQ(faute_de({racine + "/e"}),
            "Le dossier " + racine +
                "/e n'a pas de fichier specifications, et plusieurs fichiers .l y contiennent \xAB "
                "Lsystem: \xBB\n");
  fs::create_directory(racine + "/vide");
  EXPECT_EQ(faute_de({racine + "/vide"}),
            "Le dossier " + racine +
                "/vide n'a pas de fichier specifications, et aucun fichier .l n'y contient \xAB "
                "Lsystem: \xBB\n");
  ecris("f/a.l", "Lsystem: 1\n");
  EXPECT_NE(faute_de({racine + "/f"}).find("sa vue (.v)"), std::string::npos);
}

}  // namespace
