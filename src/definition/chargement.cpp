#include "definition/chargement.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/directives.hpp"
#include "definition/lecteurs.hpp"
#include "definition/lecture_lsysteme.hpp"

void modif_regle(const char* brut, const char* ligne, const char* mot, Regle*& list, Flux& out) {
  if (std::strlen(mot) != 1)
    echec(std::string("Le motif doit \xEAtre de longueur 1\n") + "Motif trop long (" + Saisie{mot} +
          ") dans " + Saisie{ligne} + "\nErreur sur la ligne ||" + Saisie{brut} + "\n");
  char c = mot[0];
  if (!est_lettre(c))
    echec(std::string("Le motif doit \xEAtre une lettre\n") + "Motif errone (" + Saisie{mot} +
          ") dans " + Saisie{ligne} + "\nErreur sur la ligne ||" + Saisie{brut} + "\n");
  if (existe(c, list))
    echec(std::string("Double d\xE9"
                      "finition de la regle ") +
          c + "\nErreur fatale!\n");
  char production[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, production);
  list = ajoute(c, production, list);
  out.texte("Motif ");
  out.car(c);
  out.texte(" => ");
  out.saisie(production);
}

Texte avertissement_lecture(std::uint32_t numero, const std::string& ecrit, const Lecture& l) {
  Texte m =
      "ligne " + std::to_string(numero) + " : \xAB " + Saisie{ecrit} + " \xBB lu comme " + l.valeur;
  if (!l.conseil.empty()) m += " (" + l.conseil + ")";
  return m + "\n";
}

namespace {

// Au terminal, le refus d'un mot-clé inconnu propose le plus proche (en
// minuscules, comme on les écrit) après ses lignes de toujours.
void mot_inconnu(const char* brut, const char* mot) {
  std::vector<std::string> minuscules;
  for (const Directive& d : directives()) {
    std::string m = d.mot;
    for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    minuscules.push_back(std::move(m));
  }
  const std::vector<std::string_view> connus(minuscules.begin(), minuscules.end());
  const Proches p = mots_proches(mot, connus, false);
  if (p.mots.empty()) return;
  echec("Ligne : " + Saisie{brut} + "Motif " + Saisie{mot} + " non reconnu\n" +
        voulez_vous_dire(p.mots) + "\n");
}

}  // namespace

void traite(const char* brut, const char* ligne, Config& conf, Regle*& list, Flux& echo,
            std::uint32_t numero, Flux* avertissements) {
  if (ligne[0] == 0) return;
  char mot[LONGUEUR_MAX + 1];
  lis_mot(ligne, mot);
  if (ligne[1] == ' ') {
    echo.car('\n');
    modif_regle(brut, ligne, mot, list, echo);
  } else {
    // L'écho d'une règle n'a pas de fin de ligne : au terminal, celui de la
    // directive qui la suit ne s'y colle pas ; un fichier ou un tube reçoit
    // les octets de toujours.
    echo.finit_ligne();
    if (avertissements && analyze_clef(mot) == 255) mot_inconnu(brut, mot);
    modif_config(brut, mot, ligne, analyze_clef(mot), conf, echo);
    // La valeur est lue comme toujours ; au terminal, on dit seulement
    // qu'elle ne l'a été qu'en partie.
    const Directive* d = trouve_directive(mot);
    if (avertissements && d && d->sorte != Sorte::autre) {
      const std::string ecrit = parametre_brut(brut);
      const Lecture l = lecture(d->sorte, ecrit);
      if (l.coupee)
        ecris_avertissement(echo, *avertissements, avertissement_lecture(numero, ecrit, l));
    }
  }
}

namespace {

// Ce qui fait d'une ligne la répétition de la précédente : la ligne
// nettoyée, et pour une directive qui garde la casse écrite (texture,
// objet) le paramètre dans sa casse (Ecorce et ECORCE sont deux textures).
void cle_de_repetition(const char* brut, const std::string& propre, std::string& cle) {
  cle = propre;
  char mot[LONGUEUR_MAX + 1];
  lis_mot(propre.c_str(), mot);
  const Directive* d = trouve_directive(mot);
  if (d && d->casse_ecrite) {
    cle += '\0';
    cle += parametre_brut(brut);
  }
}

}  // namespace

