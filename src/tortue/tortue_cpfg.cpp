/*
 * Interprets a cpfg string fed one module at a time, changing the turtle and returning what each
 * module traces or reports. A module passes through up to three stages: it is dropped while a cut
 * branch is being skipped, else offered to the pending prefix, else read on its own. The prefix,
 * the skip and the unclosed segment live in TortueCpfg between calls, so modules must come in
 * string order on the same turtle. That turtle has to be built from the settings it is used with,
 * and finit_cpfg must end the run or a last segment still pending is lost.
 */
#include "tortue/tortue_cpfg.hpp"

#include <algorithm>
#include <cmath>

#include "base/erreur.hpp"
#include "tortue/anneau_cpfg.hpp"
#include "tortue/cylindre_cpfg.hpp"
#include "tortue/gestes_cpfg.hpp"
#include "tortue/surface_tortue_cpfg.hpp"
#include "tortue/tropismes_cpfg.hpp"

namespace {

constexpr double DEGRE = 3.141592653589793 / 180;

std::int32_t couleur_de_depart(std::uint32_t c) { return static_cast<std::int32_t>(c % 256); }

// Converting a float outside the int32 range is undefined, so the value is first held within ±2e9,
// which fits. NaN would pass through clamp; dessine_cpfg has stopped on it before. The fraction is
// dropped: 2.9 gives 2.
std::int32_t entier(float v) { return static_cast<std::int32_t>(std::clamp(v, -2e9f, 2e9f)); }

void attend(TortueCpfg& t, const char* prefixe) {
  // No terminating zero is written: n_prefixe alone tells how much of prefixe counts, and complete
  // reads the second character only when the length exceeds 1.
  t.n_prefixe = 0;
  while (prefixe[t.n_prefixe]) {
    t.prefixe[t.n_prefixe] = prefixe[t.n_prefixe];
    ++t.n_prefixe;
  }
}

// Un @x inconnu : dit une fois par symbole, puis sauté en silence.
void inconnu(TortueCpfg& t, unsigned char s, PasCpfg& pas) {
  if (t.averti[s]) return;
  t.averti[s] = true;
  const char nom[3] = {'@', static_cast<char>(s), 0};
  note_cpfg(pas, PasCpfg::inconnu, nom);
}

// Le contour de @# : l'id, s'il est dans la vue ; sinon le cercle (0).
std::int32_t contour(const VueCpfg& v, const float* p, std::uint8_t n) {
  const std::int32_t id = n ? entier(p[0]) : 0;
  for (const auto& [c, fichier] : v.contours)
    if (c == id) return id;
  return 0;
}

// Le module qui suit un @ seul.
void arobase(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n,
             PasCpfg& pas) {
  EtatTortueCpfg& e = t.etat;
  const VueCpfg& v = *r.vue;
  switch (s) {
    case 'M':
      if (n >= 2) e.position = {p[0], p[1], n > 2 ? p[2] : 0.0};
      break;
    case 'v': horizontale_cpfg(e); break;
    case 'R':
      if (n >= 2) oriente_cpfg(e, p, n);
      break;
    case ';':
    case ',': {
      const double pas_dos = s == ';' ? v.increment_couleur_dos : -v.increment_couleur_dos;
      const double c = n ? p[0] : e.couleur_dos + pas_dos;
      // fmod keeps the sign of its operand, hence the correction on the next line: -3 becomes 253,
      // and 260 becomes 4. Working in double avoids an integer overflow on large parameters.
      const double m = std::fmod(std::trunc(c), 256.0);
      e.couleur_dos = static_cast<std::int32_t>(m < 0 ? m + 256 : m);
      break;
    }
    case 'D':
      if (n)
        e.echelle = p[0];
      else
        attend(t, "@D");
      break;
    case '!': e.cotes = n ? static_cast<std::uint32_t>(std::max(entier(p[0]), 3)) : 8; break;
    case '#': e.contour = contour(v, p, n); break;
    case 'o': sort_cpfg(pas, rond_cpfg(r, e, TraceCpfg::disque, r.vers_spectateur, p, n)); break;
    case 'c': sort_cpfg(pas, rond_cpfg(r, e, TraceCpfg::disque, e.u, p, n)); break;
    case 'O': sort_cpfg(pas, rond_cpfg(r, e, TraceCpfg::sphere, e.u, p, n)); break;
    case 'L': etiquette_cpfg(r, t, p, n, pas); break;
    // Parameters come on the last character of a name. One of these letters with parameters is
    // therefore a finished, unknown name; without them it starts a longer one.
    case 'T':
    case 'G':
    case 'P':
    case 'b':
    case 'm':
      if (n)
        inconnu(t, s, pas);
      else
        attend(t, s == 'T' ? "@T" : s == 'G' ? "@G" : s == 'P' ? "@P" : s == 'b' ? "@b" : "@m");
      break;
    case 'Z':
    case 'Y':
    case 'S':
    case 'I':
    case 'J': break;  // sans effet sur la géométrie
    default: inconnu(t, s, pas);
  }
}

// Le module qui suit @T : les élasticités des mouvements, la texture.
void tropisme(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n,
              PasCpfg& pas) {
  EtatTortueCpfg& e = t.etat;
  const std::int32_t id = n ? entier(p[0]) : 0;
  // Ids count from 1. The bound is the size of mouvements, yet it also guards elasticites, because
  // both hold one entry per tropism of the view, in the same order.
  const bool mouvement = id >= 1 && static_cast<std::size_t>(id) <= r.mouvements.size();
  switch (s) {
    case 's':
      if (mouvement) e.elasticites[id - 1] = n > 1 ? p[1] : 0.0;
      break;
    case 'i':
    case 'd':
      if (mouvement) {
        const double d = n > 1 ? p[1] : r.mouvements[id - 1].pas;
        e.elasticites[id - 1] += s == 'i' ? d : -d;
      }
      break;
    case 'x':
      e.texture = id >= 1 && static_cast<std::size_t>(id) <= r.vue->textures.size() ? id : 0;
      break;
    case 'p':
    case 'f': break;  // la torsion n'est pas suivie : rien à réaligner
    default: {
      const char nom[4] = {'@', 'T', static_cast<char>(s), 0};
      note_cpfg(pas, PasCpfg::inconnu, nom);
    }
  }
}

// Un module que la tortue ne sait pas encore tracer : son préfixe et s.
void refuse(PasCpfg& pas, const char* prefixe, unsigned char s) {
  char nom[4] = {prefixe[0], prefixe[1], 0, 0};
  nom[prefixe[1] ? 2 : 1] = static_cast<char>(s);
  note_cpfg(pas, PasCpfg::refuse, nom);
}

// Le module qui complète le préfixe en attente ; faux s'il ne le complète
// pas (le préfixe est alors fini sans lui, et le module lu seul).
bool complete(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n,
              PasCpfg& pas) {
  const char a = t.prefixe[0], b = t.n_prefixe > 1 ? t.prefixe[1] : '\0';
  // The prefix is cleared before the module is handled, since arobase may set a longer one: @ then
  // T leaves "@T" waiting. Clearing it afterwards would erase that.
  t.n_prefixe = 0;
  if (a == '~') {
    surface_tortue_cpfg(r, t, s, p, n, pas);
    return true;
  }
  if (a == '?') {
    // ?P ?H ?L ?U : remplis par le tour des requêtes, rien à tracer.
    if (s == 'Q') refuse(pas, "?", s);
    return s == 'P' || s == 'H' || s == 'L' || s == 'U' || s == 'Q' || s == 'E';
  }
  switch (b) {
    case 0: arobase(r, t, s, p, n, pas); return true;
    case 'T': tropisme(r, t, s, p, n, pas); return true;
    case 'D':
      // Returning false sends the module on to simple, so after a bare @D an F still draws.
      if (s != 'i' && s != 'd') return false;  // @D sans paramètre : ignoré
      {
        const double k = n ? p[0] : r.vue->multiplicateur_echelle;
        t.etat.echelle = s == 'i' ? t.etat.echelle * k : t.etat.echelle / k;
      }
      return true;
    case 'G': cylindre_cpfg(r, t, s, p, n, pas); return true;
    case 'P':
      if (s == 'S' || s == 'C' || s == 'D')
        carreau_tortue_cpfg(t, s, p, n, pas);
      else
        inconnu(t, 'P', pas);
      return true;
    case 'b':
      if (s == 'o' || s == 'c')
        sort_cpfg(pas, anneau_cpfg(r, t.etat, s == 'o' ? r.vers_spectateur : t.etat.u, p, n));
      else
        inconnu(t, 'b', pas);
      return true;
    default: return true;  // @mo, @mc : l'export d'autrefois, sans effet
  }
}

// Un module hors de tout préfixe.
void simple(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p, std::uint8_t n,
            PasCpfg& pas) {
  switch (s) {
    case 'F':
    case 'f':
    case 'G':
    case 'g':
      // The pending segment must close first: it takes its end width from the present state, and
      // t.segment holds just one. avance_cpfg receives no pas, so it could not send the old
      // segment out.
      ferme_segment_cpfg(r, t, pas);
      avance_cpfg(r, t, s, p, n);
      if (s == 'F' || s == 'f') bout_de_pas_cpfg(r, t);
      break;
    case '[':
    case ']':
      // Closing comes before branche_cpfg because ] brings back the saved width, which would
      // otherwise become the end width of the branch's last segment.
      ferme_segment_cpfg(r, t, pas);
      branche_cpfg(t, s, pas);
      break;
    case '{':
    case '}': ferme_segment_cpfg(r, t, pas); [[fallthrough]];
    case '.':
      if (!cylindre_ancien_cpfg(r, t, s, p, n, pas)) polygone_cpfg(t, s, p, n, pas);
      break;
    case '@':
    case '~':
      ferme_segment_cpfg(r, t, pas);
      attend(t, s == '@' ? "@" : "~");
      break;
    case '?':
      if (!n) {
        attend(t, "?");
        break;
      }
      // ?(id,s) et $ : le segment en cours finit à la largeur de son tronçon.
      ferme_segment_cpfg(r, t, pas);
      appelle_cpfg(t.appels, t.etat.echelle, t.etat.largeur, p, n);
      break;
    case '$':
      ferme_segment_cpfg(r, t, pas);
      retourne_cpfg(t.appels, t.etat.echelle, t.etat.largeur);
      break;
    case '+':
    case '-':
    case '&':
    case '^':
    case '/':
    case '\\':
    case '|': virage_cpfg(r, t.etat, s, p, n); break;
    // These leave the pending segment open; closing it here would fix its end width before the new
    // one is set.
    case ';':
    case ',':
    case '#':
    case '!':
    case '_': regle_cpfg(r, t.etat, s, p, n); break;
    case '%':
      if (!r.vue->interpretation_apres_coupe) {
        t.saute = true;
        t.saut_profondeur = 0;
      }
      break;
    default: break;  // tout autre symbole : rien à tracer
  }
}

// Après % : tout est sauté jusqu'au ] de la branche, qui se lit.
bool sautee(TortueCpfg& t, unsigned char s) {
  if (!t.saute) return false;
  if (s == '[') {
    ++t.saut_profondeur;
  } else if (s == ']') {
    // At depth 0 this ] belongs to the cut branch: skipping ends and false lets the ] be read
    // normally. In % F [ F ] F ] the depth goes 0, 1, 0, and the last ] restores the state.
    if (t.saut_profondeur == 0) return t.saute = false;
    --t.saut_profondeur;
  }
  return true;
}

PasCpfg module(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
               std::uint8_t n) {
  PasCpfg pas;
  if (sautee(t, s)) return pas;
  if (t.n_prefixe && complete(r, t, s, p, n, pas)) return pas;
  simple(r, t, s, p, n, pas);
  return pas;
}

}  // namespace

