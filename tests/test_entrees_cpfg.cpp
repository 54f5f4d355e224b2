// Les entrées d'un modèle cpfg : sa ligne de commande (et le fichier
// specifications d'un dossier), ses couleurs, ses fonctions et ses courbes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/couleurs_cpfg.hpp"
#include "definition/fonctions_cpfg.hpp"
#include "definition/lecture_fonctions_cpfg.hpp"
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
      {5000,
       "p.map : carte de couleurs trop longue, des octets en trop d\xE8s l'octet 768 (768 "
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

  ecris("long.mat", std::string(15 * 4097, '\0'));
  try {
    lis_matieres_cpfg(racine, "long.mat", 1, c, nullptr);
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes,
              "long.mat : fichier de mati\xE8res trop long, plus de 4096 enregistrements "
              "(des octets en trop d\xE8s l'octet 61440)\n");
  }
  // Un dossier n'est pas un fichier de matières : absent, comme cpfg.
  fs::create_directory(racine + "/dossier.mat");
  Flux puits;
  lis_matieres_cpfg(racine, "dossier.mat", 2, c, &puits);
  EXPECT_EQ(puits.contenu(),
            "avertissement : dossier.mat est absent ou illisible ; ses 256 "
            "mati\xE8res sont celles par d\xE9"
            "faut\n");
  EXPECT_EQ(c.matieres[2].size(), 256u);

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

// Une droite de pente 3 aux x également espacés : X(t) = t, Y(t) = 3t, et
// la dichotomie de cpfg se suit à la main. x = 0 : t = 1/2, 1/4... jusqu'à
// 1/1024, le premier X à moins de 0,001 ; x = 0,3 : t = 0,30078125 au
// huitième essai ; x = 1 : 1 - 1/1024.
TEST(FonctionsCpfg, LaDichotomieDeCpfg) {
  FonctionCpfg f{"droite", {{0, 0, 0}, {1.0 / 3, 1, 0}, {2.0 / 3, 2, 0}, {1, 3, 0}}, 0};
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 0), 3.0 / 1024);
  EXPECT_DOUBLE_EQ(valeur_fonction(f, -5), 3.0 / 1024);  // x serré dans [0, 1]
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 0.3), 3 * 0.30078125);
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 1), 3 - 3.0 / 1024);
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 7), 3 - 3.0 / 1024);
  // Trois échantillons : 0, 1/2 (t = 1/2 du premier coup) et 1, puis
  // l'interpolation linéaire entre eux.
  f.echantillons = 3;
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 0.25), (3.0 / 1024 + 1.5) / 2);
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 0.5), 1.5);
  f.table = table_fonction(f);
  ASSERT_EQ(f.table.size(), 3u);
  EXPECT_DOUBLE_EQ(valeur_fonction(f, 0.75), (1.5 + 3 - 3.0 / 1024) / 2);
}

// Ce que cpfg rend aux bouts : 0,502049 en x = 0 pour un premier point à
// 0,5, 0,30205 en x >= 1 pour un dernier à 0,3 (samples: 20), 0,201025 en
// x <= 0 pour une fonction de l'ancienne forme qui part de 0,2 ; lues de
// leurs fichiers, une multiplicité et des repères sautés au passage.
TEST_F(Dossier, LesBoutsCommeCpfg) {
  ecris("bosse.func",
        "fver 1 1\nname: bosse\nsamples: 20\nmarkers: 2\n0.1\n0.2\nflip: off\npoints: 4\n"
        "0.000000 0.500000\n0.333333333333333333 1.2 1\n0.666666666666666667 1.0\n1 0.3\n");
  ecris("ancienne.func",
        "range: 0.0 1.0\npoints: 4\n0 0.2\n0.333333333333333333 0.55\n0.666666666666666667 "
        "0.8\n1 0.1\n");
  const FonctionCpfg b = lis_fonction_cpfg(racine, "bosse.func");
  EXPECT_EQ(b.nom, "bosse");
  EXPECT_EQ(b.echantillons, 20u);
  EXPECT_EQ(b.table.size(), 20u);
  EXPECT_NEAR(valeur_fonction(b, 0), 0.502049, 1e-6);
  EXPECT_NEAR(valeur_fonction(b, 1), 0.30205, 1e-6);
  EXPECT_NEAR(valeur_fonction(b, 3), 0.30205, 1e-6);
  const FonctionCpfg a = lis_fonction_cpfg(racine, "ancienne.func");
  EXPECT_EQ(a.echantillons, 0u);
  EXPECT_NEAR(valeur_fonction(a, 0), 0.201025, 1e-6);
  EXPECT_NEAR(valeur_fonction(a, -1), 0.201025, 1e-6);
}

