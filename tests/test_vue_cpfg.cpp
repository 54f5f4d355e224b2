// La vue cpfg : chaque commande dans son champ et dans aucun autre (toute la
// vue est comparée), les avertissements au mot près, les commandes qui
// s'ajoutent et celles que la dernière remplace, les repères de ligne.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/flux.hpp"
#include "definition/vue_cpfg.hpp"

namespace {

// Toute la vue en texte, pour comparer deux vues champ par champ.
std::string resume(const VueCpfg& v) {
  // Two views are held equal when their texts are equal. A field of VueCpfg that is not written
  // here can change without any test of this file noticing, so a new field must be added to this
  // text.
  std::ostringstream o;
  // Seventeen significant digits are enough to tell any two different doubles apart; the default
  // of six would hide small differences.
  o.precision(17);
  // The parameter is generic because positions and directions both go through it: only x, y and z
  // are needed.
  auto p = [&](const auto& x) { o << x.x << ',' << x.y << ',' << x.z << ' '; };
  auto c = [&](const Couleur& x) { o << x.r << ',' << x.g << ',' << x.b << ' '; };
  o << "angle " << v.angle << " couleur " << v.couleur_initiale << ' ' << v.couleur_initiale_dos
    << ' ' << v.increment_couleur << ' ' << v.increment_couleur_dos << ' ' << v.dos_a_part
    << " largeur " << v.largeur_initiale << ' ' << int(v.style) << ' ' << v.increment_largeur
    << " echelle " << v.echelle_initiale << ' ' << v.multiplicateur_echelle << ' '
    << v.interpretation_apres_coupe << "\nvue ";
  p(v.point_de_vue), p(v.point_vise);
  o << v.torsion << ' ' << v.perspective << ' ' << v.angle_de_vue << ' ' << v.avant << ' '
    << v.arriere << ' ' << v.facteur_echelle << " boite ";
  // The comma keeps both corners under the if. Without a box nothing is written, so an absent box
  // differs from a box of zeros.
  if (v.boite) p((*v.boite)[0]), p((*v.boite)[1]);
  o << "\nlumiere ";
  p(v.direction_lumiere);
  o << v.reflexion_diffuse << ' ' << v.surface_ambiant << ' ' << v.surface_diffus << '\n';
  // The number of lights is not written, but each one starts its own line, so a light too many or
  // too few still changes the text.
  for (const LumiereCpfg& l : v.lumieres) {
    o << "  " << l.directionnelle << ' ';
    p(l.position), c(l.ambiant), c(l.diffus), c(l.speculaire), p(l.spot);
    o << l.exposant << ' ' << l.coupure << ' ' << l.attenuation[0] << ' ' << l.attenuation[1] << ' '
      << l.attenuation[2] << '\n';
  }
  o << "rendu " << int(v.mode_rendu) << ' ' << v.polygones_concaves << ' ' << v.lignes_effilees
    << ' ' << v.cotes << ' ' << v.torsion_cylindres << "\nfichiers";
  // The prefixes f:, c:, k:, s:, t: and d: keep the lists apart: a file name stored in the wrong
  // list gives another text.
  for (const auto& [f, n] : v.fonctions) o << " f:" << f << '/' << n;
  if (v.jeu_de_fonctions) o << " jeu:" << *v.jeu_de_fonctions;
  for (const auto& [f, n] : v.courbes) o << " c:" << f << '/' << n;
  for (const auto& [id, f] : v.contours) o << " k:" << id << '/' << f;
  for (const SurfaceVueCpfg& s : v.surfaces)
    o << " s:" << s.id << '/' << s.fichier << '/' << s.taille << '/' << s.s << '/' << s.t << '/'
      << s.texture;
  // The brackets make blanks at either end of a texture line visible; the texture case below
  // relies on this to check that they are trimmed.
  for (const std::string& t : v.textures) o << " t:[" << t << ']';
  for (const std::string& f : v.scenes_de_fond) o << " d:" << f;
  o << "\ntropismes ";
  for (const TropismeCpfg& t : v.tropismes) {
    o << t.couple << ' ';
    p(t.direction);
    o << t.angle << ' ' << t.intensite << ' ' << t.elasticite << ' ' << t.pas << " ; ";
  }
  p(v.direction_tropisme);
  o << v.elasticite_initiale << ' ' << v.increment_elasticite << ' ' << v.environnement_avant;
  return o.str();
}

// La vue lue de texte, et ses avertissements.
VueCpfg lis(const std::string& texte, std::string* avertissements = nullptr) {
  // Each call starts from a default view, so nothing carries over from one case to the next. The
  // name plante.v is the one the expected warnings quote. The caller's string is replaced, not
  // extended, and with a null pointer the warnings are dropped.
  VueCpfg v;
  Flux f;
  lis_vue_cpfg(texte, "plante.v", v, &f);
  if (avertissements != nullptr) *avertissements = f.contenu();
  return v;
}

// The lambdas of the table capture nothing, which is what lets them convert to a plain function
// pointer.
struct Cas {
  const char* texte;
  void (*attendu)(VueCpfg&);  // la vue par défaut changée comme le texte doit la changer
};

}  // namespace

