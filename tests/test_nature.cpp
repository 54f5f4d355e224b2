// Arbres naturels : lecture des directives, tirage des variantes en
// proportion des poids, variations, tropisme, et des tirages qui ne
// dépendent que du lieu d'un symbole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "base/hasard.hpp"
#include "definition/chargement.hpp"
#include "definition/coherence.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "derivation/moulinette.hpp"
#include "tortue/tortue.hpp"

namespace {

// Une ligne de directive, comme la lit le chargement ; rend l'écho.
std::string directive(const char* brut, Config& c) {
  // The cleaned copy and the raw line are both kept, because modif_config receives the two. The
  // refusals below quote the line in upper case, yet identifiers such as Ecorce_2 must come back
  // with their case intact.
  std::string propre;
  nettoie(brut, propre);
  char mot[80];
  lis_mot(propre.c_str(), mot);
  Flux echo;
  modif_config(brut, mot, propre.c_str(), analyze_clef(mot), c, echo);
  return echo.contenu();
}

// Each call starts from a new Config, so no case inherits a setting from the one before. The text
// returned on acceptance matches no expected refusal, so a value let through by mistake shows up
// as a clear mismatch.
std::string refus(const char* brut) {
  Config c;
  try {
    directive(brut, c);
  } catch (const Echec& e) {
    return e.lignes;
  }
  return "(acceptée)";
}

}  // namespace

// One Config serves the whole test, so later checks see what earlier lines stored: the variants
// add up, while a second seed replaces the first.
TEST(Nature, Directives) {
  Config c;
  // 4294967295 is the largest 32-bit unsigned value; the next integer is refused in
  // ValeursRefusees. The expected literal is cut after \xE9 because the following f is a
  // hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(directive("graine 4294967295\n", c),
            "Graine du hasard d\xE9"
            "finie \xE0 4294967295\n");
  EXPECT_EQ(c.nature.graine, 4294967295u);
  EXPECT_EQ(directive("Hasard_Angle 12.5\n", c),
            "Variation des angles d\xE9"
            "finie \xE0 12.500000 %\n");
  EXPECT_EQ(directive("hasard_pas 0\n", c),
            "Variation des pas d\xE9"
            "finie \xE0 0.000000 %\n");
  EXPECT_EQ(directive("tropisme <0,-0.5,0>\n", c),
            "Nouveau tropisme : <0.000000,-0.500000,0.000000>\n");
  EXPECT_EQ(directive("variante f:f[-f]f\n", c), "Variante de F (poids 1) => F[-F]F\n");
  // Digits between the letter and the colon are the weight: f12:ff gives F weight 12, whereas f:
  // alone gives weight 1.
  EXPECT_EQ(directive("variante f12:ff\n", c), "Variante de F (poids 12) => FF\n");
  // Two lines for the same letter make two entries, in reading order, so index 1 is the one of
  // weight 12.
  EXPECT_EQ(c.nature.variantes.size(), 2u);
  EXPECT_EQ(c.nature.variantes[1].poids, 12u);
  // La dernière ligne l'emporte.
  directive("graine 7\n", c);
  EXPECT_EQ(c.nature.graine, 7u);
}

