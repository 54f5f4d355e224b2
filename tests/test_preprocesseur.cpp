// Le préprocesseur des modèles cpfg : ce qu'il rend (macros, #if, lignes
// jointes, tabulations, marques de ligne) et ce qu'il refuse (#include hors
// du dossier ou en boucle, macro sans fin), sur des fichiers écrits dans un
// dossier jetable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/preprocesseur.hpp"

namespace {

namespace fs = std::filesystem;

class Preprocesseur : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (fs::temp_directory_path() / "brolix-pp-XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    racine = modele;
    dossier = racine + "/modele";
    fs::create_directory(dossier);
  }
  void TearDown() override { fs::remove_all(racine); }
  void ecris(const std::string& nom, const std::string& texte) {
    fs::create_directories((fs::path(dossier) / nom).parent_path());
    std::ofstream(fs::path(dossier) / nom, std::ios::binary) << texte;
  }
  std::string rend(const std::string& nom, const std::vector<std::string>& d = {}) {
    return preprocesse(dossier, nom, d, nullptr);
  }
  // Les lignes de la faute qu'il lève.
  std::string faute(const std::string& nom) {
    try {
      rend(nom);
    } catch (const Echec& e) {
      return e.lignes;
    }
    return "(aucune faute)";
  }
  std::string racine, dossier;
};

// Macros avec et sans arguments (l'une dans une chaîne de modules), #if,
// les deux commentaires, une ligne jointe : chaque ligne rendue reste à son
// numéro, les tabulations en tête (et au milieu) gardées ; une macro
// développée a des blancs autour d'elle, comme dans cpfg.
TEST_F(Preprocesseur, RendChaqueLigneASaPlace) {
  ecris("plante.l",
        "#define N 3\n"                 // 1
        "#define FEUILLE(l) [+F(l)]\n"  // 2
        "/* un commentaire\n"           // 3
        "   sur deux lignes */\n"       // 4
        "A --> F FEUILLE(N) A\n"        // 5
        "\t\tB\tC\n"                    // 6
        "#if N > 2\n"                   // 7
        "oui\n"                         // 8
        "#else\n"                       // 9
        "non\n"                         // 10
        "#endif\n"                      // 11
        "X --> a \\\n"                  // 12
        "b \\\n"                        // 13
        "c\n"                           // 14
        "Z // fin\n");                  // 15
  EXPECT_EQ(rend("plante.l"),
            "# 1 \"plante.l\"\n"
            "\n\n\n\n"
            "A --> F  [+F( 3 )]  A\n"
            "\t\tB\tC\n"
            "\n"
            "oui\n"
            "\n\n\n"
            "X --> a b c\n"
            "\n\n"
            "Z\n");
}

// Au-delà de 32767 lignes (la borne du C90), les numéros tiennent, sans
// avertissement.
TEST_F(Preprocesseur, LongFichier) {
  std::string texte = "#define N 3\n";
  for (int k = 2; k <= 40000; ++k) texte += "A" + std::to_string(k) + "\n";
  ecris("long.l", texte + "/* fin */ N\n");
  Flux puits;
  const std::string t = preprocesse(dossier, "long.l", {}, &puits);
  EXPECT_EQ(puits.contenu(), "");
  // La marque, puis une ligne par ligne ; le commentaire devient des blancs.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 40002);
  EXPECT_EQ(t.substr(t.size() - 27), "\nA39999\nA40000\n          3\n");
}

TEST_F(Preprocesseur, MarquesAutourDUnInclus) {
  ecris("plante.l", "#define L 2\nA\n#include \"sous/feuille.l\"\nB\n");
  ecris("sous/feuille.l", "/* la feuille */\n\tF(L)\n");
  EXPECT_EQ(rend("plante.l"),
            "# 1 \"plante.l\"\n\nA\n"
            "# 1 \"sous/feuille.l\"\n\n\tF( 2 )\n"
            "# 4 \"plante.l\"\nB\n");
}

TEST_F(Preprocesseur, DefinitionsDeLaLigneDeCommande) {
  ecris("plante.l", "func(Ang_1, t) func(Len, t)\n#ifdef Len\nvu\n#endif\n");
  EXPECT_EQ(rend("plante.l", {"Ang_1=1", "Len=2"}),
            "# 1 \"plante.l\"\nfunc( 1 , t) func( 2 , t)\n\nvu\n");
  // Un nom qui n'en est pas un (le name: d'un jeu de fonctions) : refusé
  // par nous, pas par l'aide de mcpp.
  for (const char* d : {"1x=2", "a b=2", "x(=2", ""}) {
    try {
      rend("plante.l", {d});
      ADD_FAILURE() << d;
    } catch (const Echec& e) {
      EXPECT_EQ(e.lignes, std::string("D\xE9"
                                      "finition refus\xE9"
                                      "e pour le pr\xE9processeur : \xAB ") +
                              d + " \xBB (un nom du C, lettres, chiffres et _, puis =valeur)\n");
    }
  }
}

