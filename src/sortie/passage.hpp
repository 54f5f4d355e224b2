// passage : un fichier anonyme où la course range ce qu'elle ne peut écrire
// qu'à la fin (le tampon binaire d'un glTF, que son JSON précède, et les
// longues listes de ce JSON), sans le garder en mémoire.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/flux.hpp"
#include "sortie/systeme.hpp"

class Passage {
 public:
  // Dans le répertoire de pres_de (le même disque que la scène), sinon dans
  // TMPDIR, sinon /tmp ; effacé dès sa création, il disparaît avec le
  // processus, même tué. Arrêt si aucun ne peut être créé.
  explicit Passage(const std::string& pres_de, Systeme& sys = systeme_reel());
  ~Passage();
  Passage(const Passage&) = delete;
  Passage& operator=(const Passage&) = delete;

  // Une écriture qui échoue (disque plein) arrête la course, comme pour le
  // fichier scène.
  Flux& flux() { return flux_; }
  // Vide le flux, puis recopie tout le fichier à la suite de out.
  void recopie_dans(Flux& out);
  // Vide le flux, puis rend tout le fichier à recoit, morceau par morceau.
  void parcours(const std::function<void(std::string_view)>& recoit);

 private:
  Systeme& sys_;
  int fd_;
  Flux flux_;
};