TEST(Nature, ValeursRefusees) {
  const std::string graine = "Graine incorrecte : un entier de 0 \xE0 4294967295 est attendu\n";
  const std::string pourcent = "Pourcentage incorrect : un nombre de 0 \xE0 100 est attendu\n";
  const std::string forme =
      "Variante incorrecte : la forme est LETTRE:PRODUCTION, ou la lettre suivie de son "
      "poids (F:F[-F]F, F3:F[-F]F)\n";
  const std::string poids =
      "Poids de variante incorrect : un entier de 1 \xE0 1000000 est attendu\n";
  // The cases sit on or just past the limits: 4294967296, 100.5, and weights 0 and 1000001. What
  // stands between the letter and the colon decides the message: Fx:F is refused for its weight,
  // while FF[-F]F has no colon and is refused for its form.
  const std::pair<const char*, std::string> cas[] = {
      {"graine 4294967296", graine + "zone fautive : GRAINE 4294967296\n"},
      {"graine -1", graine + "zone fautive : GRAINE -1\n"},
      {"graine 12a", graine + "zone fautive : GRAINE 12A\n"},
      {"hasard_angle 100.5", pourcent + "zone fautive : HASARD_ANGLE 100.5\n"},
      {"hasard_angle -1", pourcent + "zone fautive : HASARD_ANGLE -1\n"},
      {"hasard_pas 1e9", pourcent + "zone fautive : HASARD_PAS 1E9\n"},
      {"hasard_pas dix", pourcent + "zone fautive : HASARD_PAS DIX\n"},
      {"variante FF[-F]F", forme + "zone fautive : VARIANTE FF[-F]F\n"},
      {"variante +:F", forme + "zone fautive : VARIANTE +:F\n"},
      {"variante F0:F", poids + "zone fautive : VARIANTE F0:F\n"},
      {"variante F1000001:F", poids + "zone fautive : VARIANTE F1000001:F\n"},
      {"variante Fx:F", poids + "zone fautive : VARIANTE FX:F\n"},
      {"variante F:", "Variante sans production\nzone fautive : VARIANTE F:\n"},
  };
  for (auto& [ligne, attendu] : cas) EXPECT_EQ(refus(ligne), attendu) << ligne;
  // Sans valeur : l'erreur des paramètres, comme pour toute directive.
  EXPECT_EQ(refus("graine").substr(0, 15), "Pas de param\xE8tr");
}

TEST(Nature, VariantesSansRegleEtLettresManquantes) {
  ListeRegles l;
  add_regles_standards(l.tete);
  l.tete = ajoute('F', "F", l.tete);
  // X appears only in a production and Q only as the letter of variants, so the two possible gaps
  // are both covered. Q comes twice but must be reported once.
  std::vector<Variante> v = {{'F', 1, "FX"}, {'Q', 2, "F"}, {'Q', 1, "F"}};
  Flux f;
  // The result is 1 although two messages are written, so it must not be read as a count of the
  // messages.
  EXPECT_EQ(incoherence(f, l.tete, v), 1);
  EXPECT_EQ(f.contenu(),
            "La regle d'evolution de X n'existe pas\n"
            "La variante de Q n'a pas de regle d'evolution\n");
}

TEST(Nature, FrequencesSelonLesPoids) {
  // Sur 200000 lieux voisins, chaque production sort en proportion de son
  // poids : 1, 3 et 6 sur 10, à moins d'un demi-point près.
  ListeRegles l;
  // The ordinary rule takes part in the draw with weight 1 beside its variants. The total is 1 + 3
  // + 6 = 10, hence the expected shares 0.1, 0.3 and 0.6.
  l.tete = ajoute('A', "a", l.tete);
  std::vector<Variante> v = {{'A', 3, "b"}, {'A', 6, "c"}};
  const Productions g = prepare_productions(l.tete, v);
  std::map<char, int> n;
  const std::uint64_t racine = lieu_racine(1);
  const int tirages = 200000;
  // The three productions start with different letters, so the first character is enough to tell
  // which one was drawn.
  for (int i = 0; i < tirages; ++i)
    ++n[production_choisie(g, 'A', lieu_enfant(racine, static_cast<std::uint64_t>(i)))[0]];
  // For independent draws the standard deviation is at most about 0.0011 here (p = 0.6, n =
  // 200000), so 0.005 leaves more than four deviations. The root place is fixed.
  EXPECT_NEAR(n['a'] / double(tirages), 0.1, 0.005);
  EXPECT_NEAR(n['b'] / double(tirages), 0.3, 0.005);
  EXPECT_NEAR(n['c'] / double(tirages), 0.6, 0.005);
}

