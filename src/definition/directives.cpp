#include "definition/directives.hpp"

#include <cstring>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecteurs.hpp"
#include "definition/symboles.hpp"

int analyze_clef(const char* mot) {
  static const struct {
    const char* mot;
    int code;
  } table[] = {
      {"NIVEAU", 1},       {"ORIGINE", 2},
      {"DIRECTION", 3},    {"NORMALE", 4},
      {"QUALITE", 5},      {"AXIOME", 6},
      {"ANGLE1", 8},       {"ANGLE2", 9},
      {"ANGLE3", 10},      {"FACTEUR_ALLONGEMENT", 11},
      {"FACTEUR_DILATATION", 12}, {"DIAMETRE", 13},
      {"ITERATIONS", 7},
      // Les arbres naturels.
      {"GRAINE", 14},      {"HASARD_ANGLE", 15},
      {"HASARD_PAS", 16},  {"VARIANTE", 17},
      {"TROPISME", 18},
      // L'aspect des lettres.
      {"TEXTURE", 19},     {"OBJET", 20},
  };
  for (const auto& e : table)
    if (std::strcmp(mot, e.mot) == 0) return e.code;
  return 255;
}

namespace {

// Réglage numérique : lecture, écho "%f", puis rangement.
void reglage_nombre(const char* ligne, const char* echo, double& champ, Flux& out) {
  double v;
  lis_param_float(ligne, v);
  out.texte(echo);
  out.nombre(v);
  out.car('\n');
  champ = v;
}

[[noreturn]] void valeur_refusee(const char* quoi, const char* ligne) {
  echec(std::string(quoi) + "\nzone fautive : " + ligne + "\n");
}


void reglage_graine(const char* ligne, Nature& n, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  std::uint64_t v;
  if (!lis_entier_borne(t, 4294967295u, v))
    valeur_refusee("Graine incorrecte : un entier de 0 \xE0 4294967295 est attendu", ligne);
  out.texte("Graine du hasard d\xE9" "finie \xE0 ");
  out.entier(static_cast<std::uint32_t>(v));
  out.car('\n');
  n.graine = static_cast<std::uint32_t>(v);
  n.graine_lue = true;
}

void reglage_pourcentage(const char* ligne, const char* echo, std::optional<double>& champ,
                         Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  double v = static_cast<float>(conversion_decimale(t));
  if (!est_nombre(t) || !(v >= 0 && v <= 100))
    valeur_refusee("Pourcentage incorrect : un nombre de 0 \xE0 100 est attendu", ligne);
  out.texte(echo);
  out.nombre(v);
  out.texte(" %\n");
  champ = v;
}

void reglage_tropisme(const char* ligne, Nature& n, Flux& out) {
  Dir d;
  // 77 chiffres au plus par composante : toujours fini.
  lis_param_dir(ligne, d);
  out.texte("Nouveau tropisme : ");
  affiche_Dir(out, d);
  out.car('\n');
  n.tropisme = d;
}

// LETTRE:PRODUCTION, ou LETTRE suivie de son poids : F:F[-F]F, F3:F[-F]F.
void reglage_variante(const char* ligne, Nature& n, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  const char* deux_points = std::strchr(t, ':');
  if (!est_lettre(t[0]) || !deux_points)
    valeur_refusee("Variante incorrecte : la forme est LETTRE:PRODUCTION, ou la lettre "
                   "suivie de son poids (F:F[-F]F, F3:F[-F]F)",
                   ligne);
  Variante v{t[0], 1, {}};
  std::string poids(static_cast<const char*>(t + 1), deux_points);
  std::uint64_t p = 1;
  if (!poids.empty() && (!lis_entier_borne(poids.c_str(), 1000000, p) || p == 0))
    valeur_refusee("Poids de variante incorrect : un entier de 1 \xE0 1000000 est attendu",
                   ligne);
  if (deux_points[1] == 0) valeur_refusee("Variante sans production", ligne);
  v.poids = static_cast<std::uint32_t>(p);
  std::memcpy(v.production, deux_points + 1, std::strlen(deux_points + 1) + 1);
  n.variantes.push_back(v);
  out.texte("Variante de ");
  out.car(v.motif);
  out.texte(" (poids ");
  out.entier(v.poids);
  out.texte(") => ");
  out.texte(v.production);
  out.car('\n');
}

// Un identifiant POV-Ray sûr : lettres, chiffres et soulignés, une lettre
// d'abord, 40 caractères au plus, et au moins une majuscule (les mots de
// POV-Ray sont tous en minuscules : aucun ne peut être pris).
bool identifiant_valide(const std::string& s) {
  if (s.empty() || s.size() > 40 || !est_lettre(s[0])) return false;
  bool majuscule = false;
  for (char c : s) {
    if (!est_lettre(c) && !est_chiffre(c) && c != '_') return false;
    if (c >= 'A' && c <= 'Z') majuscule = true;
  }
  return majuscule;
}

// LETTRE:Identifiant, la casse de l'identifiant gardée telle qu'écrite.
void reglage_aspect(const char* brut, const char* ligne, bool objet, Aspect& a, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  if (!symbole(t[0]).habillable || t[1] != ':')
    valeur_refusee(objet ? "Objet incorrect : la forme est LETTRE:Identifiant (L:Feuille), "
                           "pour une lettre de A \xE0 Z qui trace (ni G ni T)"
                         : "Texture incorrecte : la forme est LETTRE:Identifiant (F:Ecorce), "
                           "pour une lettre de A \xE0 Z qui trace (ni G ni T)",
                   ligne);
  const std::string nom = parametre_brut(brut).substr(2);
  if (!identifiant_valide(nom))
    valeur_refusee("Identifiant POV-Ray incorrect : lettres, chiffres et _, une lettre "
                   "d'abord, au moins une majuscule, 40 caract\xE8res au plus",
                   ligne);
  const int i = t[0] - 'A';
  (objet ? a.objet[i] : a.texture[i]) = nom;
  a.utilise = true;
  out.texte(objet ? "Objet d\xE9" "fini pour " : "Texture d\xE9" "finie pour ");
  out.car(t[0]);
  out.texte(" : ");
  out.texte(nom);
  out.car('\n');
}

}  // namespace

