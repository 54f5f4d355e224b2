/*
 * Builds the text of a fault on a source line and stops on it. Both message functions write their
 * own heading, then share avec_la_ligne for the message, the quoted line and the marker; the
 * faute_ functions pass that text to echec.
 */
#include "definition/faute_ligne.hpp"

#include "base/erreur.hpp"

namespace {

// « message », la ligne telle qu'écrite (une saisie), un repère sous la
// colonne, à la suite de l'en-tête t.
Texte avec_la_ligne(Texte t, const std::string& brute, std::size_t colonne, const Texte& message) {
  t.ajoute(message);
  t += '\n';
  t += Saisie{brute};
  t += '\n';
  t.repere(colonne);
  t += "^\n";
  return t;
}

}  // namespace

// Columns count from 0 in the code and from 1 in the heading, while the marker keeps the raw
// value: numero 3 and colonne 4 read "Ligne 3, colonne 5".
Texte message_ligne(std::uint32_t numero, const std::string& brute, std::size_t colonne,
                    const Texte& message, const Texte& suite) {
  Texte t = avec_la_ligne(
      "Ligne " + std::to_string(numero) + ", colonne " + std::to_string(colonne + 1) + " : ", brute,
      colonne, message);
  t.ajoute(suite);
  return t;
}

void faute_ligne(std::uint32_t numero, const std::string& brute, std::size_t colonne,
                 const Texte& message, const Texte& suite) {
  // The header declares this function noreturn, so echec must not come back.
  echec(message_ligne(numero, brute, colonne, message, suite));
}

Texte message_fichier(const std::string& fichier, std::uint32_t numero, const std::string& brute,
                      std::size_t colonne, const Texte& message) {
  Texte t;
  t += Saisie{fichier};
  t += ", ligne " + std::to_string(numero) + ", colonne " + std::to_string(colonne + 1) + " : ";
  return avec_la_ligne(std::move(t), brute, colonne, message);
}

void faute_fichier(const std::string& fichier, std::uint32_t numero, const std::string& brute,
                   std::size_t colonne, const Texte& message) {
  echec(message_fichier(fichier, numero, brute, colonne, message));
}