TEST(Nature, LeLieuNeDependQueDuChemin) {
  // Allonger la fin d'une production ne change ni les variantes tirées ni
  // les lieux des symboles d'avant : la dérivation livre le même début.
  auto derive = [](const char* prod) {
    ListeRegles l;
    add_regles_standards(l.tete);
    l.tete = ajoute('F', "F", l.tete);
    l.tete = ajoute('A', prod, l.tete);
    std::vector<Variante> v = {{'A', 2, "F[+A]"}, {'A', 1, "FF[-A]"}};
    const Productions g = prepare_productions(l.tete, v);
    std::vector<std::pair<char, std::uint64_t>> s;
    // The place is recorded with each symbol, so the comparison below fails on a shifted place
    // even when the letters are the same.
    moulinette<true>(g, 6, "A", lieu_racine(9), [&](char c, std::uint64_t lieu) {
      s.push_back({c, lieu});
    });
    return s;
  };
  // The two productions differ only by the F[*A] added at the end of the second; the variants, the
  // depth and the root place are identical.
  auto court = derive("F[+A][-A]");
  auto long_ = derive("F[+A][-A]F[*A]");
  // Tout ce que donne le premier A de la production est commun.
  std::size_t commun = 0;
  while (commun < court.size() && commun < long_.size() && court[commun] == long_[commun]) ++commun;
  // Full equality cannot be asked for, since the sequences part once the first lengthened
  // production reaches its added end. A quarter of the short one is a lower bound showing that the
  // shared start is substantial.
  EXPECT_GT(commun, court.size() / 4);
  // Une autre graine : d'autres tirages.
  ListeRegles l;
  l.tete = ajoute('A', "A", l.tete);
  std::vector<Variante> v = {{'A', 1, "B"}};
  // Rule and variant both weigh 1, so two unrelated seeds should disagree about half the time,
  // near 32 places out of 64. A seed without effect would give 0, and the threshold of 16 lies
  // well between.
  const Productions g = prepare_productions(l.tete, v);
  int differents = 0;
  for (int i = 0; i < 64; ++i)
    differents += production_choisie(g, 'A', lieu_enfant(lieu_racine(1), i)) !=
                  production_choisie(g, 'A', lieu_enfant(lieu_racine(2), i));
  EXPECT_GT(differents, 16);
}

TEST(Nature, SansVariationNiTropismeCommeAvant) {
  // Variations à zéro : dessine_nature fait au bit près ce que fait
  // dessine_caract, quel que soit le lieu.
  Config c;
  c.angle1 = 25;
  c.angle2 = 72;
  c.angle3 = 33;
  ReglagesTortue r = prepare_reglages(c);
  // b is initialised from a in the same declaration, so both turtles start with the same bits.
  // Each has its own stack, so that a restored state comes from its own path.
  Tortue a{{0, 0, 0}, {0.2, 1, 0.1}, {0, 0.1, 1}, 0.2}, b = a;
  Pile pa, pb;
  const std::string symboles = "F+F-(F)*F/GTRF&~$^[F+F]F";
  for (int i = 0; i < 2000; ++i) {
    // The 24 symbols are replayed in a loop without resetting the turtles, so a tiny difference at
    // one step is carried into the next ones. Each full pass closes the square bracket it opens.
    char s = symboles[static_cast<std::size_t>(i) % symboles.size()];
    const std::optional<Tige> x = dessine_caract(r, s, a, pa);
    const std::optional<Tige> y =
        dessine_nature(r, s, b, pb, lieu_enfant(77, static_cast<std::uint64_t>(i)));
    // This must stay a fatal assertion: *y is read below after testing x alone, which is valid
    // only if both are present together.
    ASSERT_EQ(x.has_value(), y.has_value());
    // Comparing bytes is stricter than comparing doubles with ==, since it also tells 0.0 from
    // -0.0.
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    if (x) {
      const Tige &ta = *x, &tb = *y;
      // Champ par champ : la structure a des octets de remplissage.
      ASSERT_EQ(std::memcmp(&ta.debut, &tb.debut, sizeof ta.debut), 0) << i;
      ASSERT_EQ(std::memcmp(&ta.fin, &tb.fin, sizeof ta.fin), 0) << i;
      ASSERT_EQ(std::memcmp(&ta.rayon, &tb.rayon, sizeof ta.rayon), 0) << i;
      ASSERT_EQ(std::memcmp(&ta.normale, &tb.normale, sizeof ta.normale), 0) << i;
      ASSERT_EQ(ta.matiere, tb.matiere) << i;
    }
  }
}

