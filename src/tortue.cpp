/*
 * Interprets one drawing symbol at a time: dessine_caract changes the turtle's position, frame or
 * diameter, or saves and restores its whole state on the pile. It returns true just when it has
 * filled tige with a segment to draw. The rotations read sines and cosines that prepare_reglages
 * works out beforehand, so it must run before the first symbol. The length of direction is the
 * step length, so scaling that vector changes the moves that follow.
 */
#include "tortue.hpp"

#include <new>
#include <stdexcept>

#include "ecriture.hpp"

void push(const Tortue& t, Pile& pile) {
  try {
    // Growing the vector can throw either exception: bad_alloc when the heap refuses, length_error
    // when the size would pass max_size().
    pile.etats.push_back(t);
  } catch (const std::bad_alloc&) {
    echec("Erreur dans push \nimpossible d'alluoer la memoire! \n");
  } catch (const std::length_error&) {
    echec("Erreur dans push \nimpossible d'alluoer la memoire! \n");
  }
}

void pop(Pile& pile) {
  if (pile.etats.empty()) echec("La pile est vide : impossible de faire un pop!\n");
  pile.etats.pop_back();
}

Reglages prepare_reglages(const Config& c) {
  Reglages r;
  r.plus1 = sin_cos_degres(c.angle1);
  r.moins1 = sin_cos_degres(-c.angle1);
  r.plus2 = sin_cos_degres(c.angle2);
  r.moins2 = sin_cos_degres(-c.angle2);
  r.plus3 = sin_cos_degres(c.angle3);
  r.moins3 = sin_cos_degres(-c.angle3);
  r.allonge = static_cast<float>(c.allongement);
  r.raccourcit = static_cast<float>(1.0 / c.allongement);
  r.dilatation = c.dilatation;
  return r;
}

namespace {

Dir tourne(Dir v, Dir axe, const SinCos& sc) {
  return rotate_axe(v, prepare_axe(axe), sc.s, sc.c);
}

}  // namespace

bool dessine_caract(const Reglages& r, char symbole, Tortue& t, Pile& pile, Tige& tige) {
  switch (symbole) {
    case '+':
      t.direction = tourne(t.direction, t.normale, r.plus1);
      return false;
    case '-':
      t.direction = tourne(t.direction, t.normale, r.moins1);
      return false;
    case '*':
      t.normale = tourne(t.normale, t.direction, r.plus2);
      return false;
    case '/':
      t.normale = tourne(t.normale, t.direction, r.moins2);
      return false;
    // The axis is perpendicular to both vectors, so both must turn by the same angle to keep the
    // angle between them.
    case '(':
    case ')': {
      // Le cap et la normale tournent autour du même axe N × D, pris avant.
      const SinCos& sc = symbole == '(' ? r.plus3 : r.moins3;
      Axe axe = prepare_axe(prodVect(t.normale, t.direction));
      Dir n = rotate_axe(t.normale, axe, sc.s, sc.c);
      Dir d = rotate_axe(t.direction, axe, sc.s, sc.c);
      t.normale = n;
      t.direction = d;
      return false;
    }
    case '&':
      t.direction = scale(t.direction, r.allonge);
      return false;
    case '~':
      t.direction = scale(t.direction, r.raccourcit);
      return false;
    case '$':
      // With dilatation 2, a diameter of 8 becomes 16 here, and '^' brings it back to 8.
      t.diametre = t.diametre * r.dilatation;
      return false;
    case '^':
      t.diametre = t.diametre / r.dilatation;
      return false;
    case 'G':
      t.position = addPosDir(t.position, t.direction);
      return false;
    case 'T':
      t.position = addPosDir(t.position, scale(t.direction, -1));
      return false;
    case '[':
      push(t, pile);
      return false;
    case ']':
      // The check comes before back(), which is undefined on an empty vector. The state is copied
      // out first because pop discards the top.
      if (pile.etats.empty()) echec("erreur de pile\n");
      t = pile.etats.back();
      pop(pile);
      return false;
    case 'R':
      // Une tige d'un pas en arrière : P - D, par le facteur exact -1.
      tige = {t.position, addPosDir(t.position, scale(t.direction, -1)), t.diametre};
      t.position = tige.fin;
      return true;
    // Any symbol without a case above draws one step forward. The segment is built before position
    // moves, since it needs the old one as its start.
    default:
      tige = {t.position, addPosDir(t.position, t.direction), t.diametre};
      t.position = tige.fin;
      return true;
  }
}
