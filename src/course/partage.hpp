// partage : la dérivation partagée entre plusieurs fils, chaque octet de la
// scène et de l'écho écrit dans l'ordre où un seul fil l'écrirait.
//
// Le fil qui trace un morceau et rencontre un groupe coupable (derivation/
// coupe) continue dans le groupe et laisse la suite à un autre : un nouveau
// morceau, rangé juste après le sien dans l'ordre du flux (morceaux). Le fil
// principal écrit les morceaux dans cet ordre, chacun dès qu'il est en tête
// (ecrivain) ; les autres attendent en mémoire, en quantité bornée.
#pragma once

#include <cstdint>

#include "base/flux.hpp"
#include "course/preparation.hpp"
#include "sortie/progres.hpp"
#include "tortue/boite.hpp"

// Dérive l'axiome : l'écho va à console, les tiges à scene, dans l'ordre du
// flux ; la boîte (qui contient déjà l'origine) s'élargit de chaque position,
// dans cet ordre. fils tracent (le fil principal écrit, et trace la tête
// quand tous sont pris) ; un groupe de moins de grain symboles ne se coupe
// pas. progres (ou nullptr) montre l'avancement. La première erreur dans
// l'ordre du flux est relancée ici, l'écho arrêté exactement où l'aurait
// arrêté un seul fil.
void moulinette_partagee(const Preparation& p, unsigned fils, std::uint64_t grain, Flux& console,
                         Flux& scene, Progres* progres, Boite& boite);

// La même, pour un L-système paramétrique.
struct PreparationLSysteme;
void moulinette_partagee(const PreparationLSysteme& p, unsigned fils, std::uint64_t grain,
                         Flux& console, Flux& scene, Progres* progres, Boite& boite);

// La même pour la notation des livres : un modèle à contextes trace son
// dernier niveau par morceaux (course/travail_niveau).
struct PartageLivre;
void moulinette_partagee(const PartageLivre& p, unsigned fils, std::uint64_t grain, Flux& console,
                         Flux& scene, Progres* progres, Boite& boite);
