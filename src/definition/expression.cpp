/*
 * Compiles an expression and classes the resulting programme, so that evalue can answer the
 * commonest shapes without running the machine. The shape must be recomputed after each
 * compilation, since evalue trusts forme_, k_ and c_ alone.
 */
#include "definition/expression.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "langage/listing.hpp"

std::size_t Expression::lis(std::string_view texte, std::size_t debut, const Portee& portee,
                            std::uint32_t ligne) {
  Noms noms;
  noms.formels = &portee.formels;
  noms.constantes = portee.constantes;
  const std::size_t fin = compile_expression(texte, debut, noms, programme_, {}, ligne);
  reconnait_forme();
  if (const char* l = std::getenv("BROLIX_LISTING"); l && std::strcmp(l, "1") == 0) {
    const std::string t = listing(programme_);
    // The outcome of the write is dropped on purpose: a closed error output does not stop the
    // reading.
    if (::write(2, t.data(), t.size()) < 0) {
    }
  }
  return fin;
}

void Expression::reconnait_forme() {
  // Anything not matched below stays general, including x-c and x/c. For 2*x the code is CONST,
  // FORMEL, MUL: it becomes fois with k_ = the rank of x and c_ = 2.
  forme_ = generale;
  const auto& k = programme_.code;
  if (k.size() == 1 && k[0].op == Op::CONST) {
    forme_ = nombre;
    c_ = k[0].valeur;
  } else if (k.size() == 1 && k[0].op == Op::FORMEL) {
    forme_ = parametre;
    k_ = k[0].n;
  } else if (k.size() == 3 && k[0].op == Op::FORMEL && k[1].op == Op::CONST &&
             (k[2].op == Op::MUL || k[2].op == Op::ADD)) {
    // x*c et c*x donnent le même double ; x+c et c+x aussi.
    forme_ = k[2].op == Op::MUL ? fois : plus;
    k_ = k[0].n;
    c_ = k[1].valeur;
  } else if (k.size() == 3 && k[0].op == Op::CONST && k[1].op == Op::FORMEL &&
             (k[2].op == Op::MUL || k[2].op == Op::ADD)) {
    forme_ = k[2].op == Op::MUL ? fois : plus;
    k_ = k[1].n;
    c_ = k[0].valeur;
  }
}