TEST(Nature, Variations) {
  // Chaque virage et chaque pas varient dans les bornes demandées.
  Config c;
  c.angle1 = 30;
  c.nature.hasard_angle = 50;
  c.nature.hasard_pas = 20;
  ReglagesTortue r = prepare_reglages(c);
  double min_angle = 1e9, max_angle = 0, min_pas = 1e9, max_pas = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t lieu = lieu_enfant(5, static_cast<std::uint64_t>(i));
    // A new turtle at the origin, heading along +y, is made for each draw. The angle can then be
    // measured from the y axis, and the end of the segment gives the step length directly.
    Tortue t{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.2};
    Pile p;
    dessine_nature(r, '+', t, p, lieu);
    // Turning by a around +z takes the heading (0,1,0) to (-sin a, cos a, 0); negating x therefore
    // gives back a positive angle.
    double a = std::atan2(-t.direction.x, t.direction.y) * 180 / 3.141592653589793;
    min_angle = std::min(min_angle, a);
    max_angle = std::max(max_angle, a);
    const Tige tige = *dessine_nature(r, 'F', t, p, lieu);
    double l = std::sqrt(
        prodScal({tige.fin.x, tige.fin.y, tige.fin.z}, {tige.fin.x, tige.fin.y, tige.fin.z}));
    min_pas = std::min(min_pas, l);
    max_pas = std::max(max_pas, l);
  }
  // These check that the limits are nearly reached, not just respected: 30 degrees plus or minus
  // 50 % gives 15 to 45, and a step of 1 plus or minus 20 % gives 0.8 to 1.2. Fewer draws would
  // leave the extremes too far from the limits for these tolerances.
  EXPECT_NEAR(min_angle, 15, 0.1);
  EXPECT_NEAR(max_angle, 45, 0.1);
  EXPECT_NEAR(min_pas, 0.8, 0.001);
  EXPECT_NEAR(max_pas, 1.2, 0.001);
}

TEST(Nature, TropismeVersT) {
  // Vers le sol : chaque pas penche un peu plus vers -y, la longueur du pas
  // et le repère (cap, normale perpendiculaires) restent.
  Config c;
  // The heading starts level and at a right angle to the tropism, so the whole bend from
  // horizontal to nearly vertical is covered.
  c.direction = {1, 0, 0};
  c.normale = {0, 0, 1};
  c.nature.tropisme = {0, -0.2, 0};
  ReglagesTortue r = prepare_reglages(c);
  Tortue t{{0, 0, 0}, c.direction, c.normale, 0.2};
  Pile p;
  double pente = 0;
  for (int i = 0; i < 30; ++i) {
    const Tige tige = *dessine_nature(r, 'F', t, p, 0);
    double dy = tige.fin.y - tige.debut.y;
    // With a constant step length, dy can only fall as the heading bends down. The small slack
    // absorbs rounding once the heading is almost vertical and dy hardly changes.
    EXPECT_LE(dy, pente + 1e-12) << i;
    pente = dy;
    EXPECT_NEAR(prodScal(t.direction, t.direction), 1, 1e-12);
    EXPECT_NEAR(prodScal(t.direction, t.normale), 0, 1e-12);
  }
  EXPECT_LT(t.direction.y, -0.9);
  // Cap parallèle au tropisme, ou tropisme nul : rien ne bouge.
  Tortue u{{0, 0, 0}, {0, -1, 0}, {0, 0, 1}, 0.2};
  Tortue u0 = u;
  // Parallel vectors define no plane to bend in, and a null tropism gives no direction. The bytes
  // must be untouched, so even a renormalisation that altered the last bit would fail.
  penche(u, {0, -0.2, 0});
  EXPECT_EQ(std::memcmp(&u, &u0, sizeof u), 0);
  penche(u, {0, 0, 0});
  EXPECT_EQ(std::memcmp(&u, &u0, sizeof u), 0);
}

