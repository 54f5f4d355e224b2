#include "scene.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const MESSAGE_NON_FINI =
    "Valeur non finie dans la scene (inf ou nan) : arret du programme\n";

// POV-Ray refuse un nombre de plus de 255 caractères (signe non compté).
constexpr std::size_t CHIFFRES_MAX_POVRAY = 255;

// Vrai si les deux points pourraient s'écrire pareil : un écart d'une
// composante au-delà de 1e-5 (relatif aux grands nombres) sépare sûrement
// les textes à six décimales, sans les comparer.
bool proches(Pos a, Pos b) {
  auto loin = [](double u, double v) { return std::fabs(u - v) > 1e-5 * (1 + std::fabs(u)); };
  return !(loin(a.x, b.x) || loin(a.y, b.y) || loin(a.z, b.z));
}

// Même point pour POV-Ray : mêmes textes, à ceci près que -0.000000 et
// 0.000000 sont le même nombre.
bool meme_point_ecrit(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::size_t i = 1, j = 1;  // après '<'
  for (int k = 0; k < 3; ++k) {
    std::size_t fa = a.find_first_of(",>", i), fb = b.find_first_of(",>", j);
    std::string_view ca = a.substr(i, fa - i), cb = b.substr(j, fb - j);
    if (ca != cb) {
      if (ca.size() > 0 && ca[0] == '-') ca.remove_prefix(1);
      if (cb.size() > 0 && cb[0] == '-') cb.remove_prefix(1);
      if (ca != "0.000000" || cb != "0.000000") return false;
    }
    i = fa + 1;
    j = fb + 1;
  }
  return true;
}

bool fini(Pos p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void header_pov(Flux& out) {
  out.texte(
      "// ****************************************************\n"
      "// * Fichier include cree par Brolix                  *\n"
      "// * disponible en open-source sur                    *\n"
      "// * https://brolix.example.org                       *\n"
      "// * Programmation les contributeurs de Brolix        *\n"
      "// * Contact : brolix@example.org                     *\n"
      "// ****************************************************\n\n"
      "#declare Arbre=union {\n");
}

namespace {

// Mémo du texte d'un point : une tige part souvent du bout de la précédente
// ou du point où "]" ramène la tortue. Fonction pure : mémoriser ne change
// rien au texte. Comparaison au bit près (-0 et 0 s'écrivent autrement).
struct TextePoint {
  Pos p{};
  bool valide = false;
  std::size_t n = 0;
  char texte[3 * TAILLE_MAX_F + 8];
};

bool memes_bits(const Pos& a, const Pos& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Cherche p dans le mémo ; sinon l'écrit dans la case qui n'est pas garde.
int texte_point(TextePoint (&memo)[2], int garde, Pos p) {
  for (int i = 0; i < 2; ++i)
    if (memo[i].valide && memes_bits(memo[i].p, p)) return i;
  int i = garde == 0 ? 1 : 0;
  TextePoint& m = memo[i];
  m.p = p;
  m.valide = true;
  m.n = formate_Pos(m.texte, p);
  return i;
}

}  // namespace

void trace_tige(Flux& out, std::uint32_t qualite, Pos debut, Pos fin, double rayon) {
  if (!fini(debut) || !fini(fin) || !std::isfinite(rayon)) echec(MESSAGE_NON_FINI);
  static TextePoint memo[2];
  static int dernier_bout = 0;
  static double rayon_memo = 0;
  static char r[TAILLE_MAX_F];
  static std::size_t nr = 0;
  if (nr == 0 || std::memcmp(&rayon, &rayon_memo, sizeof rayon) != 0) {
    rayon_memo = rayon;
    nr = static_cast<std::size_t>(ecris_f(r, rayon) - r);
  }
  if (nr - (r[0] == '-') > CHIFFRES_MAX_POVRAY)
    echec("Valeur trop grande pour POV-Ray dans la scene : arret du programme\n");
  // Le début garde le bout de la tige précédente ; le bout garde le début.
  int ia = texte_point(memo, dernier_bout, debut);
  int ib = texte_point(memo, ia, fin);
  dernier_bout = ib;
  std::string_view va(memo[ia].texte, memo[ia].n), vb(memo[ib].texte, memo[ib].n);
  std::string_view vr(r, nr);
  switch (qualite) {
    case 3:
      out.texte("\tsphere { ");
      out.texte(va);
      out.texte(" , ");
      out.texte(vr);
      out.texte(" }\n");
      [[fallthrough]];
    case 2:
      out.texte("\tsphere { ");
      out.texte(vb);
      out.texte(" , ");
      out.texte(vr);
      out.texte(" }\n");
      break;
    default:
      break;
  }
  // Deux bouts identiques à six décimales : POV-Ray refuserait tout le fichier.
  if (proches(debut, fin) && meme_point_ecrit(va, vb)) return;
  out.texte("\tcylinder { ");
  out.texte(va);
  out.texte(" , ");
  out.texte(vb);
  out.texte(" , ");
  out.texte(vr);
  out.texte(" }\n");
}

void resize(Flux& out, Pos coin_max, Pos coin_min) {
  float ex = static_cast<float>(coin_max.x - coin_min.x);
  float ey = static_cast<float>(coin_max.y - coin_min.y);
  float ez = static_cast<float>(coin_max.z - coin_min.z);
  float m = ex > ey ? ex : ey;
  m = m > ez ? m : ez;
  if (!std::isfinite(m)) echec(MESSAGE_NON_FINI);
  out.texte("\tscale 1/");
  out.nombre(m);
  out.car('\n');
}

void fin_pov(Flux& out) { out.texte("}\n// fin de la definition de l'arbre "); }

void appelle_moulinette(const Config& conf, const char* sortie, const Regle* list,
                        Pile& pile, const struct stat* entree) {
  Tortue t{initPos(0, 0, 0), conf.direction, conf.normale, conf.diametre};
  Pos coin_max = t.position;
  Pos coin_min = t.position;
  FichierScene fichier(sortie, entree);
  Flux& s = fichier.flux();
  header_pov(s);
  Flux& out = console();
  out.texte("on lance la moulinette\n");
  Reglages r = prepare_reglages(conf);
  moulinette(r, 0, s, list, conf.axiome, t, coin_max, coin_min, pile);
  out.texte("\nfin de la moulinette\n");
  resize(s, coin_max, coin_min);
  if (!fini(conf.origine)) echec(MESSAGE_NON_FINI);
  s.texte("\ttranslate ");
  affiche_Pos(s, conf.origine);
  s.car('\n');
  fin_pov(s);
  fichier.ferme();
}
