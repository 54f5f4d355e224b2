/*
 * Drives the definition file's keywords from one constexpr table, whose rows carry their texts and
 * the functions that read and summarise them. Small builders such as entier, nombre or aspect make
 * the rows, and take a lambda whose type alone says which Config field to use. analyze_clef turns
 * a word into a code, modif_config finds the row of that code and lets it read, echo and store the
 * value, and resume_conf later walks the table in order. Since codes link the two steps, they must
 * be unique and differ from 255.
 */
#include "definition/directives.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/erreur.hpp"
#include "base/flux.hpp"
#include "definition/lecteurs.hpp"
#include "definition/symboles.hpp"
#include "definition/valeurs.hpp"

namespace {

// ---- Les valeurs : lecture, rangement, écriture ----

// Un entier lu par le lecteur du mot-clé (lis_param_nb, lis_param_qual),
// rangé tel quel en non signé : -1 devient 4294967295.
template <void (*Lecteur)(const char*, std::int32_t&)>
std::uint32_t lis_entier(const char* ligne) {
  // Lecteur must set n or not return, since n has no starting value.
  std::int32_t n;
  Lecteur(ligne, n);
  return static_cast<std::uint32_t>(n);
}

// Plain assignment, which also gives a value to a std::optional field. A char array cannot be
// assigned, hence the overload that follows.
template <class T, class V>
void range(T& champ, const V& v) {
  champ = v;
}

// Le texte lu tient toujours dans le champ : lis_param_chaine le borne.
void range(char (&champ)[LONGUEUR_MAX + 1], const std::string& v) {
  // The extra byte carries the final zero, which marks the end of the text when the summary reads
  // the field.
  std::memcpy(champ, v.c_str(), v.size() + 1);
}

// The type of the value chooses the overload. It must match exactly for numbers: a plain int
// converts equally well to std::uint32_t and to double, and the call would not compile.
void ecris_valeur(Flux& out, std::uint32_t v) { out.entier(v); }
void ecris_valeur(Flux& out, double v) { out.nombre(v); }
void ecris_valeur(Flux& out, Pos p) { affiche_Pos(out, p); }
void ecris_valeur(Flux& out, Dir d) { affiche_Dir(out, d); }
// Un texte lu (l'axiome) : les octets de l'utilisateur.
void ecris_valeur(Flux& out, std::string_view t) { out.saisie(t); }

// Une ligne d'écho ou de résumé : texte, valeur, unité, fin de ligne.
template <class T>
void ecris_ligne(Flux& out, const char* texte, const T& v, const char* unite) {
  out.texte(texte);
  ecris_valeur(out, v);
  out.texte(unite);
  out.car('\n');
}

// La valeur à résumer ; nullptr pour une directive facultative absente.
template <class T>
const T* valeur_lue(const T& v) {
  // The address of the field itself, so it is valid as long as the Config it came from.
  return &v;
}
// More specialised than the overload before it, so std::optional fields come here. One without a
// value gives nullptr, and resume_reglage then writes no line.
template <class T>
const T* valeur_lue(const std::optional<T>& v) {
  return v ? &*v : nullptr;
}

// ---- Les sortes de directives ----

// Une valeur seule : lue, écrite en écho, rangée ; résumée par sa ligne.
template <auto Lecture, class Acces>
void lis_reglage(const Directive& d, const char*, const char* ligne, Config& c, Flux& out) {
  // Reads first, then echoes, then stores: a value that Lecture refuses by throwing leaves neither
  // an echo nor a change in c. The echo shows v, the value as read, not the text as written.
  const auto v = Lecture(ligne);
  ecris_ligne(out, d.echo, v, d.unite);
  range(Acces{}(c), v);
}

// Acces is a generic lambda returning auto&, so the same one gives a writable field to lis_reglage
// and a const one here.
template <class Acces>
void resume_reglage(const Directive& d, const Config& c, Flux& out) {
  if (const auto* v = valeur_lue(Acces{}(c))) ecris_ligne(out, d.resume, *v, d.unite);
}

// Builds the row of a single-value directive. Lecture and Acces are template arguments because the
// row holds plain function pointers, which can carry no state; a lambda without captures can be
// rebuilt from its type with Acces{}. The values follow the field order of Directive, so a field
// added there must be added here too.
template <auto Lecture, class Acces>
constexpr Directive reglage(const char* mot, int code, const char* echo, const char* resume,
                            const char* unite, Sorte sorte = Sorte::autre) {
  return {mot,
          code,
          echo,
          resume,
          unite,
          nullptr,
          false,
          &lis_reglage<Lecture, Acces>,
          resume ? &resume_reglage<Acces> : nullptr,
          sorte};
}

// Lecteur comes first and has a default, so a row can name another reader, as QUALITE does with
// lis_param_qual, while Acces is still deduced from the lambda.
template <void (*Lecteur)(const char*, std::int32_t&) = lis_param_nb, class Acces>
constexpr Directive entier(const char* mot, int code, const char* echo, const char* resume, Acces) {
  return reglage<lis_entier<Lecteur>, Acces>(mot, code, echo, resume, "", Sorte::entier);
}
// The lambda parameter has no name because its type is enough; its value is never used.
template <class Acces>
constexpr Directive nombre(const char* mot, int code, const char* echo, const char* resume, Acces) {
  return reglage<lis_nombre, Acces>(mot, code, echo, resume, "", Sorte::nombre);
}
template <class Acces>
constexpr Directive point(const char* mot, int code, const char* echo, const char* resume, Acces) {
  return reglage<lis_point, Acces>(mot, code, echo, resume, "", Sorte::vecteur);
}
// Shares Sorte::vecteur with point; the two differ by their reader, whose result type also decides
// how the value is written.
template <class Acces>
constexpr Directive vecteur(const char* mot, int code, const char* echo, const char* resume,
                            Acces) {
  return reglage<lis_vecteur, Acces>(mot, code, echo, resume, "", Sorte::vecteur);
}
// Gives no Sorte, so the row keeps Sorte::autre, like the three builders that follow.
template <class Acces>
constexpr Directive texte(const char* mot, int code, const char* echo, const char* resume, Acces) {
  return reglage<lis_texte, Acces>(mot, code, echo, resume, "");
}
template <class Acces>
constexpr Directive maillage(const char* mot, int code, const char* echo, const char* resume,
                             Acces) {
  return reglage<lis_maillage, Acces>(mot, code, echo, resume, "");
}
template <class Acces>
constexpr Directive pourcentage(const char* mot, int code, const char* echo, const char* resume,
                                Acces) {
  // The unit is written after the value in both the echo and the summary, so neither text in the
  // table should contain it.
  return reglage<lis_pourcentage, Acces>(mot, code, echo, resume, " %");
}
template <class Acces>
constexpr Directive graine(const char* mot, int code, const char* echo, const char* resume, Acces) {
  return reglage<lis_graine, Acces>(mot, code, echo, resume, "");
}

// Une variante : LETTRE:PRODUCTION, ou LETTRE suivie de son poids :
// F:F[-F]F, F3:F[-F]F ; chacune s'ajoute aux précédentes.
void ecris_variante(Flux& out, const char* texte, const Variante& v, const char* fleche) {
  // fleche also closes the parenthesis opened before the weight: ") => " for the echo, ") : " for
  // the summary. An echo reads "Variante de F (poids 3) => F[-F]F".
  out.texte(texte);
  out.car(v.motif);
  out.texte(" (poids ");
  out.entier(v.poids);
  out.texte(fleche);
  out.saisie(v.production);
  out.car('\n');
}

// Checks the whole value before adding it, so a refused line leaves the list as it was. The steps
// rely on valeur_refusee not returning: past the first check, deux_points is used as non-null.
template <class Acces>
void lis_variante(const Directive& d, const char*, const char* ligne, Config& c, Flux& out) {
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  // The first colon separates the two halves; a later one would belong to the production.
  const char* deux_points = std::strchr(t, ':');
  if (!est_lettre(t[0]) || !deux_points)
    valeur_refusee(
        "Variante incorrecte : la forme est LETTRE:PRODUCTION, ou la lettre "
        "suivie de son poids (F:F[-F]F, F3:F[-F]F)",
        ligne);
  Variante v{t[0], 1, {}};
  // What lies between the letter and the colon. "F3:F[-F]F" gives "3" and "F:F[-F]F" gives an
  // empty text. The first check made t[0] a letter, so the colon is at t + 1 or later and the
  // range is valid.
  std::string poids(static_cast<const char*>(t + 1), deux_points);
  std::uint64_t p = 1;
  // An empty text skips the reading and keeps the weight at 1; a written 0 is refused apart,
  // because the bound passed here is an upper one.
  if (!poids.empty() && (!lis_entier_borne(poids.c_str(), 1000000, p) || p == 0))
    valeur_refusee("Poids de variante incorrect : un entier de 1 \xE0 1000000 est attendu", ligne);
  // Catches "F:" and "F3:", where the final zero follows the colon.
  if (deux_points[1] == 0) valeur_refusee("Variante sans production", ligne);
  v.poids = static_cast<std::uint32_t>(p);
  // Copies the final zero with the text, so the production can be read as a C string.
  std::memcpy(v.production, deux_points + 1, std::strlen(deux_points + 1) + 1);
  // Appended without looking for an equal entry, so the same variant given twice is held twice.
  Acces{}(c).push_back(v);
  ecris_variante(out, d.echo, v, ") => ");
}

template <class Acces>
void resume_variantes(const Directive& d, const Config& c, Flux& out) {
  // Writes one line for each variant in reading order, and nothing for an empty list, which is why
  // no optional is needed here.
  for (const Variante& v : Acces{}(c)) ecris_variante(out, d.resume, v, ") : ");
}

// Gives both functions unconditionally, unlike reglage, so resume must not be nullptr here.
template <class Acces>
constexpr Directive variante(const char* mot, int code, const char* echo, const char* resume,
                             Acces) {
  return {mot,
          code,
          echo,
          resume,
          "",
          nullptr,
          false,
          &lis_variante<Acces>,
          &resume_variantes<Acces>,
          Sorte::autre};
}

void ecris_aspect(Flux& out, const char* texte, char lettre, const std::string& nom) {
  out.texte(texte);
  out.car(lettre);
  out.texte(" : ");
  out.texte(nom);
  out.car('\n');
}

// L'aspect d'une lettre, LETTRE:Identifiant, l'identifiant dans la casse
// écrite (Acces : les 26 identifiants, texture ou objet).
template <class Acces>
void lis_aspect(const Directive& d, const char* brut, const char* ligne, Config& c, Flux& out) {
  // Works on two forms of the line: the cleaned one in t to check the letter and the colon, the
  // raw one for the identifier, whose case would otherwise be lost.
  char t[LONGUEUR_MAX + 1];
  lis_param_chaine(ligne, t);
  // The message comes from the row because TEXTURE and OBJET share this function. A letter alone
  // is refused too, as t[1] is then the final zero.
  if (!symbole(t[0]).habillable || t[1] != ':') valeur_refusee(d.refus, ligne);
  // Drops the letter and the colon: "F:Ecorce" gives "Ecorce". This counts on the raw parameter
  // having them in the same two places as the cleaned one.
  const std::string nom = parametre_brut(brut).substr(2);
  if (!identifiant_valide(nom)) valeur_refusee(IDENTIFIANT_INCORRECT, ligne);
  // F goes to index 5. A second line for the same letter replaces the first identifier. The check
  // on the letter must come before this, since it keeps the index within the 26 entries.
  Acces{}(c)[t[0] - 'A'] = nom;
  // Set for a texture or an object alike, and after the checks, so a refused line does not turn it
  // on.
  c.aspect.utilise = true;
  ecris_aspect(out, d.echo, t[0], nom);
}

// Le résumé de l'aspect va lettre par lettre, la texture puis l'objet : il
// tient tout entier dans la ligne des textures.
void resume_aspect(const Directive& d, const Config& c, Flux& out) {
  for (int i = 0; i < 26; ++i) {
    const char lettre = static_cast<char>('A' + i);
    if (!c.aspect.texture[i].empty()) ecris_aspect(out, d.resume, lettre, c.aspect.texture[i]);
    // The text is written here because d is the row of TEXTURE, whose own text speaks of textures.
    if (!c.aspect.objet[i].empty()) ecris_aspect(out, "Objet de ", lettre, c.aspect.objet[i]);
  }
}

// resume comes last with a default so that OBJET can leave it out; its row then has no summary
// function and objects are not listed twice. The true is casse_ecrite, needed because F:Ecorce and
// F:ECORCE name different identifiers.
template <class Acces>
constexpr Directive aspect(const char* mot, int code, const char* echo, const char* refus, Acces,
                           const char* resume = nullptr) {
  return {mot,
          code,
          echo,
          resume,
          "",
          refus,
          true,
          &lis_aspect<Acces>,
          resume ? &resume_aspect : nullptr,
          Sorte::autre};
}

// ---- La table ----

// Dans l'ordre du résumé.
constexpr Directive TABLE[] = {
    point(
        "ORIGINE", 2, "Nouvelle origine : ", "Position de depart ",
        [](auto& c) -> auto& { return c.origine; }),
    vecteur(
        "DIRECTION", 3, "Nouvelle direction : ", "Direction principale ",
        [](auto& c) -> auto& { return c.direction; }),
    vecteur(
        "NORMALE", 4, "Nouvelle normale : ", "Direction normale ",
        [](auto& c) -> auto& { return c.normale; }),
    entier<lis_param_qual>(
        "QUALITE", 5, "Niveau de qualit\xE9 defini \xE0 ", "Qualite ",
        [](auto& c) -> auto& { return c.qualite; }),
    entier(
        "NIVEAU", 1, "Niveau de recurrence defini \xE0 ",
        "Nombre d'iterations : ", [](auto& c) -> auto& { return c.niveau; }),
    // Un autre nom du niveau : son résumé est celui de NIVEAU.
    entier(
        "ITERATIONS", 7, "Niveau de recurrence defini \xE0 ", nullptr,
        [](auto& c) -> auto& { return c.niveau; }),
    texte(
        "AXIOME", 6, "inscription de l'axiome ",
        "Axiome de depart : ", [](auto& c) -> auto& { return c.axiome; }),
    nombre(
        "ANGLE1", 8,
        "Angle de rotation d\xE9"
        "fini \xE0 ",
        "Angle de rotation alpha1 : ", [](auto& c) -> auto& { return c.angle1; }),
    nombre(
        "ANGLE2", 9,
        "Angle de rotation d\xE9"
        "fini \xE0 ",
        "Angle de rotation alpha2 : ", [](auto& c) -> auto& { return c.angle2; }),
    nombre(
        "ANGLE3", 10,
        "Angle de rotation d\xE9"
        "fini \xE0 ",
        "Angle de rotation alpha3 : ", [](auto& c) -> auto& { return c.angle3; }),
    nombre(
        "FACTEUR_ALLONGEMENT", 11,
        "Facteur d'allongement d\xE9"
        "fini \xE0 ",
        "Coefficient d'allongement : ", [](auto& c) -> auto& { return c.allongement; }),
    nombre(
        "FACTEUR_DILATATION", 12,
        "Facteur de dilatation d\xE9"
        "fini ",
        "Coefficient de dilatation : ", [](auto& c) -> auto& { return c.dilatation; }),
    nombre(
        "DIAMETRE", 13,
        "diametre d\xE9"
        "fini ",
        "Diametre d'origine : ", [](auto& c) -> auto& { return c.diametre; }),
    // Les tubes en un seul maillage : résumé seulement s'il est lu.
    maillage(
        "MAILLAGE", 21,
        "Maillage d\xE9"
        "fini \xE0 ",
        "Maillage : ", [](auto& c) -> auto& { return c.maillage; }),
    // Les arbres naturels : résumés seulement s'ils sont lus.
    graine(
        "GRAINE", 14,
        "Graine du hasard d\xE9"
        "finie \xE0 ",
        "Graine du hasard : ", [](auto& c) -> auto& { return c.nature.graine; }),
    pourcentage(
        "HASARD_ANGLE", 15,
        "Variation des angles d\xE9"
        "finie \xE0 ",
        "Variation des angles : ", [](auto& c) -> auto& { return c.nature.hasard_angle; }),
    pourcentage(
        "HASARD_PAS", 16,
        "Variation des pas d\xE9"
        "finie \xE0 ",
        "Variation des pas : ", [](auto& c) -> auto& { return c.nature.hasard_pas; }),
    vecteur(
        "TROPISME", 18, "Nouveau tropisme : ", "Tropisme ",
        [](auto& c) -> auto& { return c.nature.tropisme; }),
    variante(
        "VARIANTE", 17, "Variante de ", "Variante de ",
        [](auto& c) -> auto& { return c.nature.variantes; }),
    // L'aspect des lettres ; la ligne des textures résume aussi les objets.
    aspect(
        "TEXTURE", 19,
        "Texture d\xE9"
        "finie pour ",
        "Texture incorrecte : la forme est LETTRE:Identifiant (F:Ecorce), pour une lettre de "
        "A \xE0 Z qui trace (ni G ni T)",
        [](auto& c) -> auto& { return c.aspect.texture; }, "Texture de "),
    aspect(
        "OBJET", 20,
        "Objet d\xE9"
        "fini pour ",
        "Objet incorrect : la forme est LETTRE:Identifiant (L:Feuille), pour une lettre de "
        "A \xE0 Z qui trace (ni G ni T)",
        [](auto& c) -> auto& { return c.aspect.objet; }),
};

}  // namespace

