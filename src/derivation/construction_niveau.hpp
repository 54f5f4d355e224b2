// construction_niveau : un niveau d'un modèle à contextes construit module
// après module, d'un seul fil ou par tranches (derivation/niveau_partage) :
// la coupe "%", la place comptée contre la mémoire permise, la réécriture
// d'une suite de modules du niveau d'avant.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "derivation/contexte.hpp"

// Ce que tiennent les tableaux d'un niveau.
std::size_t octets(const Niveau& n);
// Vide n, sa place gardée.
void vide(Niveau& n);

// Une tranche construite à plusieurs ferait passer la mémoire permise : le
// pas se refait d'un seul fil, qui dira le message de toujours.
struct TrancheTropGrande {};

// Le niveau en construction. Chaque module passe par la coupe de "%" ; les
// tableaux grandissent de moitié, sans que les deux niveaux passent le
// permis. Une tranche (commun non nul) compte sa place avec celle des
// autres tranches du pas.
struct Construction {
  Niveau n;
  bool lieux;
  std::uint32_t numero;  // le niveau construit
  std::size_t deja;      // ce que tient le niveau d'avant
  std::size_t permis;
  int saut = -1;  // après "%" : les "[" ouverts depuis ; -1 hors coupe
  std::atomic<std::size_t>* commun = nullptr;  // la place de toutes les tranches
  std::size_t tenu = 0;                        // la part de cette tranche dans commun

  // De la place pour un module et ses k paramètres.
  void place(std::size_t k) {
    if (n.noms.size() < n.noms.capacity() && n.valeurs.size() + k <= n.valeurs.capacity()) return;
    agrandit(k);
  }
  void agrandit(std::size_t k);
  // La place de m modules et v valeurs en tout, comptée comme un agrandissement.
  void reserve(std::size_t m, std::size_t v);

  // Le module entre-t-il dans le niveau ? Non s'il est coupé par un "%"
  // (ou en est un) ; le "]" qui ferme la branche coupée entre, lui.
  bool garde(NomModule nom) {
    if (saut >= 0) {
      if (nom == '[') {
        ++saut;
      } else if (nom == ']') {
        if (saut == 0) {
          saut = -1;
          return true;
        }
        --saut;
      }
      return false;
    }
    if (nom == '%') {
      saut = 0;
      return false;
    }
    return true;
  }

  // Ajoute un module ; ses k paramètres suivent par valeur().
  void ajoute(NomModule nom, std::uint8_t k, std::uint64_t lieu) {
    place(k);
    n.noms.push_back(nom);
    n.nombres.push_back(k);
    n.places.push_back(static_cast<std::uint32_t>(n.valeurs.size()));
    if (lieux) n.lieux.push_back(lieu);
  }
  void valeur(double v) { n.valeurs.push_back(v); }
};

// Réécrit dans c les modules [debut, fin) de courant, avec les pas v ;
// parametres : la place de ceux d'un module et de ses contextes. Passe :
// les pas à gauche se gagnent en chemin (passe), sinon v les tient déjà
// tous.
template <bool Passe>
void reecrit_tranche(const Regles& g, const Niveau& courant, Voisins& v, std::size_t debut,
                     std::size_t fin, double* parametres, Construction& c);