ReglagesCpfg prepare_reglages_cpfg(const VueCpfg& vue, double unite_pixel) {
  ReglagesCpfg r;
  r.vue = &vue;
  r.virage = {std::sin(vue.angle * DEGRE), std::cos(vue.angle * DEGRE)};
  r.unite_pixel = unite_pixel;
  const Dir d{vue.point_de_vue.x - vue.point_vise.x, vue.point_de_vue.y - vue.point_vise.y,
              vue.point_de_vue.z - vue.point_vise.z};
  const double l = std::sqrt(prodScal(d, d));
  r.vers_spectateur = l > 0 ? Dir{d.x / l, d.y / l, d.z / l} : Dir{0, 0, 1};
  for (const TropismeCpfg& m : vue.tropismes) {
    MouvementCpfg x;
    x.couple = m.couple;
    const double lt = std::sqrt(prodScal(m.direction, m.direction));
    // A direction (0, 3, 4) with intensity 2 gives i = 1 and t = (0, 0.6, 0.8). A null direction
    // leaves t at zero instead of dividing by its length.
    const double i = std::clamp(m.intensite, -1.0, 1.0);
    if (lt > 0) x.t = {m.direction.x / lt * i, m.direction.y / lt * i, m.direction.z / lt * i};
    x.angle = !m.couple && m.angle != 0;
    x.sin_a = std::sin(m.angle * DEGRE);
    x.cos_a = m.couple ? 1 : std::cos(m.angle * DEGRE);
    x.pas = m.pas;
    r.mouvements.push_back(x);
  }
  return r;
}