bool charge_flux(std::FILE* f, Config& conf, Regle*& list, Flux& echo,
                 std::vector<std::string>* lsysteme, Flux* avertissements) {
  std::string precedente;
  std::string propre, cle;
  // Une ligne du format d'aujourd'hui, et son numéro dans le fichier.
  auto ligne = [&](const char* brut, std::uint32_t numero) {
    // Lue en entier, la ligne ne vaut que jusqu'à un éventuel octet nul.
    nettoie(brut, propre);
    // Le blanc final que laisse un commentaire ou une fin de ligne blanche
    // ne compte pas dans la limite.
    std::size_t longueur = propre.size();
    if (longueur > 0 && propre.back() == ' ') --longueur;
    if (longueur > static_cast<std::size_t>(LONGUEUR_MAX))
      echec(std::string("Ligne trop longue : 79 caracteres au plus hors commentaires et "
                        "blancs\nErreur sur la ligne ||") +
            Saisie{brut} + "\n");
    cle_de_repetition(brut, propre, cle);
    if (cle != precedente) traite(brut, propre.c_str(), conf, list, echo, numero, avertissements);
    precedente.swap(cle);
  };
  // Tant que la notation n'est pas reconnue, les lignes attendent.
  Detecteur detecteur;
  bool decide = lsysteme == nullptr;
  std::vector<std::string> attente;
  char* brut = nullptr;
  std::size_t taille = 0;
  std::uint32_t lues = 0;  // les lignes lues ; celles qui attendent sont les premières
  // Le tampon de getline est rendu quelle que soit l'issue.
  std::unique_ptr<char*, void (*)(char**)> garde(&brut, [](char** b) { std::free(*b); });
  for (;;) {
    errno = 0;
    ssize_t n = getline(&brut, &taille, f);
    // Une erreur de lecture peut couper une ligne que getline rend quand
    // même : l'indicateur d'erreur est regardé après chaque lecture. Sans
    // fin de fichier ni erreur notée, getline a manqué de mémoire.
    if (std::ferror(f) || (n < 0 && !std::feof(f))) {
      if (errno == ENOMEM) throw std::bad_alloc();
      echec("Erreur de lecture pendant le chargement!\n");
    }
    if (n < 0) break;
    ++lues;
    // La marque d'ordre des octets qu'un éditeur met en tête d'un fichier
    // UTF-8 n'est pas du texte : sans elle, la première ligne se lit comme
    // on la voit.
    if (lues == 1 && n >= 3 && std::memcmp(brut, "\xEF\xBB\xBF", 3) == 0) {
      std::memmove(brut, brut + 3, static_cast<std::size_t>(n - 3) + 1);
      n -= 3;
    }
    if (decide) {
      ligne(brut, lues);
      continue;
    }
    std::string lue(brut, static_cast<std::size_t>(n));
    const Detecteur::Verdict v = detecteur.voit(lue);
    attente.push_back(std::move(lue));
    if (v == Detecteur::lsysteme) {
      // La notation des livres : tout le fichier va à son lecteur.
      lsysteme->swap(attente);
      for (;;) {
        errno = 0;
        n = getline(&brut, &taille, f);
        if (std::ferror(f) || (n < 0 && !std::feof(f))) {
          if (errno == ENOMEM) throw std::bad_alloc();
          echec("Erreur de lecture pendant le chargement!\n");
        }
        if (n < 0) return true;
        lsysteme->emplace_back(brut, static_cast<std::size_t>(n));
      }
    }
    if (v == Detecteur::ancien) {
      for (std::size_t k = 0; k < attente.size(); ++k)
        ligne(attente[k].c_str(), static_cast<std::uint32_t>(k + 1));
      attente.clear();
      decide = true;
    }
  }
  for (std::size_t k = 0; k < attente.size(); ++k)
    ligne(attente[k].c_str(), static_cast<std::uint32_t>(k + 1));
  return false;
}

bool charge(const char* nom, Config& conf, Regle*& list, Flux& echo, struct stat* lu,
            std::vector<std::string>* lsysteme, Flux* avertissements) {
  std::FILE* f = std::fopen(nom, "r");
  if (!f) echec("Impossible d'ouvrir le fichier!\n");
  try {
    // Identité du fichier réellement lu, pour refuser de l'écraser ensuite :
    // sans elle, la course s'arrête.
    if (lu && ::fstat(::fileno(f), lu) != 0) {
      if (errno == ENOMEM) throw std::bad_alloc();
      echec("Erreur de lecture pendant le chargement!\n");
    }
    const bool livres = charge_flux(f, conf, list, echo, lsysteme, avertissements);
    if (std::fclose(f) != 0) {
      f = nullptr;
      echec("BEEEP : ERREUR DE CLOTURE\n");
    }
    return livres;
  } catch (...) {
    if (f) std::fclose(f);
    throw;
  }
}
