#include "definition/chargement_cpfg.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "definition/contour_cpfg.hpp"
#include "definition/couleurs_cpfg.hpp"
#include "definition/etiquettes_cpfg.hpp"
#include "definition/faute_ligne.hpp"
#include "definition/fond_cpfg.hpp"
#include "definition/lecture_cpfg.hpp"
#include "definition/lecture_fonctions_cpfg.hpp"
#include "definition/preprocesseur.hpp"
#include "definition/surface_cpfg.hpp"
#include "definition/texture_cpfg.hpp"
#include "definition/vue_cpfg.hpp"

namespace {

// Le dossier d'un chemin ("." s'il n'en a pas) et son nom.
std::string dossier_de(const std::string& chemin) {
  const std::size_t k = chemin.rfind('/');
  return k == std::string::npos ? "." : k == 0 ? "/" : chemin.substr(0, k);
}

std::string nom_de(const std::string& chemin) {
  const std::size_t k = chemin.rfind('/');
  return k == std::string::npos ? chemin : chemin.substr(k + 1);
}

std::string joint(const std::string& dossier, const std::string& nom) {
  if (nom.empty() || nom[0] == '/' || dossier == ".") return nom;
  return dossier + "/" + nom;
}

// Le texte d'un fichier du modèle, passé par le préprocesseur s'il a des
// directives (les lignes gardent leur numéro, le fichier son nom).
std::string texte_du_modele(const std::string& dossier, const std::string& chemin,
                            const std::vector<std::string>& definitions, Flux* avertissements) {
  const std::string complet = joint(dossier, chemin);
  std::ifstream f(complet, std::ios::binary);
  std::error_code e;  // un dossier s'ouvre, mais sa lecture lève
  if (!f || std::filesystem::is_directory(complet, e))
    echec(Texte("Impossible d'ouvrir le fichier ") + Saisie{complet} + "\nArret du programme\n");
  std::string texte{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  if (!a_des_directives(texte) && definitions.empty()) return texte;
  return preprocesse(dossier, chemin, definitions, avertissements);
}

// Le nom d'un programme d'environnement : la ligne executable: du .e.
std::string executable(const std::string& chemin) {
  std::ifstream f(chemin);
  std::string ligne;
  while (std::getline(f, ligne)) {
    const std::size_t k = ligne.find("executable:");
    if (k != std::string::npos) {
      std::string e = ligne.substr(k + 11);
      const std::size_t d = e.find_first_not_of(" \t");
      return d == std::string::npos ? std::string() : e.substr(d);
    }
  }
  return {};
}

// Ce que demande une suite de modules d'un successeur (ou de l'axiome) que
// Brolix ne trace pas encore : le nom à dire, vide si rien.
std::string demande(const std::vector<ModuleEcritCpfg>& ms, std::size_t k) {
  const unsigned char s = ms[k].symbole;
  const unsigned char suivant = k + 1 < ms.size() ? ms[k + 1].symbole : 0;
  if (s == '?' && ms[k].parametres.empty() && suivant == 'E') return "?E";
  return {};
}

[[noreturn]] void refuse(const std::string& fichier, const std::string& nom, Position p) {
  const char* quoi = "le programme d'environnement";
  echec(Texte() + Saisie{fichier} + ", ligne " + std::to_string(p.ligne) + ", colonne " +
        std::to_string(p.colonne + 1) + " : le module " + Saisie{nom} + " demande " + quoi +
        ", que Brolix ne trace pas encore\nArret du programme\n");
}

void cherche(const std::string& fichier, const std::vector<ModuleEcritCpfg>& ms) {
  for (std::size_t k = 0; k < ms.size(); ++k) {
    const std::string n = demande(ms, k);
    if (!n.empty()) refuse(fichier, n, ms[k].position);
  }
}

// Le principal écrit-il un appel ?(id, échelle) ? Sinon ses autres
// L-systèmes ne servent pas.
bool appelle(const LSystemeCpfg& l) {
  const auto dans = [](const std::vector<ModuleEcritCpfg>& ms) {
    for (const ModuleEcritCpfg& m : ms)
      if (m.symbole == '?' && !m.parametres.empty()) return true;
    return false;
  };
  bool oui = dans(l.axiome);
  for (const SectionCpfg* s : {&l.productions, &l.decomposition})
    for (const ProductionCpfg& p : s->productions) oui = oui || dans(p.successeur);
  return oui;
}

}  // namespace

void refuse_inconnus(const LSystemeCpfg& l) {
  cherche(l.fichier, l.axiome);
  for (const SectionCpfg* s : {&l.productions, &l.decomposition, &l.homomorphisme})
    for (const ProductionCpfg& p : s->productions) cherche(l.fichier, p.successeur);
  if (!appelle(l)) return;
  // Les L-systèmes appelés : leurs successeurs entrent dans la chaîne.
  for (const LSystemeCpfg& x : l.sous_lsystemes) {
    for (const SectionCpfg* s : {&x.productions, &x.decomposition, &x.homomorphisme})
      for (const ProductionCpfg& p : s->productions) cherche(x.fichier, p.successeur);
  }
}

void charge_cpfg(const LigneCpfg& ligne, ModeleCpfg& m, Flux* avertissements) {
  if (ligne.environnement) {
    const std::string e = executable(joint(ligne.dossier, *ligne.environnement));
    Texte t("Ce mod\xE8le a besoin d'un programme d'environnement (-e ");
    t += Saisie{*ligne.environnement};
    if (!e.empty()) {
      t += " : ";
      t += Saisie{e};
    }
    t += "), qui \xE9"
         "change avec cpfg les modules ?E pendant la d\xE9rivation ;\n"
         "Brolix ne lance pas ce processus\nArret du programme\n";
    echec(t);
  }
  const std::string lsysteme = joint(ligne.dossier, ligne.lsysteme);
  m.dossier = dossier_de(lsysteme);
  m.homomorphisme_en_sortie = ligne.homo;
  // La vue, relative au dossier du modèle comme tout nom de fichier.
  const std::string vue = joint(ligne.dossier, ligne.vue);
  m.vue.fichier = nom_de(vue);
  lis_vue_cpfg(texte_du_modele(dossier_de(vue), m.vue.fichier, {}, avertissements), m.vue.fichier,
               m.vue, avertissements);
  const std::vector<std::string> definitions = lis_fonctions_de_la_vue(m);
  m.textures = charge_textures_cpfg(m.vue, m.dossier, avertissements);
  m.lsysteme.fichier = nom_de(ligne.lsysteme);
  lis_lsysteme_cpfg(texte_du_modele(m.dossier, nom_de(ligne.lsysteme), definitions, avertissements),
                    m.lsysteme, avertissements);
  refuse_inconnus(m.lsysteme);
  m.vue.formats_etiquettes = formats_etiquettes_cpfg(m.lsysteme);
  m.vue.fond = charge_fonds_cpfg(
      m.vue.scenes_de_fond,
      [&](const std::string& nom) -> std::optional<std::string> {
        // Un dossier ou un tube est absent, comme un contour ou une fonction.
        std::error_code e;
        if (!std::filesystem::is_regular_file(joint(m.dossier, nom), e)) return std::nullopt;
        if (!std::ifstream(joint(m.dossier, nom))) return std::nullopt;
        return texte_du_modele(m.dossier, nom, {}, avertissements);
      },
      avertissements);
  m.couleurs = lis_couleurs_cpfg(ligne, avertissements);
  m.contours_lus = lis_contours_cpfg(m.dossier, m.vue.contours, avertissements);
  m.surfaces = charge_surfaces_cpfg(m.vue, dossier_de(vue));
}