// The expected view is a default one changed by the lambda, so a command that also touches a field
// its lambda does not name makes the comparison fail. Render mode and shade mode write the same
// field with different numbering: render mode 7 is kept as 7, while shade mode 2 becomes 4.
TEST(VueCpfg, ChaqueCommandeDansSonChamp) {
  // An angle factor n gives 360/n degrees, so 8 gives 45 and 16 gives 22.5; it shares its field
  // with angle increment and the later line wins. A line width also chooses the style: a bare
  // number gives polygon, even after a cylinder style, the suffix s gives cylinder, and pixels
  // leaves the style alone. A wireframe line does not undo an earlier polygon.
  const Cas cas[] = {
      {"angle factor: 8", [](VueCpfg& v) { v.angle = 45; }},
      {"angle factor: 16", [](VueCpfg& v) { v.angle = 22.5; }},
      {"angle increment: 30", [](VueCpfg& v) { v.angle = 30; }},
      {"angle increment: 30\nangle factor: 4", [](VueCpfg& v) { v.angle = 90; }},
      {"angle factor: 4\nangle increment: 30", [](VueCpfg& v) { v.angle = 30; }},
      {"initial color: 3", [](VueCpfg& v) { v.couleur_initiale = v.couleur_initiale_dos = 3; }},
      {"initial color: 3 7",
       [](VueCpfg& v) { v.couleur_initiale = 3, v.couleur_initiale_dos = 7, v.dos_a_part = true; }},
      {"color increment: -2",
       [](VueCpfg& v) { v.increment_couleur = v.increment_couleur_dos = -2; }},
      {"color increment: 2 5",
       [](VueCpfg& v) { v.increment_couleur = 2, v.increment_couleur_dos = 5; }},
      {"initial line width: 0.5",
       [](VueCpfg& v) { v.largeur_initiale = 0.5, v.style = StyleLigne::polygone; }},
      {"initial line width: 3 pixels", [](VueCpfg& v) { v.largeur_initiale = 3; }},
      {"initial line width: .1 s",
       [](VueCpfg& v) { v.largeur_initiale = 0.1, v.style = StyleLigne::cylindre; }},
      {"line style: cylinder\ninitial line width: 2",
       [](VueCpfg& v) { v.largeur_initiale = 2, v.style = StyleLigne::polygone; }},
      {"line style: 3", [](VueCpfg& v) { v.style = StyleLigne::cylindre; }},
      {"line style: polygon\nline style: wireframe",
       [](VueCpfg& v) { v.style = StyleLigne::polygone; }},
      {"line width increment: 0.25", [](VueCpfg& v) { v.increment_largeur = 0.25; }},
      {"initial scale: 2\nscale multiplier: 0.5",
       [](VueCpfg& v) { v.echelle_initiale = 2, v.multiplicateur_echelle = 0.5; }},
      {"interpretation past %: off", [](VueCpfg& v) { v.interpretation_apres_coupe = false; }},
      {"viewpoint: 0, 5 ,20\nview reference point: 1,2,3",
       [](VueCpfg& v) {
         // Blanks around the commas are accepted, but the commas themselves are required: 0 0 30
         // is refused in AvertitEtSauteLaLigne.
         v.point_de_vue = {0, 5, 20}, v.point_vise = {1, 2, 3};
       }},
      {"twist: 450", [](VueCpfg& v) { v.torsion = 450; }},
      {"projection: perspective\nviewing angle: 40",
       [](VueCpfg& v) { v.perspective = true, v.angle_de_vue = 40; }},
      {"projection: perspective\nprojection: orthographic", [](VueCpfg&) {}},
      {"front distance: 10\nback distance: 40", [](VueCpfg& v) { v.avant = 10, v.arriere = 40; }},
      {"scale factor: 0.98", [](VueCpfg& v) { v.facteur_echelle = 0.98; }},
      {"scale factor: 2\nscale factor: 0", [](VueCpfg& v) { v.facteur_echelle = 1; }},
      {"box: x: -4,4 y: -2,7 z:-1, 1",
       [](VueCpfg& v) {
         // The text gives one range per axis; the view keeps two corners, first the three lower
         // bounds, then the three upper ones.
         v.boite = std::array<Pos, 2>{Pos{-4, -2, -1}, Pos{4, 7, 1}};
       }},
      {"light direction: 0,3,4",
       [](VueCpfg& v) {
         // The direction is stored with length 1: 0,3,4 has length 5, which gives 0.6 and 0.8. A
         // null direction has no such form and is refused with a warning.
         v.direction_lumiere = {0, 0.6, 0.8};
       }},
      {"diffuse reflection: 5\nsurface ambient: 0.2\nsurface diffuse: 0.5",
       [](VueCpfg& v) {
         v.reflexion_diffuse = 5, v.surface_ambiant = 0.2, v.surface_diffus = 0.5;
       }},
      {"render mode: shaded", [](VueCpfg& v) { v.mode_rendu = 5; }},
      {"render mode: 7", [](VueCpfg& v) { v.mode_rendu = 7; }},
      {"shade mode: 2", [](VueCpfg& v) { v.mode_rendu = 4; }},
      {"shade mode: 6 8", [](VueCpfg& v) { v.mode_rendu = 5; }},
      {"concave polygons: on\ntapered lines: off\ntwist of cylinders: on",
       [](VueCpfg& v) {
         v.polygones_concaves = true, v.lignes_effilees = false, v.torsion_cylindres = true;
       }},
      {"contour sides: 12", [](VueCpfg& v) { v.cotes = 12; }},
      {"polygonization level: 3", [](VueCpfg& v) { v.cotes = 16; }},
      {"function: a.func\nfunction: b.func 20\nfunction set: f.fset\nfunction: c.func",
       [](VueCpfg& v) {
         // The function set empties the list of functions read before it, so a.func and b.func go.
         // c.func comes after and stays, with 0 for the number it does not give.
         v.jeu_de_fonctions = "f.fset", v.fonctions = {{"c.func", 0}};
       }},
      {"curve: p.con\ncurve: q.con 40",
       [](VueCpfg& v) {
         // Curves add up, and one without a number gets 100, where a function gets 0.
         v.courbes = {{"p.con", 100}, {"q.con", 40}};
       }},
      {"contour: 1 leaf.con\ncontour: 2 b.con",
       [](VueCpfg& v) {
         v.contours = {{1, "leaf.con"}, {2, "b.con"}};
       }},
      {"texture:  F: leaf.png H:n L:n E:m S:  ",
       [](VueCpfg& v) { v.textures = {"F: leaf.png H:n L:n E:m S:"}; }},
      {"background scene: a.dat, b.dat;c.dat\nbackground scene: d.dat e.dat",
       [](VueCpfg& v) {
         // A second line replaces the whole list instead of adding to it: the three names of the
         // first line are gone.
         v.scenes_de_fond = {"d.dat", "e.dat"};
       }},
      {"tropism direction: 0,0,1\ninitial elasticity: 0.1\nelasticity increment: 0.02",
       [](VueCpfg& v) {
         // These three commands fill fields of the view itself and create no entry in tropismes;
         // an added entry would show in the text of resume.
         v.direction_tropisme = {0, 0, 1}, v.elasticite_initiale = 0.1,
         v.increment_elasticite = 0.02;
       }},
      {"environment display: before", [](VueCpfg& v) { v.environnement_avant = true; }},
      // Lues sans effet ni avertissement ; les blancs de tête sautés.
      {"z buffer: on\n  cue range: 1\nfont: -*-x\nshadow map: size: 9\nmin zoom: 1\nPS linecap: 1\n"
       "blob: 1\ninterpretation step: 2\nbackground color: 1 1 1\nambient light: 1\n\n \t\n",
       [](VueCpfg&) {}},
  };
  for (const Cas& k : cas) {
    std::string avertissements;
    // Declared inside the loop so that each case starts again from the defaults.
    VueCpfg attendu;
    k.attendu(attendu);
    // lis runs inside this check and fills avertissements, so the test for an empty string must
    // come after it.
    EXPECT_EQ(resume(lis(k.texte, &avertissements)), resume(attendu)) << k.texte;
    EXPECT_EQ(avertissements, "") << k.texte;
  }
}

