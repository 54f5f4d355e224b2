// Les entrées d'un modèle cpfg : sa ligne de commande (et le fichier
// specifications d'un dossier), ses couleurs, ses fonctions et ses courbes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/couleurs_cpfg.hpp"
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

// Les octets sRGB vers la lumière linéaire : les bouts, la partie droite
// sous 0,04045, la courbe au-dessus.
TEST(CouleursCpfg, OctetsSrgbEnLumiereLineaire) {
  EXPECT_EQ(lineaire_srgb(0), 0.0f);
  EXPECT_EQ(lineaire_srgb(255), 1.0f);
  EXPECT_FLOAT_EQ(lineaire_srgb(10), 10 / 255.0f / 12.92f);
  EXPECT_NEAR(lineaire_srgb(128), 0.2158605, 1e-6);
}

TEST_F(Dossier, CarteDeCouleurs) {
  std::string carte(768, '\0');
  carte[3 * 5] = '\xFF';
  carte[3 * 5 + 1] = '\x80';
  carte[3 * 255 + 2] = '\x0A';
  ecris("p.map", carte);
  CouleursCpfg c;
  lis_carte_cpfg(racine, "p.map", 1, c, nullptr);
  ASSERT_EQ(c.cartes[1].size(), 256u);
  EXPECT_EQ(c.cartes[1][5], (std::array<std::uint8_t, 3>{255, 128, 0}));
  const Couleur attendue{1, lineaire_srgb(128), 0};
  EXPECT_EQ(matiere_cpfg(c, 5).couleur, attendue);
  EXPECT_EQ(matiere_cpfg(c, 5 + 256).couleur, attendue);  // l'indice revient dans la carte
  EXPECT_EQ(matiere_cpfg(c, 255).couleur, (Couleur{0, 0, lineaire_srgb(10)}));
  EXPECT_TRUE(matiere_cpfg(c, 5, 2).vide());  // la carte 2 n'est pas lue

  // Absente : un avertissement, l'entrée 0 blanche, les autres noires.
  Flux puits;
  lis_carte_cpfg(racine, "absente.map", 2, c, &puits);
  EXPECT_EQ(puits.contenu(),
            "avertissement : absente.map est absent ou illisible ; l'entr\xE9"
            "e 0 de sa carte est blanche, les autres noires\n");
  EXPECT_EQ(matiere_cpfg(c, 0, 2).couleur, (Couleur{1, 1, 1}));
  EXPECT_EQ(matiere_cpfg(c, 1, 2).couleur, (Couleur{0, 0, 0}));
}

TEST_F(Dossier, CartesRefusees) {
  const struct {
    std::size_t taille;
    std::string message;
  } cas[] = {
      {767,
       "p.map : carte de couleurs tronqu\xE9"
       "e \xE0 l'octet 767 (768 octets attendus, 256 fois R V B)\n"},
      {0,
       "p.map : carte de couleurs tronqu\xE9"
       "e \xE0 l'octet 0 (768 octets attendus, 256 fois R V B)\n"},
      {769,
       "p.map : carte de couleurs de 769 octets, des octets en trop d\xE8s l'octet 768 (768 "
       "attendus, 256 fois R V B)\n"},
  };
  for (const auto& k : cas) {
    ecris("p.map", std::string(k.taille, '\x01'));
    CouleursCpfg c;
    try {
      lis_carte_cpfg(racine, "p.map", 1, c, nullptr);
      ADD_FAILURE() << k.taille;
    } catch (const Echec& e) {
      EXPECT_EQ(e.lignes, k.message);
    }
  }
}

// Deux enregistrements, dans le désordre ; les autres indices gardent la
// matière par défaut.
TEST_F(Dossier, Matieres) {
  const std::string a(
      "\x07\x33"
      "\x0A\x0A\x0A"
      "\xFF\x80\x00"
      "\x00\x00\xFF"
      "\x80\x80\x80"
      "\x20",
      15);
  const std::string b(
      "\x03\x00"
      "\x00\x00\x00"
      "\x00\xFF\x00"
      "\x00\x00\x00"
      "\x00\x00\x00"
      "\x00",
      15);
  ecris("p.mat", a + b);
  ecris("p.map", std::string(768, '\0'));
  LigneCpfg l;
  l.dossier = racine;
  l.matieres[1] = "p.mat";
  l.cartes[1] = "p.map";
  l.materiaux = true;
  CouleursCpfg c = lis_couleurs_cpfg(l, nullptr);
  ASSERT_EQ(c.matieres[1].size(), 256u);
  EXPECT_EQ(c.matieres[1][7].brillance, 32.0f);
  const Matiere m = matiere_cpfg(c, 7);
  const float l10 = lineaire_srgb(10), l128 = lineaire_srgb(128);
  EXPECT_EQ(m.couleur, (Couleur{1, l128, 0}));
  EXPECT_EQ(m.ambiant, (Couleur{l10, l10, l10}));
  EXPECT_EQ(m.emission, (Couleur{0, 0, 1}));
  EXPECT_EQ(m.speculaire, (Couleur{l128, l128, l128}));
  EXPECT_FLOAT_EQ(m.transparence, 0.2f);
  EXPECT_EQ(matiere_cpfg(c, 3).couleur, (Couleur{0, 1, 0}));
  // Un indice qu'aucun enregistrement ne donne : la matière par défaut.
  const Matiere d = matiere_cpfg(c, 100);
  EXPECT_EQ(d.couleur, (Couleur{1, 1, 1}));
  EXPECT_EQ(d.ambiant, (Couleur{0, 0, 0}));
  EXPECT_EQ(d.transparence, 0.0f);
  // Mode carte : la carte, même si les matières sont lues.
  c.materiaux = false;
  EXPECT_EQ(matiere_cpfg(c, 7).couleur, (Couleur{0, 0, 0}));

  ecris("q.mat", a + b.substr(0, 14));
  try {
    lis_matieres_cpfg(racine, "q.mat", 1, c, nullptr);
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes,
              "q.mat : fichier de mati\xE8res de 29 octets, pas un multiple de 15 : "
              "l'enregistrement de l'octet 15 est tronqu\xE9\n");
  }
}

}  // namespace
