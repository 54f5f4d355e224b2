// texte : un message de Brolix dont des tranches sont les octets de
// l'utilisateur.
//
// Les textes de Brolix sont en Latin-1 ; ce que l'utilisateur a écrit (une
// ligne de son fichier, un mot, un nom de fichier, la valeur d'une
// variable) garde ses octets, quel que soit son jeu de caractères. Au
// terminal UTF-8, le Flux convertit les premiers et laisse passer les
// seconds quand ils sont de l'UTF-8 valide (Flux::saisie). Un message
// construit loin de la console (un Echec) garde ainsi la place de chaque
// tranche de l'utilisateur jusqu'à ce qu'il soit écrit ; ses octets sont
// ceux du texte mis bout à bout, et un fichier ou un tube les reçoit tels
// quels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Des octets de l'utilisateur, à mettre dans un Texte : Saisie{ligne}.
struct Saisie {
  std::string_view octets;
};

// La place d'une tranche de l'utilisateur dans les octets d'un Texte, de
// debut à fin. Un repère (les blancs qui mettent un ^ sous une colonne
// d'une ligne citée) est à part : ses blancs, un par octet de la ligne, se
// comptent par caractère quand la ligne passe en UTF-8 ; ligne_debut et
// ligne_fin y disent où est cette ligne.
struct Tranche {
  std::size_t debut = 0, fin = 0;
  bool repere = false;
  std::size_t ligne_debut = 0, ligne_fin = 0;
};

// Un texte de Brolix et ses tranches de l'utilisateur, dans l'ordre.
struct Texte {
  std::string octets;
  std::vector<Tranche> saisies;

  Texte() = default;
  // Tout de Brolix.
  Texte(std::string s) : octets(std::move(s)) {}
  Texte(const char* s) : octets(s) {}
  Texte(std::string s, std::vector<Tranche> t) : octets(std::move(s)), saisies(std::move(t)) {}

  Texte& operator+=(std::string_view s) {
    octets += s;
    return *this;
  }
  Texte& operator+=(char c) {
    octets += c;
    return *this;
  }
  Texte& operator+=(Saisie s);
  // Un autre texte à la suite, ses tranches avec lui.
  Texte& ajoute(const Texte& t);
  // Les blancs d'un repère sous les n premiers octets de la saisie qui
  // vient d'être ajoutée (les tabulations gardées).
  Texte& repere(std::size_t n);
};

inline Texte operator+(Texte t, std::string_view s) { return std::move(t += s); }
inline Texte operator+(Texte t, char c) { return std::move(t += c); }
inline Texte operator+(Texte t, Saisie s) { return std::move(t += s); }

// Vrai si les octets sont de l'UTF-8 valide (ni forme trop longue, ni
// moitié de paire UTF-16, ni au-delà de U+10FFFF).
bool est_utf8(std::string_view s);

// Vrai s'il y a au moins un octet hors de l'ASCII.
bool hors_ascii(std::string_view s);