void modif_config(const char* brut, const char* mot, const char* ligne, int code,
                  Config& conf, Flux& out) {
  std::int32_t n;
  switch (code) {
    case 1:
    case 7:
      lis_param_nb(ligne, n);
      out.texte("Niveau de recurrence defini \xE0 ");
      out.entier(static_cast<std::uint32_t>(n));
      out.car('\n');
      conf.niveau = static_cast<std::uint32_t>(n);
      break;
    case 2: {
      Pos p;
      lis_param_pos(ligne, p);
      out.texte("Nouvelle origine : ");
      affiche_Pos(out, p);
      out.car('\n');
      conf.origine = p;
      break;
    }
    case 3:
    case 4: {
      Dir d;
      lis_param_dir(ligne, d);
      out.texte(code == 3 ? "Nouvelle direction : " : "Nouvelle normale : ");
      affiche_Dir(out, d);
      out.car('\n');
      (code == 3 ? conf.direction : conf.normale) = d;
      break;
    }
    case 5:
      lis_param_qual(ligne, n);
      out.texte("Niveau de qualit\xE9 defini \xE0 ");
      out.entier(static_cast<std::uint32_t>(n));
      out.car('\n');
      conf.qualite = static_cast<std::uint32_t>(n);
      break;
    case 6: {
      char t[LONGUEUR_MAX + 1];
      lis_param_chaine(ligne, t);
      out.texte("inscription de l'axiome ");
      out.texte(t);
      out.car('\n');
      std::memcpy(conf.axiome, t, std::strlen(t) + 1);
      break;
    }
    case 8:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle1, out);
      break;
    case 9:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle2, out);
      break;
    case 10:
      reglage_nombre(ligne, "Angle de rotation d\xE9" "fini \xE0 ", conf.angle3, out);
      break;
    case 11:
      reglage_nombre(ligne, "Facteur d'allongement d\xE9" "fini \xE0 ", conf.allongement, out);
      break;
    case 12:
      reglage_nombre(ligne, "Facteur de dilatation d\xE9" "fini ", conf.dilatation, out);
      break;
    case 13:
      reglage_nombre(ligne, "diametre d\xE9" "fini ", conf.diametre, out);
      break;
    case 14:
      reglage_graine(ligne, conf.nature, out);
      break;
    case 15:
      reglage_pourcentage(ligne, "Variation des angles d\xE9" "finie \xE0 ",
                          conf.nature.hasard_angle, out);
      break;
    case 16:
      reglage_pourcentage(ligne, "Variation des pas d\xE9" "finie \xE0 ",
                          conf.nature.hasard_pas, out);
      break;
    case 17:
      reglage_variante(ligne, conf.nature, out);
      break;
    case 18:
      reglage_tropisme(ligne, conf.nature, out);
      break;
    case 19:
    case 20:
      reglage_aspect(brut, ligne, code == 20, conf.aspect, out);
      break;
    case 255:
      echec(std::string("Ligne : ") + brut + "Motif " + mot + " non reconnu\n");
    default:
      echec(std::string("Cas normalement inaccessible - defaillance du code\n") +
            "Code de mot : " + std::to_string(code) + "\nLigne ||" + brut + "motif : " +
            mot + "\n");
  }
}