// Deux appels dans un processus : même texte (l'état de libmcpp ne reste
// pas d'un appel à l'autre, une macro définie par le premier non plus).
TEST_F(Preprocesseur, DeuxAppelsMemeTexte) {
  ecris("a.l", "#define M 1\nM\n");
  ecris("b.l", "M\n#define K(x) x x\nK(2)\n");
  const std::string a = rend("a.l"), b = rend("b.l");
  EXPECT_EQ(b, "# 1 \"b.l\"\nM\n\n2 2\n");
  for (int k = 0; k < 50; ++k) {
    EXPECT_EQ(rend("a.l"), a);
    EXPECT_EQ(rend("b.l"), b);
  }
  // Après une faute de mcpp, sa macro ne reste pas : M vaut encore 1.
  ecris("c.l", "#define M 7\n#if 1\nA\n");
  EXPECT_NE(faute("c.l"), "(aucune faute)");
  EXPECT_EQ(rend("a.l"), a);
  EXPECT_EQ(rend("b.l"), b);
}

TEST_F(Preprocesseur, AvertissementsAuPuits) {
  ecris("a.l", "A\n/* un /* dans un commentaire */\nB");
  Flux puits;
  const std::string t = preprocesse(dossier, "a.l", {}, &puits);
  EXPECT_EQ(t, "# 1 \"a.l\"\nA\n\nB\n");
  EXPECT_EQ(puits.contenu(),
            "a.l, ligne 2, colonne 1 : avertissement du pr\xE9processeur : \xAB /* \xBB dans un "
            "commentaire\n/* un /* dans un commentaire */\n^\n");
}

// Ce qu'il refuse, la première ligne du message et la ligne citée.
TEST_F(Preprocesseur, Refus) {
  std::ofstream(racine + "/dehors.l") << "X\n";
  fs::create_symlink(racine + "/dehors.l", dossier + "/lien.l");
  ecris("boucle1.l", "A\n#include \"boucle2.l\"\n");
  ecris("boucle2.l", "#include \"boucle1.l\"\n");
  std::string cascade = "#define A0 x\n";
  for (int k = 1; k <= 30; ++k)
    cascade += "#define A" + std::to_string(k) + " A" + std::to_string(k - 1) + " A" +
               std::to_string(k - 1) + "\n";
  ecris("cascade.l", cascade + "F --> A30\n");
  const struct {
    const char* texte;
    std::string attendu;
  } cas[] = {
      {"#include \"../dehors.l\"\n",
       "#include : fichier hors du dossier du mod\xE8le\n#include \"../dehors.l\"\n         ^\n"},
      {"#include \"sous/../../x.l\"\n", "#include : fichier hors du dossier du mod\xE8le\n"},
      {"A\n #include \"/etc/passwd\"\n",
       "ligne 2, colonne 11 : #include : chemin absolu, hors du dossier du mod\xE8le\n"},
      {"#include \"lien.l\"\n", "#include : fichier hors du dossier du mod\xE8le\n"},
      {"#include \"boucle1.l\"\n",
       "boucle2.l, ligne 1, colonne 10 : #include : inclusion en boucle : boucle1.l s'inclut "
       "lui-m\xEAme\n"},
      {"#include FICHIER\n",
       "#include : le nom du fichier s'\xE9"
       "crit entre guillemets\n"},
      {"\n#include \"absent.l\"\n",
       "ligne 2, colonne 11 : pr\xE9processeur : fichier \xE0 inclure introuvable : "
       "\"absent.l\"\n"},
      {"#include \"cascade.l\"\n",
       "cascade.l, ligne 32, colonne 1 : pr\xE9processeur : texte trop long (une macro qui "
       "se d\xE9veloppe sans fin, ou un mot d\xE9mesur\xE9)\n"
       "F --> A30\n^\n"},
      {"#if 1\nA\n", "pr\xE9processeur : la fin du fichier arrive avant le #endif d'un #if\n"},
      {"A --> B'(2)\n", "ligne 1, colonne 1 : pr\xE9processeur : apostrophe sans sa fermante"},
      {"#truc\n",
       "ligne 1, colonne 2 : pr\xE9processeur : directive inconnue : \"truc\"\n#truc\n ^\n"},
  };
  for (const auto& c : cas) {
    ecris("essai.l", c.texte);
    const std::string m = faute("essai.l");
    EXPECT_NE(m.find(c.attendu), std::string::npos) << c.texte << "\n" << m;
  }
  EXPECT_EQ(faute("absent.l"), "absent.l : fichier absent ou illisible\n");
}

TEST(Directives, CeQuiDemandeLePreprocesseur) {
  const struct {
    const char* texte;
    bool oui;
  } cas[] = {
      {"Lsystem: 1\naxiom: F\nF --> F+F\nendlsystem\n", false},
      {"* < #(d) : d<200 --> X\n", false},  // un # hors de la tête de ligne
      {"#define N 3\n", true},
      {"A\n  \t# include \"x\"\n", true},
      {"F /* commentaire */\n", true},
      {"F // commentaire\n", true},
      {"F \\\nG\n", true},
      {"F \\\r\nG\r\n", true},
  };
  for (const auto& c : cas) EXPECT_EQ(a_des_directives(c.texte), c.oui) << c.texte;
}

}  // namespace
