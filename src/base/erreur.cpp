#include "base/erreur.hpp"

#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/flux.hpp"

const char* const MESSAGE_ALLOCATION = "defaut d'allocation de memoire - arret\n";
const char* const MESSAGE_NON_FINI =
    "Valeur non finie dans la scene (inf ou nan) : arret du programme\n";

void echec(const char* lignes) { throw Echec(Texte(lignes)); }
void echec(std::string lignes) { throw Echec(std::move(lignes)); }
void echec(Texte lignes) { throw Echec(std::move(lignes)); }

namespace {

// Vide la console (sa ligne finie, au terminal, pour que le message ne s'y
// colle pas), puis écrit les lignes sur la sortie d'erreur erreurs, leurs
// saisies comme telles.
void ecris_erreur(Flux& console, Flux& erreurs, std::string_view lignes,
                  const std::vector<Tranche>& saisies = {}) {
  console.finit_ligne();
  console.vide();
  erreurs.message(lignes, saisies);
  erreurs.vide();
}

}  // namespace

void ecris_avertissement(Flux& console, Flux& erreurs, const Texte& lignes) {
  ecris_erreur(console, erreurs, lignes.octets, lignes.saisies);
}

void ecris_arret(Flux& console, Flux& erreurs, std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const Echec& x) {
    if (x.sorte != Echec::arret) {
      // Une faute à sa place qu'aucun lecteur n'a mise en texte : sa place
      // et son message, sans la ligne.
      console.finit_ligne();
      console.vide();
      erreurs.texte("Ligne ");
      erreurs.entier(x.position.ligne);
      erreurs.texte(", colonne ");
      erreurs.entier(x.position.colonne + 1);
      erreurs.texte(" : ");
    }
    ecris_erreur(console, erreurs, x.lignes, x.saisies);
    if (x.sorte != Echec::arret) ecris_erreur(console, erreurs, "\n");
  } catch (const std::bad_alloc&) {
    ecris_erreur(console, erreurs, MESSAGE_ALLOCATION);
  } catch (const std::length_error&) {
    // Une taille que le conteneur ne peut pas prendre : de la mémoire aussi.
    ecris_erreur(console, erreurs, MESSAGE_ALLOCATION);
  } catch (const std::exception& x) {
    ecris_erreur(console, erreurs, "Erreur interne : ");
    ecris_erreur(console, erreurs, x.what());
    ecris_erreur(console, erreurs, "\nArret du programme\n");
  } catch (...) {
    ecris_erreur(console, erreurs, "Erreur interne inconnue\nArret du programme\n");
  }
}