TEST(VueCpfg, LesCommandesQuiSAjoutent) {
  const VueCpfg v =
      lis("light: V: 0 1 0 D 0.5 0.5 0.5\n"
          "light: O:-4.0 5.0 8.0 A:0 0 0 P: -4 -4 -8 2 30 T: 1, 0.5, 0 S: 0.1 0.2 0.3\n"
          "light:\n"
          "tropism: T: 0,1,0 E: 0.2\n"
          "torque:  T: 0.0 0.0 1.0 A: 9 I: 2 S: 0.5\n"
          "tropism: T: 1 0 0 A:90\n"
          "surface: l leaf.s 1 10 6\nsurface: w bud.s 1.5 3\nsurface: z z.s 2 4 5 1\n");
  // ASSERT stops the test here on a wrong count; the indexing below would otherwise read past the
  // end of the vector.
  ASSERT_EQ(v.lumieres.size(), 3u);
  EXPECT_TRUE(v.lumieres[0].directionnelle);
  // Colours are compared exactly, against float literals: a double 0.1 would not equal 0.1f.
  EXPECT_EQ(v.lumieres[0].diffus, (Couleur{0.5f, 0.5f, 0.5f}));
  const LumiereCpfg& o = v.lumieres[1];
  EXPECT_FALSE(o.directionnelle);
  EXPECT_EQ(o.position.x, -4);
  EXPECT_EQ(o.position.z, 8);
  EXPECT_EQ(o.ambiant, (Couleur{0, 0, 0}));
  EXPECT_EQ(o.speculaire, (Couleur{0.1f, 0.2f, 0.3f}));
  // P: takes five numbers: three for the spot direction, then the exponent 2 and the cutoff 30.
  EXPECT_EQ(o.spot.z, -8);
  EXPECT_EQ(o.exposant, 2);
  EXPECT_EQ(o.coupure, 30);
  // The values of T: may be separated by commas as well as by blanks.
  EXPECT_EQ(o.attenuation[1], 0.5);
  EXPECT_EQ(v.lumieres[2].position.z, 1);  // sans O: ni V:, un point en 0,0,1
  // La première lumière donne la direction.
  EXPECT_EQ(v.direction_lumiere.y, 1);
  ASSERT_EQ(v.tropismes.size(), 3u);  // une numérotation pour les deux
  // Both commands fill the same list, and couple tells them apart: false for tropism, true for
  // torque.
  EXPECT_FALSE(v.tropismes[0].couple);
  EXPECT_EQ(v.tropismes[0].elasticite, 0.2);
  EXPECT_TRUE(v.tropismes[1].couple);
  EXPECT_EQ(v.tropismes[1].intensite, 2);
  EXPECT_EQ(v.tropismes[1].pas, 0.5);
  EXPECT_EQ(v.tropismes[2].angle, 90);
  EXPECT_EQ(v.tropismes[2].direction.x, 1);
  ASSERT_EQ(v.surfaces.size(), 3u);
  // Only the line of files is kept from the summary, from its first word to the end of the line.
  const std::string r = resume(v), fichiers = r.substr(r.find("fichiers"));
  // The count of numbers after the file decides their meaning. One would be missing its
  // neighbours, so read them as here: 1 10 6 is size, s and t, with texture -1; 1.5 3 is size and
  // texture, with s and t at 0; 2 4 5 1 gives all four.
  EXPECT_EQ(fichiers.substr(0, fichiers.find('\n')),
            "fichiers s:l/leaf.s/1/10/6/-1 s:w/bud.s/1.5/0/0/3 s:z/z.s/2/4/5/1");
}

