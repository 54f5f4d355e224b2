// La sortie glTF : un modèle qui passerait la taille permise (4 Go, celle
// du format ; 100 Mo ici) est refusé dès l'ajout qui la passe, pas à la
// fin (les parties vont à leurs flux à mesure).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/matiere.hpp"
#include "scene/glb.hpp"

TEST(Glb, RefuseDesQueLeFichierPasseraitSaTaille) {
  constexpr std::uint64_t LIMITE = 100 << 20;
  const int nul = open("/dev/null", O_WRONLY);
  ASSERT_GE(nul, 0);
  Flux bin(nul), noeuds(nul), primitives(nul), accesseurs(nul), vues(nul);
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux, nullptr, LIMITE);
  // Un polygone de cent mille sommets : 2,4 Mo de sommets et de normales,
  // 1,2 Mo d'indices au tampon.
  std::vector<Pos> s(100000);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const double a = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(s.size());
    s[k] = {std::cos(a), std::sin(a), 0};
  }
  const std::uint64_t par_polygone = 24 * s.size() + 12 * (s.size() - 2);
  std::uint64_t acceptes = 0;
  std::string message;
  try {
    for (; acceptes < 200; ++acceptes) g.polygone(s, Matiere{});
  } catch (const Echec& e) {
    message = e.lignes;
  }
  close(nul);
  EXPECT_EQ(message, "Mod\xE8le trop grand pour un fichier glTF (4 Go au plus)\n");
  // Refusé au premier polygone dont le tampon, avec les listes du JSON,
  // passe la limite.
  EXPECT_LE(acceptes * par_polygone, LIMITE);
  EXPECT_GT((acceptes + 1) * par_polygone, LIMITE - 1000);
}

// Les matières viennent de leur record, non d'un texte : la couleur et la
// transparence données l'emportent ; une matière vide prend celle de la
// sorte de primitive, avec sa couleur connue ; une texture inconnue est
// grise.
TEST(Glb, LaMatiereDonneSaCouleurEtSaTransparence) {
  Flux bin, noeuds, primitives, accesseurs, vues;
  Flux* const flux[PARTIES_GLB] = {&bin, &noeuds, &primitives, &accesseurs, &vues};
  Glb g(flux);
  Matiere bois;
  bois.texture = "Bois";
  bois.couleur = Couleur{0.25f, 0.5f, 0.75f};
  bois.transparence = 0.5f;
  g.sphere({0, 0, 0}, 1, bois);
  g.sphere({1, 0, 0}, 1, Matiere{});
  g.sphere({2, 0, 0}, 1, matiere_texture("Inconnue"));
  g.sphere({3, 0, 0}, 1, matiere_texture("Bois"));  // le même nom : la même matière
  Flux out;
  g.ecris(out, {1, 1, 1}, {0, 0, 0}, {0, 0, 0},
          [&](PartieGlb p, const Glb::Recoit& r) { r(flux[p]->contenu()); });
  const std::string f = out.contenu();
  const std::string fin = ",\"metallicFactor\":0,\"roughnessFactor\":0.8},\"doubleSided\":true}";
  EXPECT_NE(f.find("\"materials\":[{\"name\":\"Bois\",\"pbrMetallicRoughness\":{"
                   "\"baseColorFactor\":[0.25,0.5,0.75,0.5]" +
                   fin +
                   ",{\"name\":\"Ecorce\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                   "[0.3,0.18,0.09,1]" +
                   fin +
                   ",{\"name\":\"Inconnue\",\"pbrMetallicRoughness\":{\"baseColorFactor\":"
                   "[0.5,0.5,0.5,1]" +
                   fin + "]"),
            std::string::npos)
      << f;
}
