/*
 * Recognises short programs that calcule_forme can evaluate without the machine: one operand, or
 * one operation between a formal and a constant, optionally stored in a formal. valeur fills f
 * while it matches, so f has meaning only when the result is true.
 */
#include "derivation/forme_cpfg.hpp"

#include <vector>

namespace {

bool binaire_rapide(Op op) {
  switch (op) {
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::DIV_C:
    case Op::LT:
    case Op::LE:
    case Op::GT:
    case Op::GE:
    case Op::EQ:
    case Op::NE: return true;
    default: return false;
  }
}

// Les n premières instructions de c forment-elles une valeur ?
bool valeur(const Instruction* c, std::size_t n, FormeCpfg& f) {
  if (n == 1 && (c[0].op == Op::CONST || c[0].op == Op::FORMEL)) {
    f.genre = c[0].op == Op::CONST ? FormeCpfg::constante : FormeCpfg::formel;
    f.c = c[0].valeur;
    f.k = c[0].n;
    return true;
  }
  if (n != 3 || !binaire_rapide(c[2].op)) return false;
  f.op = c[2].op;
  if (c[0].op == Op::FORMEL && c[1].op == Op::CONST) {
    f.genre = FormeCpfg::formel_constante;
    f.k = c[0].n;
    f.c = c[1].valeur;
    return !avertirait(f.op, f.c);
  }
  // c / v[k] peut diviser par 0 : DIV_C avertirait.
  if (c[0].op == Op::CONST && c[1].op == Op::FORMEL && c[2].op != Op::DIV_C) {
    f.genre = FormeCpfg::constante_formel;
    f.k = c[1].n;
    f.c = c[0].valeur;
    return true;
  }
  return false;
}

}  // namespace

bool forme_cpfg(const Programme& p, FormeCpfg& f) {
  const std::vector<Instruction>& c = p.code;
  f = FormeCpfg{};
  if (c.empty()) return false;
  if (valeur(c.data(), c.size(), f)) return true;
  // FORMEL 0, CONST 1, SUB, RANGE_F 0 fails as four instructions, then its first three match as
  // v[0] - 1, with cible 0. A lone RANGE_F leaves n = 0, which valeur refuses.
  if (c.back().op != Op::RANGE_F || !valeur(c.data(), c.size() - 1, f)) return false;
  f.affecte = true;
  f.cible = c.back().n;
  return true;
}
