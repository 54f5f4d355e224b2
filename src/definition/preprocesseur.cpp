#include "definition/preprocesseur.hpp"

extern "C" {
#include <mcpp_lib.h>
}

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/faute_ligne.hpp"
#include "definition/inclusions.hpp"

bool a_des_directives(const std::string& texte) {
  if (texte.find("/*") != std::string::npos || texte.find("//") != std::string::npos) return true;
  for (const std::string& l : coupe_lignes(texte)) {
    const std::size_t k = l.find_first_not_of(" \t");
    if (k != std::string::npos && l[k] == '#') return true;
    if (!l.empty() &&
        (l.back() == '\\' || (l.back() == '\r' && l.size() > 1 && l[l.size() - 2] == '\\')))
      return true;
  }
  return false;
}

namespace {

struct Sorties {
  int statut = 0;
  std::string texte, messages;
  bool crlf_tu = false;  // mcpp a déjà dit, dans ce processus, qu'il convertit les CR+LF
};

constexpr const char* CRLF = "Converted [CR+LF] to [LF]";

// Une course de mcpp, ses deux sorties en mémoire. Son état est global :
// le verrou range les appels d'un processus l'un après l'autre.
Sorties lance_mcpp(std::vector<std::string> arguments) {
  static std::mutex verrou;
  const std::lock_guard<std::mutex> garde(verrou);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  mcpp_use_mem_buffers(1);
  Sorties s;
  static bool crlf_dit = false;  // mcpp ne le dit qu'une fois par processus
  s.crlf_tu = crlf_dit;
  s.statut = mcpp_lib_main(static_cast<int>(arguments.size()), argv.data());
  if (const char* o = mcpp_get_mem_buffer(OUT)) s.texte = o;
  if (const char* e = mcpp_get_mem_buffer(ERR)) s.messages = e;
  crlf_dit = crlf_dit || s.messages.find(CRLF) != std::string::npos;
  mcpp_use_mem_buffers(1);  // les tampons rendus vides
  return s;
}

// Un message de mcpp : « fichier:ligne: error: texte ».
struct Diagnostic {
  std::string fichier, texte;
  std::uint32_t ligne = 0;
  bool erreur = false;
};

std::vector<Diagnostic> lis_diagnostics(const std::string& messages) {
  std::vector<Diagnostic> d;
  for (const std::string& l : coupe_lignes(messages)) {
    for (const char* sorte : {": fatal error: ", ": error: ", ": warning: "}) {
      const std::size_t k = l.find(sorte);
      if (k == std::string::npos) continue;
      const std::size_t deux_points = l.rfind(':', k - 1);
      if (deux_points == std::string::npos) break;
      Diagnostic x;
      x.fichier = l.substr(0, deux_points);
      x.ligne = static_cast<std::uint32_t>(std::strtoul(l.c_str() + deux_points + 1, nullptr, 10));
      x.texte = l.substr(k + std::string(sorte).size());
      x.erreur = sorte[2] != 'w';
      d.push_back(x);
      break;
    }
  }
  return d;
}

constexpr const char* TROP_LONG =
    "texte trop long (une macro qui se d\xE9veloppe sans fin, ou un mot d\xE9mesur\xE9)";

// Le texte d'un message de mcpp, en français pour ceux qu'un modèle peut
// provoquer (cite : le nom entre guillemets qu'il cite suit) ; sinon le sien.
Texte traduit(const std::string& t) {
  static const struct {
    const char* anglais;
    const char* francais;
    bool cite;
  } table[] = {
      {"Can't open include file", "fichier \xE0 inclure introuvable", true},
      {"Buffer overflow", TROP_LONG, false},
      {"Too long", TROP_LONG, false},
      {"Recursive macro",
       "macro d\xE9velopp\xE9"
       "e sans fin",
       false},
      {"Unknown #directive", "directive inconnue", true},
      {"Not in a #if (#ifdef) section", "#else ou #endif sans #if", false},
      {"End of input within #if", "la fin du fichier arrive avant le #endif d'un #if", false},
      {"End of input within macro call", "la fin du fichier arrive dans l'appel d'une macro",
       false},
      {"Unterminated character constant",
       "apostrophe sans sa fermante (le pr\xE9processeur y "
       "voit un caract\xE8re du C)",
       false},
      {"Unterminated string literal", "guillemet sans son fermant", false},
      {"\"/*\" within comment", "\xAB /* \xBB dans un commentaire", false},
  };
  for (const auto& e : table) {
    if (t.compare(0, std::string(e.anglais).size(), e.anglais) != 0) continue;
    const std::size_t g = t.find('"');
    if (!e.cite || g == std::string::npos) return Texte(e.francais);
    return Texte(e.francais) + " : " + Saisie{std::string_view(t).substr(g)};
  }
  return Texte() + Saisie{t};  // le sien, qui peut citer les octets du modèle
}

// La colonne d'un message dans sa ligne : celle du premier mot entre
// guillemets qu'il cite, s'il y est, sinon le premier caractère écrit.
std::size_t colonne(const std::string& texte, const std::string& ligne) {
  const std::size_t a = texte.find('"');
  const std::size_t b = a == std::string::npos ? a : texte.find('"', a + 1);
  if (b != std::string::npos && b > a + 1) {
    const std::size_t k = ligne.find(texte.substr(a + 1, b - a - 1));
    if (k != std::string::npos) return k;
  }
  const std::size_t k = ligne.find_first_not_of(" \t");
  return k == std::string::npos ? 0 : k;
}

Texte message(const Sources& s, const Diagnostic& d, const char* sorte) {
  const std::string& nom = s.nom(d.fichier);
  const std::string& brute = ligne_de(s.source(nom), d.ligne);
  return message_fichier(nom, d.ligne, brute, colonne(d.texte, brute),
                         Texte(sorte).ajoute(traduit(d.texte)));
}

// Passé le premier fichier qui a des CR+LF, mcpp se tait sur les suivants
// (un état global qu'il ne remet pas) : son avertissement est rendu à la
// première ligne finie par CR du fichier, sinon d'un fichier inclus.
void rend_crlf(const Sources& s, Sorties& r) {
  if (!r.crlf_tu || r.messages.find(CRLF) != std::string::npos) return;
  const auto cherche = [&](const Source& f) {
    for (std::size_t k = 0; k < f.lignes.size(); ++k)
      if (!f.lignes[k].empty() && f.lignes[k].back() == '\r') {
        r.messages.insert(0, f.nom + ":" + std::to_string(k + 1) + ": warning: " + CRLF + "\n");
        return true;
      }
    return false;
  };
  const auto p = s.par_chemin.find(s.principal);
  if (p != s.par_chemin.end() && cherche(p->second)) return;
  for (const auto& [chemin, f] : s.par_chemin)
    if (chemin != s.principal && cherche(f)) return;
}

// La première faute de mcpp levée, ses avertissements écrits.
void rend_diagnostics(const Sources& s, const Sorties& r, Flux* avertissements) {
  const std::vector<Diagnostic> d = lis_diagnostics(r.messages);
  for (const Diagnostic& x : d) {
    if (x.erreur) echec(message(s, x, "pr\xE9processeur : "));
  }
  if (r.statut != 0) {
    const std::vector<std::string> l = coupe_lignes(r.messages);
    Texte t = Texte() + Saisie{s.nom(s.principal)} + " : le pr\xE9processeur refuse ce fichier";
    if (!l.empty()) t = t + " (" + Saisie{l[0]} + ")";
    echec(t + "\n");
  }
  if (!avertissements) return;
  for (const Diagnostic& x : d) {
    // La dernière ligne sans fin de ligne : cpfg ne dit rien.
    if (x.texte.compare(0, 25, "End of input with no newl") == 0) continue;
    avertissements->message(message(s, x, "avertissement du pr\xE9processeur : "));
  }
}

// Une ligne que rend mcpp : son fichier (relatif), son numéro, son texte.
struct Rendue {
  std::string fichier;
  std::uint32_t numero;
  std::string texte;
};

// Une marque de mcpp, « #line N "fichier" » (ou « # N "fichier" »).
bool lis_marque(const std::string& l, std::uint32_t& numero, std::string& fichier) {
  std::size_t k = l.compare(0, 6, "#line ") == 0 ? 6 : l.compare(0, 2, "# ") == 0 ? 2 : 0;
  if (k == 0 || k >= l.size() || !std::isdigit(static_cast<unsigned char>(l[k]))) return false;
  char* fin = nullptr;
  numero = static_cast<std::uint32_t>(std::strtoul(l.c_str() + k, &fin, 10));
  k = static_cast<std::size_t>(fin - l.c_str());
  if (l.compare(k, 2, " \"") != 0 || l.back() != '"' || l.size() < k + 3) return false;
  fichier = l.substr(k + 2, l.size() - k - 3);
  return true;
}

bool finit_par_barre(const std::string& l) {
  const std::size_t n = l.size() - (!l.empty() && l.back() == '\r' ? 1 : 0);
  return n > 0 && l[n - 1] == '\\';
}

// Les lignes de la sortie de mcpp à leur place. mcpp met une ligne jointe
// au numéro de sa dernière ligne : elle revient à sa première, une ligne
// vide par ligne jointe après elle.
std::vector<Rendue> lignes_rendues(const Sources& s, const std::string& texte) {
  std::vector<Rendue> r;
  std::string fichier = s.nom(s.principal), ecrit;
  std::uint32_t n = 1, numero = 0;
  for (std::string& l : coupe_lignes(texte)) {
    if (lis_marque(l, numero, ecrit)) {
      fichier = s.nom(ecrit);
      n = numero;
      continue;
    }
    const Source* src = s.source(fichier);
    const std::uint32_t avant = !r.empty() && r.back().fichier == fichier ? r.back().numero : 0;
    std::uint32_t k = n;
    while (k > avant + 1 && k >= 2 && finit_par_barre(ligne_de(src, k - 1))) --k;
    r.push_back({fichier, k, std::move(l)});
    for (std::uint32_t j = k + 1; j <= n; ++j) r.push_back({fichier, j, {}});
    ++n;
  }
  return r;
}

std::string marque(std::uint32_t numero, const std::string& fichier) {
  return "# " + std::to_string(numero) + " \"" + fichier + "\"\n";
}

// Le texte rendu : une ligne par ligne du fichier, une marque en tête et à
// chaque changement de fichier.
std::string texte_rendu(const Sources& s, const std::string& sortie) {
  std::string fichier = s.nom(s.principal);
  std::string t = marque(1, fichier);
  std::uint32_t n = 1;
  for (const Rendue& l : lignes_rendues(s, sortie)) {
    if (l.fichier != fichier || l.numero < n) {
      fichier = l.fichier;
      n = l.numero;
      t += marque(n, fichier);
    }
    for (; n < l.numero; ++n) t += '\n';
    t += l.texte;
    t += '\n';
    ++n;
  }
  return t;
}

// Une définition -D : un identificateur du C, puis rien ou « =valeur ».
void verifie_definition(const std::string& d) {
  std::size_t k = 0;
  while (k < d.size() && (std::isalpha(static_cast<unsigned char>(d[k])) || d[k] == '_' ||
                          (k > 0 && std::isdigit(static_cast<unsigned char>(d[k])))))
    ++k;
  if (k > 0 && (k == d.size() || d[k] == '=')) return;
  echec(Texte("D\xE9"
              "finition refus\xE9"
              "e pour le pr\xE9processeur : \xAB ") +
        Saisie{d} + " \xBB (un nom du C, lettres, chiffres et _, puis =valeur)\n");
}

}  // namespace

std::string preprocesse(const std::string& dossier, const std::string& chemin,
                        const std::vector<std::string>& definitions, Flux* avertissements) {
  const Sources s = lis_sources(dossier, chemin);
  // -k : les blancs des lignes gardés (les tabulations en tête) ; -N : aucune
  // macro prédéfinie hors de la norme (linux, unix...) ; -j : les messages
  // sans la ligne ; -I- : aucun dossier du système.
  // -V199901L : le C99, des numéros de ligne au-delà de 32767.
  std::vector<std::string> a = {"mcpp", "-k",        "-N",  "-j", "-e",
                                "C",    "-V199901L", "-I-", "-I", s.racine};
  for (const std::string& d : definitions) {
    verifie_definition(d);
    a.emplace_back("-D");
    a.push_back(d);
  }
  a.push_back(s.principal);
  Sorties r = lance_mcpp(std::move(a));
  rend_crlf(s, r);
  rend_diagnostics(s, r, avertissements);
  return texte_rendu(s, r.texte);
}