TEST_F(Dossier, JeuDeFonctionsEtMultiplicites) {
  ecris("jeu.fset",
        "funcgalleryver 1 1\nitems: 3\n"
        "fver 1 1\nname: Ang_1\nsamples: 5\nflip: off\npoints: 3\n0 0 2\n0.5 1\n1 0 1\n"
        "fver 1 1\nname: LONG\nsamples: 0\nflip: off\npoints: 4\n0 1\n0.3 1\n0.6 1\n1 1\n"
        "fver 1 1\nname: leaf-len\nsamples: 0\nflip: off\npoints: 4\n0 1\n0.3 1\n0.6 1\n1 1\n");
  const std::vector<FonctionCpfg> j = lis_jeu_de_fonctions_cpfg(racine, "jeu.fset");
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].nom, "Ang_1");
  ASSERT_EQ(j[0].points.size(), 4u);  // le premier point deux fois
  EXPECT_EQ(j[0].points[1].x, 0.0);
  EXPECT_EQ(j[0].table.size(), 5u);
  EXPECT_DOUBLE_EQ(valeur_fonction(j[1], 0.4), 1.0);

  // La vue qui nomme un jeu : ses fonctions, et leurs noms pour -D.
  ModeleCpfg m;
  m.dossier = racine;
  m.vue.jeu_de_fonctions = "jeu.fset";
  m.vue.fonctions = {{"absente.func", 100}};  // le jeu décide
  // leaf-len n'est pas un nom de macro : la fonction 3 n'a que son numéro.
  EXPECT_EQ(lis_fonctions_de_la_vue(m), (std::vector<std::string>{"Ang_1=1", "LONG=2"}));
  EXPECT_EQ(m.fonctions.size(), 3u);
}

TEST_F(Dossier, FonctionsRefusees) {
  const struct {
    const char* texte;
    std::string message;
  } cas[] = {
      {"fver 1 1\nname: f\nsamples: 2\npoints: 4\n0 0\n0.5 x\n",
       "f.func, ligne 6, colonne 5 : nombre attendu, lu \xAB x \xBB\n0.5 x\n    ^\n"},
      {"fver 1 1\nname: f\npoints: 5\n0 0\n0.2 0\n0.4 0\n1 1\n",
       "f.func, ligne 7, colonne 4 : fin du fichier, un point attendu\n1 1\n   ^\n"},
      {"fver 1 1\npoints: 3\n0 0\n0.5 1\n1 0\n",
       "f.func, ligne 2, colonne 1 : au moins 4 points attendus (multiplicit\xE9s comprises), 3 "
       "lus\npoints: 3\n^\n"},
      {"fver 1 1\npoints: 4\n0 0 1 7\n",
       "f.func, ligne 3, colonne 7 : point 1 sur 4 : 2 ou 3 "
       "nombres attendus\n0 0 1 7\n      ^\n"},
      {"fver 1 1\npoints: 4\n0 0 0\n",
       "f.func, ligne 3, colonne 5 : entier de 1 \xE0 1000 attendu, lu \xAB 0 \xBB\n"},
      {"fver 1 1\nname: f\n0 0\n", "f.func, ligne 3, colonne 1 : mot-cl\xE9 attendu"},
      {"points: 4\n",
       "f.func, ligne 1, colonne 1 : \xAB fver 1 1 \xBB ou \xAB range: \xBB "
       "attendu, lu \xAB points: \xBB\n"},
      {"",
       "f.func, ligne 1, colonne 1 : fin du fichier, \xAB fver 1 1 \xBB ou \xAB range: \xBB "
       "attendu\n"},
  };
  for (const auto& c : cas) {
    ecris("f.func", c.texte);
    try {
      lis_fonction_cpfg(racine, "f.func");
      ADD_FAILURE() << c.texte;
    } catch (const Echec& e) {
      EXPECT_EQ(e.lignes.substr(0, c.message.size()), c.message) << c.texte;
    }
  }
  try {
    lis_fonction_cpfg(racine, "absente.func");
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes, "absente.func : fichier absent ou illisible\n");
  }
}