void resume_conf(Flux& out, const Config& c) {
  out.texte("\n\nResume de la config\n\n");
  out.texte("Position de depart ");
  affiche_Pos(out, c.origine);
  out.texte("\nDirection principale ");
  affiche_Dir(out, c.direction);
  out.texte("\nDirection normale ");
  affiche_Dir(out, c.normale);
  out.texte("\nQualite ");
  out.entier(c.qualite);
  out.texte("\nNombre d'iterations : ");
  out.entier(c.niveau);
  out.texte("\nAxiome de depart : ");
  out.texte(c.axiome);
  out.texte("\nAngle de rotation alpha1 : ");
  out.nombre(c.angle1);
  out.texte("\nAngle de rotation alpha2 : ");
  out.nombre(c.angle2);
  out.texte("\nAngle de rotation alpha3 : ");
  out.nombre(c.angle3);
  out.texte("\nCoefficient d'allongement : ");
  out.nombre(c.allongement);
  out.texte("\nCoefficient de dilatation : ");
  out.nombre(c.dilatation);
  out.texte("\nDiametre d'origine : ");
  out.nombre(c.diametre);
  out.car('\n');
  const Nature& n = c.nature;
  if (n.graine_lue) {
    out.texte("Graine du hasard : ");
    out.entier(n.graine);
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
  for (const Variante& v : n.variantes) {
    out.texte("Variante de ");
    out.car(v.motif);
    out.texte(" (poids ");
    out.entier(v.poids);
    out.texte(") : ");
    out.texte(v.production);
    out.car('\n');
  }
  for (int i = 0; i < 26; ++i) {
    const char lettre = static_cast<char>('A' + i);
    if (!c.aspect.texture[i].empty()) {
      out.texte("Texture de ");
      out.car(lettre);
      out.texte(" : ");
      out.texte(c.aspect.texture[i]);
      out.car('\n');
    }
    if (!c.aspect.objet[i].empty()) {
      out.texte("Objet de ");
      out.car(lettre);
      out.texte(" : ");
      out.texte(c.aspect.objet[i]);
      out.car('\n');
    }
  }
  out.car('\n');
}