TortueCpfg tortue_cpfg(const ReglagesCpfg& r) {
  const VueCpfg& v = *r.vue;
  TortueCpfg t;
  t.etat.largeur = v.largeur_initiale;
  t.etat.echelle = v.echelle_initiale;
  t.etat.couleur = couleur_de_depart(v.couleur_initiale);
  t.etat.couleur_dos =
      couleur_de_depart(v.dos_a_part ? v.couleur_initiale_dos : v.couleur_initiale);
  t.etat.cotes = std::max<std::uint32_t>(v.cotes, 3);
  t.etat.elasticite = v.elasticite_initiale;
  for (const TropismeCpfg& m : v.tropismes) t.etat.elasticites.push_back(m.elasticite);
  return t;
}

PasCpfg dessine_cpfg(const ReglagesCpfg& r, TortueCpfg& t, unsigned char s, const float* p,
                     std::uint8_t n) {
  // All parameters are checked before the turtle changes, even for modules that a % then skips.
  for (std::uint8_t k = 0; k < n; ++k)
    if (!std::isfinite(p[k])) echec(MESSAGE_NON_FINI);
  return module(r, t, s, p, n);
}

PasCpfg finit_cpfg(const ReglagesCpfg& r, TortueCpfg& t) {
  PasCpfg pas;
  t.n_prefixe = 0;
  ferme_segment_cpfg(r, t, pas);
  return pas;
}