TEST(Aspect, DirectivesEtRefus) {
  Config c;
  // The letter is put in upper case but the identifier keeps its case, and the text from % onward
  // is dropped.
  EXPECT_EQ(directive("texture f:Ecorce_2 % bois\n", c),
            "Texture d\xE9"
            "finie pour F : Ecorce_2\n");
  EXPECT_EQ(directive("Objet  l:feuilleVerte\n", c),
            "Objet d\xE9"
            "fini pour L : feuilleVerte\n");
  EXPECT_EQ(c.aspect.texture['F' - 'A'], "Ecorce_2");
  EXPECT_EQ(c.aspect.objet['L' - 'A'], "feuilleVerte");
  directive("texture F:Jeune\n", c);
  EXPECT_EQ(c.aspect.texture['F' - 'A'], "Jeune");
  // Deux lignes qui ne diffèrent que par la casse de l'identifiant : deux
  // textures, la seconde l'emporte (la lecture ne la prend pas pour une
  // répétition).
  char fichier[] = "texture F:Ecorce\ntexture F:ECORCE\nobjet L:Feuille\nobjet L:Feuille\n";
  // The size leaves out the terminating zero of the array, so the reader meets the end of the file
  // right after the last newline.
  std::FILE* f = fmemopen(fichier, sizeof fichier - 1, "r");
  Config d;
  ListeRegles l;
  Flux echo;
  charge_flux(f, d, l.tete, echo);
  std::fclose(f);
  EXPECT_EQ(d.aspect.texture['F' - 'A'], "ECORCE");
  // Three echoes for four lines: the exact repeat of the objet line is not echoed again, while
  // Ecorce and ECORCE count as different lines.
  EXPECT_EQ(echo.contenu(),
            "Texture d\xE9"
            "finie pour F : Ecorce\nTexture d\xE9"
            "finie pour F : ECORCE\n"
            "Objet d\xE9"
            "fini pour L : Feuille\n");
  const std::string lettre_t =
      "Texture incorrecte : la forme est LETTRE:Identifiant (F:Ecorce), pour une lettre de A "
      "\xE0 Z qui trace (ni G ni T)\n";
  const std::string lettre_o =
      "Objet incorrect : la forme est LETTRE:Identifiant (L:Feuille), pour une lettre de A "
      "\xE0 Z qui trace (ni G ni T)\n";
  const std::string ident =
      "Identifiant POV-Ray incorrect : lettres, chiffres et _, une lettre d'abord, au moins "
      "une majuscule, 40 caract\xE8res au plus\n";
  // The identifier has to be judged on the raw text: sphere is refused for lack of a capital,
  // although the quoted line shows SPHERE. The last case is 41 characters long, one over the
  // limit.
  const std::pair<const char*, std::string> cas[] = {
      {"texture +:Ecorce", lettre_t + "zone fautive : TEXTURE +:ECORCE\n"},
      {"texture 1:Ecorce", lettre_t + "zone fautive : TEXTURE 1:ECORCE\n"},
      {"texture G:Ecorce", lettre_t + "zone fautive : TEXTURE G:ECORCE\n"},
      {"objet T:Feuille", lettre_o + "zone fautive : OBJET T:FEUILLE\n"},
      {"objet Feuille", lettre_o + "zone fautive : OBJET FEUILLE\n"},
      {"objet LL:Feuille", lettre_o + "zone fautive : OBJET LL:FEUILLE\n"},
      {"texture F:", ident + "zone fautive : TEXTURE F:\n"},
      {"texture F:2Ecorce", ident + "zone fautive : TEXTURE F:2ECORCE\n"},
      {"texture F:Eco-rce", ident + "zone fautive : TEXTURE F:ECO-RCE\n"},
      {"texture F:sphere", ident + "zone fautive : TEXTURE F:SPHERE\n"},
      {"objet L:Feuille\xE9", ident + "zone fautive : OBJET L:FEUILLE\xE9\n"},
      {"objet L:A2345678901234567890123456789012345678901",
       ident + "zone fautive : OBJET L:A2345678901234567890123456789012345678901\n"},
  };
  for (auto& [ligne, attendu] : cas) EXPECT_EQ(refus(ligne), attendu) << ligne;
  EXPECT_EQ(refus("objet").substr(0, 15), "Pas de param\xE8tr");
}