// The table has static storage, so the span and the pointers into it stay valid for the whole run.
std::span<const Directive> directives() { return TABLE; }

// An exact comparison, case included: the word must already be in capitals. The table is short
// enough for a linear search.
const Directive* trouve_directive(const char* mot) {
  for (const Directive& d : TABLE)
    if (std::strcmp(mot, d.mot) == 0) return &d;
  return nullptr;
}

// NIVEAU and ITERATIONS give different codes, 1 and 7, though both set c.niveau; whichever is read
// last decides.
int analyze_clef(const char* mot) {
  const Directive* d = trouve_directive(mot);
  return d ? d->code : 255;
}

void modif_config(const char* brut, const char* mot, const char* ligne, int code, Config& conf,
                  Flux& out) {
  // Searches by code, not by word: mot is used for the error messages alone, so code must be the
  // one analyze_clef gave for it.
  for (const Directive& d : TABLE)
    if (d.code == code) {
      // The row is passed to its own function because one template instance can serve several rows
      // and takes its texts from d.
      d.lis(d, brut, ligne, conf, out);
      return;
    }
  // 255 is an unknown word, hence an error in the user's file. The message that follows is for a
  // code that analyze_clef cannot return, hence an error in the calling code.
  if (code == 255) echec("Ligne : " + Saisie{brut} + "Motif " + Saisie{mot} + " non reconnu\n");
  echec(std::string("Cas normalement inaccessible - defaillance du code\n") + "Code de mot : " +
        std::to_string(code) + "\nLigne ||" + Saisie{brut} + "motif : " + Saisie{mot} + "\n");
}

void resume_conf(Flux& out, const Config& c) {
  out.texte("\n\nResume de la config\n\n");
  // Table order is output order, so moving a row changes the summary. Rows without a summary
  // function, such as ITERATIONS and OBJET, are passed over.
  for (const Directive& d : TABLE)
    if (d.resume_ligne) d.resume_ligne(d, c, out);
  out.car('\n');
}
