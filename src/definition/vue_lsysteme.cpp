#include "definition/vue_lsysteme.hpp"

#include <cmath>
#include <string_view>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"

namespace {

// Les directives d'aujourd'hui qui ont un sens pour la vue.
constexpr const char* MOTS_VUE[] = {
    "ANGLE1", "DIAMETRE",     "QUALITE",    "DIRECTION",          "NORMALE", "ORIGINE", "TROPISME",
    "GRAINE", "HASARD_ANGLE", "HASARD_PAS", "FACTEUR_DILATATION", "MAILLAGE"};

bool mot_de_vue(const char* mot) {
  for (const char* m : MOTS_VUE)
    if (std::string_view(m) == mot) return true;
  return false;
}

// Les mots que la vue lit, comme le message de la directive inconnue les
// écrit, pour proposer le plus proche (la vue lit sans casse).
constexpr std::string_view MOTS_PROPOSES[] = {
    "angle1", "diametre",     "qualite",    "direction",          "normale",  "origine", "tropisme",
    "graine", "hasard_angle", "hasard_pas", "facteur_dilatation", "maillage", "texture", "objet"};

// Ce qu'attend une valeur refusée, par sorte.
const char* attendu(Sorte s) {
  switch (s) {
    case Sorte::entier:
      return "Entier incorrect : un entier est attendu, \xE9"
             "crit en entier (3, -1)";
    case Sorte::nombre:
      return "Nombre incorrect : un nombre fini est attendu, \xE9"
             "crit en entier (30, -0.5, .5, "
             "1e-3)";
    default:
      return "Vecteur incorrect : trois nombres finis sont attendus, chacun \xE9"
             "crit en entier "
             "(<0,1,0>, <.5,-1,1e-3>)";
  }
}

// Un vecteur dont chaque composante est un nombre de cette notation, 1e-3
// et +2 compris, que le lecteur de l'autre notation ne prend pas : ses
// trois nombres (peut-être infinis) et vrai. Faux pour tout autre
// paramètre, laissé à ce lecteur (ses refus, ses messages).
bool vecteur_entier(const std::string& propre, const std::string& param, Dir& v) {
  char t[LONGUEUR_MAX + 1];
  try {
    lis_param_chaine(propre.c_str(), t);  // un seul paramètre
  } catch (const Echec&) {
    return false;
  }
  return param.size() <= static_cast<std::size_t>(LONGUEUR_MAX) &&
         analyse_vect_entier(t, v.x, v.y, v.z);
}

// Range le vecteur de la directive et écrit son écho, comme le lecteur de
// l'autre notation.
void range_vecteur(const Directive& d, const Dir& v, Vue& c, Flux& echo) {
  const std::string_view m = d.mot;
  echo.texte(d.echo);
  if (m == "ORIGINE") {
    c.origine = {v.x, v.y, v.z};
    affiche_Pos(echo, c.origine);
  } else {
    if (m == "DIRECTION") c.direction = v;
    if (m == "NORMALE") c.normale = v;
    if (m == "TROPISME") c.nature.tropisme = v;
    affiche_Dir(echo, v);
  }
  echo.texte(d.unite);
  echo.car('\n');
}

// Les lecteurs des directives remplissent une Config : la vue y passe, et
// en revient, par les champs qu'ils lisent (les mêmes noms des deux côtés).
template <class De, class Vers>
void copie_vue(const De& d, Vers& v) {
  v.origine = d.origine;
  v.direction = d.direction;
  v.normale = d.normale;
  v.qualite = d.qualite;
  v.diametre = d.diametre;
  v.angle1 = d.angle1;
  v.dilatation = d.dilatation;
  v.nature.graine = d.nature.graine;
  v.nature.hasard_angle = d.nature.hasard_angle;
  v.nature.hasard_pas = d.nature.hasard_pas;
  v.nature.tropisme = d.nature.tropisme;
  v.maillage = d.maillage;
}

Config en_config(const Vue& v) {
  Config c;
  copie_vue(v, c);
  return c;
}

void depuis_config(const Config& c, Vue& v) { copie_vue(c, v); }

}  // namespace

