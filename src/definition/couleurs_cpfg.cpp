/*
 * Loads colour maps and material tables from binary files and answers with the material of a
 * colour index. lis_couleurs_cpfg fills the slots that the command line names, whatever the mode;
 * the mode matters later, when matiere_cpfg chooses between map and materials. A slot that was
 * named gets its 256 entries even if its file cannot be read, so an empty slot means that nothing
 * was asked for. Material colours become linear when read, whereas map entries stay raw bytes
 * until matiere_cpfg converts them; converting in both places would darken the colours.
 */
#include "definition/couleurs_cpfg.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/erreur.hpp"
#include "base/flux.hpp"

// The sRGB curve: a straight line near black, a power above. 0 gives 0, 255 gives 1, and 128,
// about 0.502, gives about 0.216.
float lineaire_srgb(std::uint8_t octet) {
  const double v = octet / 255.0;
  return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

namespace {

// Au plus 4 096 enregistrements : plus n'a pas de sens (256 indices), et un
// fichier démesuré n'est pas lu en entier.
constexpr std::size_t MATIERES_MAX = std::size_t{15} * 4096;

// Les octets du fichier, au plus maximum + 1 (assez pour dire qu'il y en a
// trop) ; faux s'il n'est pas un fichier ordinaire qui s'ouvre.
bool lit_octets(const std::string& dossier, const std::string& nom, std::string& octets,
                std::size_t maximum) {
  const std::filesystem::path chemin = std::filesystem::path(dossier) / nom;
  std::error_code e;
  if (!std::filesystem::is_regular_file(chemin, e)) return false;
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return false;
  // The buffer is one byte larger than allowed, then cut to what was read. With a maximum of 768,
  // a file of 700 bytes gives 700 and one of 2,000 gives 769, which the caller sees as too long.
  octets.resize(maximum + 1);
  f.read(octets.data(), static_cast<std::streamsize>(octets.size()));
  octets.resize(static_cast<std::size_t>(f.gcount()));
  // A file shorter than the buffer sets eof and fail, which is normal here; bad alone marks a real
  // read error.
  return !f.bad();
}

void avertit_absent(const std::string& nom, const char* suite, Flux* avertissements) {
  if (!avertissements) return;
  avertissements->message(Texte("avertissement : ") + Saisie{nom} + " est absent ou illisible ; " +
                          suite + "\n");
}

// k is the offset of the red byte, and k + 2 must lie inside o. The casts matter where char is
// signed: byte 255 would otherwise read as -1.
Couleur couleur(const std::string& o, std::size_t k) {
  return {lineaire_srgb(static_cast<std::uint8_t>(o[k])),
          lineaire_srgb(static_cast<std::uint8_t>(o[k + 1])),
          lineaire_srgb(static_cast<std::uint8_t>(o[k + 2]))};
}

}  // namespace

void lis_carte_cpfg(const std::string& dossier, const std::string& nom, std::uint32_t numero,
                    CouleursCpfg& c, Flux* avertissements) {
  auto& carte = c.cartes.at(numero);
  // Filled before the file is opened, so a missing file still leaves a full table.
  carte.assign(256, {0, 0, 0});
  std::string o;
  if (!lit_octets(dossier, nom, o, 768)) {
    avertit_absent(nom,
                   "l'entr\xE9"
                   "e 0 de sa carte est blanche, les autres noires",
                   avertissements);
    carte[0] = {255, 255, 255};
    return;
  }
  if (o.size() < 768)
    echec(Texte() + Saisie{nom} +
          " : carte de couleurs tronqu\xE9"
          "e \xE0 l'octet " +
          std::to_string(o.size()) + " (768 octets attendus, 256 fois R V B)\n");
  if (o.size() > 768)
    echec(Texte() + Saisie{nom} +
          " : carte de couleurs trop longue, des octets en trop d\xE8s l'octet 768 (768 "
          "attendus, 256 fois R V B)\n");
  // Entry i starts at byte 3 * i: entry 2 is bytes 6, 7 and 8.
  for (std::size_t i = 0; i < 256; ++i)
    for (std::size_t k = 0; k < 3; ++k) carte[i][k] = static_cast<std::uint8_t>(o[3 * i + k]);
}

void lis_matieres_cpfg(const std::string& dossier, const std::string& nom, std::uint32_t numero,
                       CouleursCpfg& c, Flux* avertissements) {
  auto& m = c.matieres.at(numero);
  m.assign(256, MateriauCpfg{});
  std::string o;
  if (!lit_octets(dossier, nom, o, MATIERES_MAX)) {
    avertit_absent(nom,
                   "ses 256 mati\xE8res sont celles par d\xE9"
                   "faut",
                   avertissements);
    return;
  }
  // Must come before the test on 15: an oversized file is cut at 61,441 bytes, which is not a
  // multiple of 15 and would be reported as truncated.
  if (o.size() > MATIERES_MAX)
    echec(Texte() + Saisie{nom} + " : fichier de mati\xE8res trop long, plus de " +
          std::to_string(MATIERES_MAX / 15) +
          " enregistrements (des octets en trop d\xE8s l'octet " + std::to_string(MATIERES_MAX) +
          ")\n");
  // With 32 bytes, two records are whole and the message names byte 30, where the third begins. An
  // empty file passes and leaves the defaults.
  if (o.size() % 15 != 0)
    echec(Texte() + Saisie{nom} + " : fichier de mati\xE8res de " + std::to_string(o.size()) +
          " octets, pas un multiple de 15 : l'enregistrement de l'octet " +
          std::to_string(o.size() / 15 * 15) + " est tronqu\xE9\n");
  for (std::size_t k = 0; k < o.size(); k += 15) {
    // The first byte of a record is its index, so records may come in any order; if two share an
    // index, the later one wins. A byte cannot exceed the 256 entries.
    MateriauCpfg& x = m[static_cast<std::uint8_t>(o[k])];
    x.transparence = static_cast<float>(static_cast<std::uint8_t>(o[k + 1])) / 255.0f;
    x.ambiant = couleur(o, k + 2);
    x.diffus = couleur(o, k + 5);
    x.emission = couleur(o, k + 8);
    x.speculaire = couleur(o, k + 11);
    x.brillance = static_cast<float>(static_cast<std::uint8_t>(o[k + 14]));
  }
}

CouleursCpfg lis_couleurs_cpfg(const LigneCpfg& l, Flux* avertissements) {
  CouleursCpfg c;
  c.materiaux = l.materiaux;
  for (std::uint32_t n = 0; n < 12; ++n) {
    // An empty name leaves the slot as it was built, with no warning.
    if (!l.cartes[n].empty()) lis_carte_cpfg(l.dossier, l.cartes[n], n, c, avertissements);
    if (!l.matieres[n].empty()) lis_matieres_cpfg(l.dossier, l.matieres[n], n, c, avertissements);
  }
  return c;
}

Matiere matiere_cpfg(const CouleursCpfg& c, std::uint32_t indice, std::uint32_t carte) {
  Matiere m;
  // An unknown slot gives the default material, not an error, just as an empty slot does below.
  if (carte >= 12) return m;
  // Index 300 reads entry 44, so the lookup stays within the 256 entries.
  const std::uint32_t i = indice % 256;
  if (!c.materiaux) {
    const auto& t = c.cartes[carte];
    if (t.empty()) return m;
    m.couleur = Couleur{lineaire_srgb(t[i][0]), lineaire_srgb(t[i][1]), lineaire_srgb(t[i][2])};
    return m;
  }
  const auto& t = c.matieres[carte];
  if (t.empty()) return m;
  const MateriauCpfg& x = t[i];
  m.couleur = x.diffus;
  m.ambiant = x.ambiant;
  m.speculaire = x.speculaire;
  m.emission = x.emission;
  m.transparence = x.transparence;
  return m;
}