TEST(VueCpfg, AvertitEtSauteLaLigne) {
  // The text read, then the full warning: file, line, column and reason, the line repeated, and a
  // caret under the column. The column counts from 1, so column 18 puts 17 blanks before the
  // caret. When something is missing at the end, as in the tropism without T:, the column is one
  // past the last character.
  const struct {
    const char* texte;
    // Accents are Latin-1 bytes. The literals are cut right after \xE9 because the e that follows
    // is a hexadecimal digit and would be swallowed by the escape.
    const char* avertissement;
  } cas[] = {
      {"angle increment: ?",
       "plante.v, ligne 1, colonne 18 : valeur incorrecte pour angle increment:, ligne ignor\xE9"
       "e : un nombre est attendu\nangle increment: ?\n                 ^\n"},
      {"  angle incremnt: 30",
       "plante.v, ligne 1, colonne 3 : commande inconnue, ligne ignor\xE9"
       "e : angle incremnt: ; voulez-vous dire angle increment: ?\n  angle incremnt: 30\n  ^\n"},
      {"rotate 90",
       "plante.v, ligne 1, colonne 1 : commande inconnue, ligne ignor\xE9"
       "e : rotate 90\nrotate 90\n^\n"},
      {"viewpoint: 0 0 30",
       "plante.v, ligne 1, colonne 14 : valeur incorrecte pour viewpoint:, ligne ignor\xE9"
       "e : trois nombres s\xE9par\xE9s par des virgules sont attendus (0,0,1)\nviewpoint: 0 0 "
       "30\n             ^\n"},
      {"light: V: 1 1 D: 0.5",
       "plante.v, ligne 1, colonne 15 : valeur incorrecte pour light:, ligne ignor\xE9"
       "e : trois nombres sont attendus\nlight: V: 1 1 D: 0.5\n              ^\n"},
      {"light: X: 1 1 1",
       "plante.v, ligne 1, colonne 8 : valeur incorrecte pour light:, ligne ignor\xE9"
       "e : O:, V:, A:, D:, S:, P: ou T: est attendu\nlight: X: 1 1 1\n       ^\n"},
      {"tropism: E: 0.2",
       "plante.v, ligne 1, colonne 16 : valeur incorrecte pour tropism:, ligne ignor\xE9"
       "e : la direction T: x y z est attendue\ntropism: E: 0.2\n               ^\n"},
      {"contour sides: 2",
       "plante.v, ligne 1, colonne 16 : valeur incorrecte pour contour sides:, ligne ignor\xE9"
       "e : un entier d'au moins 3 est attendu\ncontour sides: 2\n               ^\n"},
      {"render mode: glossy",
       "plante.v, ligne 1, colonne 14 : valeur incorrecte pour render mode:, ligne ignor\xE9"
       "e : wireframe, filled, flat, interpolated, shaded, fast, shadows ou un chiffre de 1 \xE0"
       " 7 est attendu\nrender mode: glossy\n             ^\n"},
  };
  for (const auto& k : cas) {
    std::string avertissements;
    const VueCpfg v = lis(k.texte, &avertissements);
    // The whole output is compared, so a second warning for the same line would fail too.
    EXPECT_EQ(avertissements, k.avertissement) << k.texte;
    EXPECT_EQ(resume(v), resume(VueCpfg{})) << k.texte;  // rien de la ligne n'est pris
  }
  // Les autres mauvaises valeurs, sans le texte : la valeur d'avant reste.
  for (const char* t :
       {"angle factor: 0", "initial color: -1", "initial color: 2 x", "twist: a",
        "viewing angle: 180", "initial scale: 0", "box: x: 1,2 y: 3,4", "surface: leaf leaf.s 1",
        "surface: l leaf.s", "light direction: 0,0,0", "polygonization level: 0", "shade mode: 9",
        "tapered lines:", "function:", "contour: a leaf.con", "texture:", "tropism: T: 0 1 A: x"}) {
    // The list holds limits as well as malformed text: an angle factor of 0 would divide 360 by
    // zero, a viewing angle of 180 is already too wide, and a box without its z range is refused
    // whole.
    std::string avertissements;
    EXPECT_EQ(resume(lis(t, &avertissements)), resume(VueCpfg{})) << t;
    // Only the presence of a warning is required here; its wording may change without breaking
    // this loop.
    EXPECT_NE(avertissements, "") << t;
  }
}

TEST(VueCpfg, ReperesDeLigne) {
  std::string avertissements;
  const VueCpfg v =
      lis("scale factor: 2\n# 7 \"commun.v\" 1\n\nzoom: 3\n#define X 1\nx: 1\n", &avertissements);
  // The command placed before the marker is still read into the same view.
  EXPECT_EQ(v.facteur_echelle, 2);
  // Après le repère, la ligne 7 de commun.v ; une autre directive compte
  // pour une ligne.
  EXPECT_EQ(avertissements.substr(0, avertissements.find(':')), "commun.v, ligne 8, colonne 1 ");
  // This is the second warning, for x: its number 10 shows that #define was counted although it
  // gave no warning itself.
  EXPECT_NE(avertissements.find("commun.v, ligne 10, colonne 1 : commande inconnue"),
            std::string::npos);
  // Sans repère, le fichier nommé depuis la ligne 1, \r\n comme \n.
  lis("\r\nscale factor: 0.5\r\nzoom 2\r\n", &avertissements);
  EXPECT_EQ(avertissements,
            "plante.v, ligne 3, colonne 1 : commande inconnue, ligne ignor\xE9"
            "e : zoom 2\nzoom 2\n^\n");
}