bool directive_de_vue(std::string_view mot) {
  for (std::string_view m : MOTS_PROPOSES)
    if (mot.size() == m.size() && distance_mots(mot, m, false) == 0) return true;
  return false;
}

namespace {

// Une ligne de la vue, lue jusqu'à son paramètre : son numéro, telle
// qu'écrite, sans commentaires, nettoyée ; la colonne de son mot et celle
// de sa valeur (celle du mot s'il n'y en a pas).
struct LigneVue {
  std::uint32_t numero;
  const std::string& brute;
  std::string propre;
  std::size_t debut, colonne;
  std::string param;
};

// texture N:Nom : la texture des tiges tracées à l'indice de couleur N.
void lis_texture(const LigneVue& v, LSysteme& l, Flux& echo) {
  const std::string& param = v.param;
  const std::size_t d = param.find(':');
  std::uint64_t n = 0;
  if (d == std::string::npos || !lis_entier_borne(param.substr(0, d).c_str(), 255, n))
    faute_ligne(v.numero, v.brute, v.colonne,
                "texture : la forme est INDICE:Identifiant (2:Ecorce), pour un indice de "
                "couleur de 0 \xE0 255");
  const std::string nom = param.substr(d + 1);
  if (!identifiant_valide(nom))
    faute_ligne(v.numero, v.brute, v.colonne + d + 1, IDENTIFIANT_INCORRECT);
  l.aspect.textures.push_back({static_cast<std::uint32_t>(n), nom});
  echo.texte(
      "Texture d\xE9"
      "finie pour la couleur " +
      std::to_string(n) + " : " + nom + "\n");
}

// objet X:Nom : le module X pose l'objet Nom là où est la tortue.
void lis_objet(const LigneVue& v, LSysteme& l, Flux& echo) {
  const std::string& param = v.param;
  const std::size_t d = param.find(':', param.size() > 1 && param[0] == '@' ? 2 : 1);
  const bool arob = param.size() > 1 && param[0] == '@';
  if (param.empty() || d != (arob ? 2u : 1u) || param[0] == ':' || param[0] == '(')
    faute_ligne(v.numero, v.brute, v.colonne,
                "objet : la forme est MODULE:Identifiant (L:Feuille), le module d'un "
                "caract\xE8re ou @ et un caract\xE8re");
  const NomModule m =
      arob ? arobase(static_cast<unsigned char>(param[1])) : static_cast<unsigned char>(param[0]);
  const std::string nom = param.substr(d + 1);
  if (!identifiant_valide(nom))
    faute_ligne(v.numero, v.brute, v.colonne + d + 1, IDENTIFIANT_INCORRECT);
  l.aspect.objets.push_back({m, nom});
  echo.texte(
      "Objet d\xE9"
      "fini pour " +
      texte_module(m) + " : " + nom + "\n");
}

// Un réglage, par le lecteur de sa directive dans l'autre notation ; refusé
// s'il ne lit pas la valeur tout entière, finie.
void lis_reglage(const LigneVue& v, const char* mot, LSysteme& l, Flux& echo) {
  const Directive* d = trouve_directive(mot);
  const std::string& param = v.param;
  // Un nombre se lit tout entier, fini, ou se refuse à sa colonne.
  auto refuse = [&](std::size_t place, const std::string& conseil) {
    faute_ligne(v.numero, v.brute, v.colonne + place,
                "valeur refus\xE9"
                "e" +
                    (conseil.empty() ? "" : " (" + conseil + ")"),
                std::string(attendu(d->sorte)) + "\nzone fautive : " + Saisie{v.propre} + "\n");
  };
  Dir vect;
  if (d->sorte == Sorte::vecteur && vecteur_entier(v.propre, param, vect)) {
    const double c[3] = {vect.x, vect.y, vect.z};
    for (std::size_t k = 0, place = 1; k < 3; place = param.find_first_of(",;", place) + 1, ++k)
      if (!std::isfinite(c[k])) refuse(place, "trop grand, infini");
    range_vecteur(*d, vect, l.vue, echo);
    return;
  }
  // L'écho attend que la valeur soit acceptée tout entière.
  Flux essai(-1, 4096);
  Config c = en_config(l.vue);
  try {
    modif_config(v.brute.c_str(), mot, v.propre.c_str(), analyze_clef(mot), c, essai);
  } catch (const Echec& e) {
    faute_ligne(v.numero, v.brute, v.colonne,
                "valeur refus\xE9"
                "e",
                e.texte());
  }
  // Le lecteur a pris le début d'un mot qui a l'air d'un nombre (« 0,04 »
  // lu 0) : ce qu'il n'a pas lu tout entier est refusé.
  const Lecture lue = lecture(d->sorte, param);
  if (lue.coupee) refuse(lue.place, lue.conseil);
  if (lue.infinie)
    refuse(lue.place,
           "trop grand, infini en simple pr\xE9"
           "cision");
  depuis_config(c, l.vue);
  echo.texte(essai.contenu());
}

}  // namespace