// Une courbe aux bouts triplés passe par eux ; t est la fraction de sa
// longueur (pas le paramètre de la spline : les chaînes de cpfg le
// montrent), serrée dans [0, 1] ; sa longueur, la somme des cordes.
TEST_F(Dossier, Courbes) {
  ecris("c.con",
        "version: 1.4\ncontact: 0 0 0\nend: 0 0 0\nheading: 0 1 0\nup: 0 0 -1\nsize: 1\n"
        "points: 3\nrange: 0.0 1.0\ndimension: 4\ntype: bspline\n// un commentaire\n"
        "0 0 0 3\n1 2 0 1\n3 0 1 3\n");
  const CourbeCpfg c = lis_courbe_cpfg(racine, "c.con", 40);
  ASSERT_EQ(c.points.size(), 7u);
  EXPECT_EQ(c.echantillons, 40u);
  EXPECT_NEAR(coordonnee_courbe(c, 0, 0), 0, 1e-12);
  EXPECT_NEAR(coordonnee_courbe(c, 0, -2), 0, 1e-12);
  EXPECT_NEAR(coordonnee_courbe(c, 0, 1), 3, 1e-12);
  EXPECT_NEAR(coordonnee_courbe(c, 2, 5), 1, 1e-12);

  ecris("droite.con", "version: 1.4\npoints: 2\ndimension: 4\ntype: bspline\n0 0 0 3\n3 0 0 3\n");
  CourbeCpfg d = lis_courbe_cpfg(racine, "droite.con");
  EXPECT_EQ(d.echantillons, 100u);
  EXPECT_NEAR(longueur_courbe(d), 3, 1e-12);
  // Sur une droite, la fraction de la longueur est celle du chemin : le
  // paramètre de la spline, lui, y avance vite au milieu, lentement aux bouts.
  EXPECT_NEAR(coordonnee_courbe(d, 0, 0.5), 1.5, 1e-3);
  EXPECT_NEAR(coordonnee_courbe(d, 0, 0.1), 0.3, 1e-3);

  // Serrée aux bouts, de quatre points : la Bézier, (P0 + 3 P1 + 3 P2 + P3) / 8 en 1/2.
  ecris("b.con",
        "version: 1.4\npoints: 4\ndimension: 2\ntype: bspline-endpoint\n0 0\n1 1\n2 "
        "1\n3 0\n");
  const CourbeCpfg b = lis_courbe_cpfg(racine, "b.con");
  EXPECT_TRUE(b.serree);
  EXPECT_NEAR(coordonnee_courbe(b, 1, 0.5), 6 / 8.0, 1e-12);
  EXPECT_NEAR(coordonnee_courbe(b, 0, 1), 3, 1e-12);

  ecris("s.con", "version: 1.4\npoints: 4\ntype: bezier-surface\n0 0\n1 1\n2 1\n3 0\n");
  try {
    lis_courbe_cpfg(racine, "s.con");
    ADD_FAILURE();
  } catch (const Echec& e) {
    EXPECT_EQ(e.lignes.rfind("s.con, ligne 3, colonne 7 : type de courbe non pris en charge : "
                             "bezier-surface (",
                             0),
              0u);
  }
}

// L'hôte de la machine : func et curve* par leur id à partir de 1 ; un id
// inconnu vaut 0, avec un seul avertissement.
TEST(FonctionsCpfg, Hote) {
  ModeleCpfg m;
  m.fonctions.push_back({"droite", {{0, 0, 0}, {1.0 / 3, 1, 0}, {2.0 / 3, 2, 0}, {1, 3, 0}}, 0});
  m.courbes.push_back({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 4, 0}, {0, 4, 0}}, 10});
  mesure_courbe(m.courbes.back());
  Flux puits;
  HoteCpfg h;
  prepare_hote_cpfg(h, m, &puits);
  const Hote& o = h.hote;
  EXPECT_DOUBLE_EQ(o.fonction(o.donnees, 1, 0.3), 3 * 0.30078125);
  EXPECT_DOUBLE_EQ(o.fonction(o.donnees, 1.9, 0.3), 3 * 0.30078125);  // la partie entière
  EXPECT_NEAR(o.courbe(o.donnees, 1, 1, 1), 4, 1e-12);
  EXPECT_NEAR(o.courbe(o.donnees, 3, 1, 0.2), 4, 1e-12);  // curveGAL
  EXPECT_EQ(o.fonction(o.donnees, 2, 0.3), 0.0);
  EXPECT_EQ(o.fonction(o.donnees, 0, 0.3), 0.0);
  EXPECT_EQ(o.courbe(o.donnees, 0, 5, 0.3), 0.0);
  EXPECT_EQ(puits.contenu(),
            "avertissement : fonction 2 inconnue (le mod\xE8le en a 1) : elle vaut 0\n");
  EXPECT_EQ(o.avertissements, &puits);
}

}  // namespace
