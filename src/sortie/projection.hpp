// projection : le texte d'une course partagée copié dans le fichier scène
// par plusieurs fils à la fois, chaque bloc à sa place dès qu'elle est
// connue, au lieu de passer tout entier par les write(2) d'un seul fil.
//
// Le fichier est vu par fenêtres de FENETRE octets, projetées en mémoire
// partagée (mmap) ; le fichier grandit d'abord par ftruncate, sans réserver
// ses pages : chaque fil les obtient à sa première écriture, en même temps
// que les autres (fallocate et write prennent le verrou du fichier, d'un fil
// à la fois). Un système plein se dit alors par SIGBUS, dans le fil qui
// copie : la copie reprend la main (siglongjmp), la fenêtre est refusée. Là
// où une fenêtre est refusée (projection impossible, système plein, limite
// de taille), les octets partent par pwrite, à leur place, et seule cette
// écriture-là peut échouer, comme celle d'un seul fil. Une fenêtre est
// démontée dès que tous ses octets sont copiés : la mémoire tenue reste de
// quelques fenêtres, quelle que soit la taille de la scène.
#pragma once

#include <signal.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "sortie/systeme.hpp"

// Vrai si fd est un fichier ordinaire d'un système de fichiers en mémoire
// (tmpfs) : là, la copie du texte par write borne la course, et la
// projection la partage. Sur un disque, l'écriture différée du noyau la
// borne déjà, et une projection y coûterait plus (une faute de page par
// page, chacune réservée par le système de fichiers) qu'elle ne rend.
bool projection_utile(int fd);

class Projection {
 public:
  static constexpr std::uint64_t FENETRE = 2 << 20;

  // fd : un fichier ordinaire dont les debut premiers octets sont écrits (et
  // sa position au bout) ; rien n'y est écrit d'autre pendant la projection.
  // Il est rouvert en lecture et écriture (une projection partagée le veut)
  // par /proc/self/fd. Sur le fil principal : le gestionnaire de SIGBUS
  // (pour tout le processus) est posé ici, et rendu par le destructeur.
  Projection(int fd, std::uint64_t debut, Systeme& sys = systeme_reel());
  // Démonte ce qui reste, ferme le descripteur rouvert, rend le gestionnaire
  // d'avant ; ne touche pas à la taille du fichier.
  ~Projection();
  // Faux si le fichier n'a pu être rouvert : rien ne sera projeté.
  bool possible() const { return rw_ >= 0; }
  Projection(const Projection&) = delete;
  Projection& operator=(const Projection&) = delete;

  // Copie les n octets de p à la position (au moins debut) ; sûr entre fils,
  // chaque octet copié une seule fois. Faux si l'écriture a échoué (errno).
  bool copie(std::uint64_t position, const char* p, std::size_t n);
  // Fin : tout est démonté, le fichier mis à fin octets, sa position au
  // bout (la suite s'écrit par write). Faux sur une erreur (errno).
  bool termine(std::uint64_t fin);

 private:
  struct Fenetre {
    enum Etat { en_preparation, prete, refusee } etat = en_preparation;
    char* base = nullptr;
    std::uint64_t restant = 0;  // octets encore à copier
    unsigned usagers = 0;
  };

  // La fenêtre k, prête ou refusée, comptée parmi ses usagers.
  Fenetre& prend(std::uint64_t k, std::unique_lock<std::mutex>& v);
  // Projette la fenêtre k (le fichier grandi d'abord), verrou rendu.
  void prepare(std::uint64_t k, Fenetre& f, std::unique_lock<std::mutex>& v);
  // La fenêtre k a reçu n octets ; démontée si elle est complète.
  void rend(std::uint64_t k, Fenetre& f, std::size_t n, std::unique_lock<std::mutex>& v);
  std::uint64_t a_copier(std::uint64_t k) const;

  const int fd_;
  int rw_ = -1;  // le même fichier, ouvert en lecture et écriture
  const std::uint64_t debut_;
  Systeme& sys_;
  std::mutex verrou_;
  std::condition_variable pret_;
  std::map<std::uint64_t, Fenetre> fenetres_;
  std::uint64_t taille_ = 0;  // ce que ftruncate a donné au fichier
  bool garde_posee_ = false;
  struct sigaction ancienne_ {};  // le gestionnaire de SIGBUS d'avant
};