void lis_vue(std::uint32_t numero, const std::string& brute, const std::string& texte, LSysteme& l,
             Flux& echo) {
  LigneVue v{numero, brute, {}, 0, 0, {}};
  nettoie(texte.c_str(), v.propre);
  if (v.propre.empty()) return;
  char mot[LONGUEUR_MAX + 1];
  lis_mot(v.propre.c_str(), mot);
  v.debut = texte.find_first_not_of(" \t");
  const std::size_t valeur = texte.find_first_not_of(" \t", texte.find_first_of(" \t", v.debut));
  v.colonne = valeur == std::string::npos ? v.debut : valeur;
  v.param = parametre_brut(texte.c_str());
  if (std::string_view(mot) == "TEXTURE") return lis_texture(v, l, echo);
  if (std::string_view(mot) == "OBJET") return lis_objet(v, l, echo);
  if (!mot_de_vue(mot)) {
    const Proches p = mots_proches(mot, MOTS_PROPOSES, false);
    faute_ligne(numero, brute, v.debut,
                "directive inconnue apr\xE8s endlsystem : " + Saisie{mot} +
                    " (angle1, diametre, qualite, direction, normale, origine, tropisme, "
                    "graine, hasard_angle, hasard_pas, facteur_dilatation, texture, objet)" +
                    (p.mots.empty() ? "" : " ; " + voulez_vous_dire(p.mots)));
  }
  lis_reglage(v, mot, l, echo);
}

void resume_vue(Flux& out, const LSysteme& l) {
  const Vue& c = l.vue;
  out.texte("Angle par defaut : ");
  out.nombre(c.angle1);
  out.texte("\nDiametre d'origine : ");
  out.nombre(c.diametre);
  out.texte("\nCoefficient de dilatation : ");
  out.nombre(c.dilatation);
  out.texte("\nQualite ");
  out.entier(c.qualite);
  out.texte("\nPosition de depart ");
  affiche_Pos(out, c.origine);
  out.texte("\nDirection principale ");
  affiche_Dir(out, c.direction);
  out.texte("\nDirection normale ");
  affiche_Dir(out, c.normale);
  out.car('\n');
  const NatureVue& n = c.nature;
  if (n.graine) {
    out.texte("Graine du hasard : ");
    out.entier(*n.graine);
    out.car('\n');
  }
  if (n.hasard_angle) {
    out.texte("Variation des angles : ");
    out.nombre(*n.hasard_angle);
    out.texte(" %\n");
  }
  if (n.hasard_pas) {
    out.texte("Variation des pas : ");
    out.nombre(*n.hasard_pas);
    out.texte(" %\n");
  }
  if (n.tropisme) {
    out.texte("Tropisme ");
    affiche_Dir(out, *n.tropisme);
    out.car('\n');
  }
  if (c.maillage) {
    out.texte("Maillage : ");
    out.entier(*c.maillage);
    out.car('\n');
  }
  for (const auto& [i, nom] : l.aspect.textures)
    out.texte("Texture de la couleur " + std::to_string(i) + " : " + nom + "\n");
  for (const auto& [m, nom] : l.aspect.objets)
    out.texte("Objet de " + texte_module(m) + " : " + nom + "\n");
  out.car('\n');
}
