// maillage : les tiges en un seul mesh2 de POV-Ray, des tubes lisses.
//
// Les tiges qui se suivent dans une branche (chacune part du bout de la
// précédente) partagent l'anneau de leur jointure : une branche est une
// seule surface, qui s'amincit d'une tige à l'autre (l'anneau prend le
// rayon de la tige qui part de lui). Chaque sommet a sa normale, pour un
// ombrage lisse ; une branche se ferme à son bout. Les trois listes du
// mesh2 sont écrites à mesure dans trois flux (des fichiers de passage :
// leur nombre vient avant elles), puis assemblées par ecris_mesh2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/flux.hpp"
#include "base/vecteur.hpp"
#include "tortue/tortue.hpp"

class Maillage {
 public:
  // cotes : 3 à 64. qualite : 0 et 1 ferment le bout d'une branche d'un
  // disque, 2 l'arrondissent, 3 arrondissent aussi son départ.
  Maillage(std::uint32_t cotes, std::uint32_t qualite, Flux& sommets, Flux& normales,
           Flux& faces);

  // Une tige ; texture : " texture { Nom }" (vide : celle que la scène donne
  // à Arbre). Une tige dont les bouts s'écrivent pareil ne dessine rien et
  // ne coupe pas sa branche. Arrêt si un nombre n'est pas fini ou trop long
  // pour POV-Ray.
  void tige(const Tige& t, const std::string& texture);
  // "[" : la branche en cours attend ; la suivante part d'elle-même.
  void ouvre();
  // "]" : la branche fille se ferme, la mère reprend où elle attendait.
  void ferme();
  // La fin du modèle : toutes les branches se ferment.
  void finit();

  std::uint64_t sommets() const { return nb_sommets_; }
  std::uint64_t faces() const { return nb_faces_; }
  // Les textures des faces, dans l'ordre où elles sont apparues.
  const std::vector<std::string>& textures() const { return textures_; }

 private:
  struct Branche {
    bool active = false;
    Pos bout{};                // où la dernière tige arrive
    Dir cap{};                 // sa direction, unitaire
    Dir repere{};              // le premier rayon de son anneau de départ
    double rayon = 0;          // le rayon de la dernière tige
    std::uint64_t anneau = 0;  // le premier sommet de son anneau de départ
    std::uint32_t texture = 0;  // 0 : aucune ; sinon rang + 1
  };

  std::uint64_t anneau(Pos centre, Dir axe, Dir repere, double rayon, double pente, Dir penche);
  std::uint64_t sommet(Pos p, Dir n);
  void tube(std::uint64_t a, std::uint64_t b, std::uint32_t texture);
  void face(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint32_t texture);
  void bout_rond(Pos centre, Dir axe, Dir sens, Dir repere, double rayon, std::uint64_t anneau,
                 std::uint32_t texture);
  void termine(Branche& b);
  std::uint32_t rang_texture(const std::string& texture);

  std::uint32_t cotes_, qualite_;
  Flux &sommets_, &normales_, &faces_;
  std::vector<double> cos_, sin_;
  Branche courante_{};
  std::vector<Branche> attente_;
  std::vector<std::string> textures_;
  std::uint64_t nb_sommets_ = 0, nb_faces_ = 0;
};

// Le mesh2 entier : ses listes recopiées depuis leurs passages par recopie
// (flux de destination, liste 0 sommets, 1 normales, 2 faces), précédées de
// leurs nombres, puis la liste des textures. Sans retour à la ligne final :
// la suite (transformations, fin) vient de l'appelant.
template <class Recopie>
void ecris_mesh2(Flux& out, const Maillage& m, Recopie&& recopie) {
  out.texte("mesh2 {\n\tvertex_vectors { ");
  out.texte(std::to_string(m.sommets()));
  out.texte(",\n");
  recopie(out, 0);
  out.texte("\t}\n\tnormal_vectors { ");
  out.texte(std::to_string(m.sommets()));
  out.texte(",\n");
  recopie(out, 1);
  out.texte("\t}\n");
  if (!m.textures().empty()) {
    out.texte("\ttexture_list { ");
    out.texte(std::to_string(m.textures().size()));
    for (const std::string& t : m.textures()) {
      out.texte(",");
      out.texte(t);
    }
    out.texte(" }\n");
  }
  out.texte("\tface_indices { ");
  out.texte(std::to_string(m.faces()));
  out.texte(",\n");
  recopie(out, 2);
  out.texte("\t}\n");
}
