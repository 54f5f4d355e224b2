// faute_ligne : le texte d'une faute (ou d'un avertissement) sur une ligne
// du fichier de définition, et l'arrêt de la course sur elle ; les fautes
// du langage et de la lecture de la notation des livres (Echec à sa place)
// deviennent texte ici et nulle part ailleurs.
#pragma once

#include <cstdint>
#include <string>

#include "base/erreur.hpp"
#include "base/texte.hpp"

// Le texte d'une faute (ou d'un avertissement) sur une ligne : « Ligne N,
// colonne C : message », la ligne telle qu'écrite (une saisie) et un repère
// sous la colonne (à partir de 0, les tabulations gardées), puis suite.
Texte message_ligne(std::uint32_t numero, const std::string& brute, std::size_t colonne,
                    const Texte& message, const Texte& suite = {});
// La même chose dans un fichier que nomme la faute (un modèle cpfg en lit
// plusieurs, et le préprocesseur dit de quel fichier vient chaque ligne) :
// « fichier, ligne N, colonne C : message », la ligne, le repère.
Texte message_fichier(const std::string& fichier, std::uint32_t numero, const std::string& brute,
                      std::size_t colonne, const Texte& message);
[[noreturn]] void faute_fichier(const std::string& fichier, std::uint32_t numero,
                                const std::string& brute, std::size_t colonne,
                                const Texte& message);

// Arrêt sur la faute d'une ligne, ce texte pour message.
[[noreturn]] void faute_ligne(std::uint32_t numero, const std::string& brute, std::size_t colonne,
                              const Texte& message, const Texte& suite = {});

// Arrêt sur une faute du langage ou de la lecture de la notation des
// livres, brute étant la ligne de sa position : le seul endroit où elle
// devient texte (comme faute_ligne).
[[noreturn]] inline void faute_lue(const Echec& f, const std::string& brute) {
  faute_ligne(f.position.ligne, brute, f.position.colonne, f.lignes);
}
