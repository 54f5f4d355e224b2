// La marche à blanc qui note où reprendre la marche des tronçons cpfg : sa
// boîte et la tortue de chaque reprise ont les bits de la marche de
// dessine_cpfg, module par module (ses pas et virages courants ne passent
// pas par elle) ; ce qui ne se découpe pas le dit.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <string>

#include "course/reprises_cpfg.hpp"
#include "definition/modele_cpfg.hpp"
#include "tortue/tortue_cpfg.hpp"

namespace {

// "F(2)+(90)@O" : chaque caractère est un module, ses paramètres entre
// parenthèses juste après lui.
ChaineCpfg chaine(const std::string& texte) {
  ChaineCpfg c;
  for (std::size_t i = 0; i < texte.size();) {
    c.symboles.push_back(static_cast<unsigned char>(texte[i++]));
    std::uint8_t n = 0;
    if (i < texte.size() && texte[i] == '(') {
      ++i;
      while (texte[i - 1] != ')') {
        char* fin;
        c.valeurs.push_back(std::strtof(texte.c_str() + i, &fin));
        i = static_cast<std::size_t>(fin - texte.c_str()) + 1;
        ++n;
      }
    }
    c.nombres.push_back(n);
  }
  return c;
}

bool memes(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool memes(Pos a, Pos b) { return memes(a.x, b.x) && memes(a.y, b.y) && memes(a.z, b.z); }
bool memes(Dir a, Dir b) { return memes(a.x, b.x) && memes(a.y, b.y) && memes(a.z, b.z); }

// La tortue d'une reprise contre celle de la marche de dessine_cpfg.
void compare(const TortueCpfg& a, const TortueCpfg& b, const std::string& ou) {
  const EtatTortueCpfg &x = a.etat, &y = b.etat;
  EXPECT_TRUE(memes(x.position, y.position) && memes(x.h, y.h) && memes(x.l, y.l) &&
              memes(x.u, y.u) && memes(x.largeur, y.largeur) && x.couleur == y.couleur)
      << ou;
  ASSERT_EQ(a.en_cours, b.en_cours) << ou;
  if (!a.en_cours) return;
  const TraceCpfg &s = a.segment, &t = b.segment;
  EXPECT_TRUE(s.genre == t.genre && memes(s.debut, t.debut) && memes(s.fin, t.fin) &&
              memes(s.rayon_debut, t.rayon_debut) && memes(s.rayon_fin, t.rayon_fin) &&
              memes(s.normale, t.normale) && s.couleur == t.couleur && s.cotes == t.cotes)
      << ou;
}

struct Cas {
  const char* chaine;
  bool decoupable;
};

TEST(ReprisesCpfg, LesBitsDeLaMarcheModuleParModule) {
  const Cas table[] = {
      {"-F+F-F-FF+F+F-F+F+F-F-FF+F+F-F-F+F-F-FF+F+F-F", true},
      {"F[+F]F[-F[&F]^F]F", true},
      {"F&F^F/F\\F|F|F", true},
      {"FfGgF(2)+fF(0.5)G", true},
      // Des modules hors de la marche rapide entre deux pas : le segment en
      // attente s'écrit dans la tortue avant eux.
      {"F;F,F!(0.3)F#(0.2)F_(0.1)F+(30)F-(12.5)F", true},
      {"F@O(0.5)F@o(1)F@cF", true},
      {"F{.F.+F.+F.}F+F", true},
      {"F%F[+F]F", true},
      {"F@XF", false},  // un module inconnu : un avertissement
      {"F]F", false},   // un ] sans [ : un avertissement
      {"F~cF", false},  // une surface posée
      {"F@GsF@GeF", false},
  };
  for (const double angle : {90.0, 22.5}) {
    for (const StyleLigne style : {StyleLigne::pixel, StyleLigne::cylindre}) {
      for (const bool effilees : {false, true}) {
        VueCpfg vue;
        vue.angle = angle;
        vue.style = style;
        vue.lignes_effilees = effilees;
        const ReglagesCpfg r = prepare_reglages_cpfg(vue);
        for (const Cas& cas : table) {
          const ChaineCpfg c = chaine(cas.chaine);
          ReprisesCpfg reprises;
          reprises.pas = 1;
          const Boite b = marche_a_blanc_cpfg(r, c, reprises);
          EXPECT_EQ(reprises.possible, cas.decoupable) << cas.chaine;
          if (cas.decoupable) {
            ASSERT_EQ(reprises.reprises.size(), c.symboles.size());
          }
          TortueCpfg t = tortue_cpfg(r);
          Boite voulue{t.etat.position, t.etat.position};
          std::bitset<256> couleurs;
          std::size_t v = 0;
          for (std::size_t k = 0; k < c.symboles.size(); ++k) {
            const std::string ou = std::string(cas.chaine) + ", module " + std::to_string(k);
            if (cas.decoupable) {
              const RepriseCpfg& x = reprises.reprises[k];
              EXPECT_EQ(x.module, k) << ou;
              EXPECT_EQ(x.valeur, v) << ou;
              EXPECT_EQ(x.couleurs, couleurs) << ou;
              compare(x.tortue, t, ou);
            }
            const PasCpfg p = dessine_cpfg(r, t, c.symboles[k], c.valeurs.data() + v, c.nombres[k]);
            for (std::uint8_t i = 0; i < p.n; ++i) couleurs.set(p.traces[i].couleur);
            v += c.nombres[k];
            elargit(voulue, t.etat.position);
          }
          EXPECT_TRUE(memes(b.coin_min, voulue.coin_min) && memes(b.coin_max, voulue.coin_max))
              << cas.chaine;
        }
      }
    }
  }
}

// Une reprise tous les pas modules, la première au début ; une chaîne
// immense n'en a pas plus de 4096.
TEST(ReprisesCpfg, UneRepriseParPas) {
  EXPECT_EQ(pas_des_troncons(100, 7), 7u);
  EXPECT_EQ(pas_des_troncons(100, 20000), 8192u);
  EXPECT_EQ(pas_des_troncons(100'000'000, 1), 100'000'000u / 4096 + 1);
  const ChaineCpfg c = chaine("F+F+F+F+F+F+F+F+F+F");
  ReprisesCpfg reprises;
  reprises.pas = 7;
  const VueCpfg vue;
  marche_a_blanc_cpfg(prepare_reglages_cpfg(vue), c, reprises);
  ASSERT_EQ(reprises.reprises.size(), 3u);
  EXPECT_EQ(reprises.reprises[1].module, 7u);
  EXPECT_EQ(reprises.reprises[2].module, 14u);
}

}  // namespace
