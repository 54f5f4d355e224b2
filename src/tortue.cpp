#include "tortue.hpp"

#include <new>
#include <stdexcept>
#include <string>

#include "ecriture.hpp"
#include "scene.hpp"

void push(const Tortue& t, Pile& pile) {
  try {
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
  r.conf = &c;
  r.console = &console();
  r.plus1 = sin_cos_degres(c.angle1);
  r.moins1 = sin_cos_degres(-c.angle1);
  r.plus2 = sin_cos_degres(c.angle2);
  r.moins2 = sin_cos_degres(-c.angle2);
  r.plus3 = sin_cos_degres(c.angle3);
  r.moins3 = sin_cos_degres(-c.angle3);
  r.allonge = static_cast<float>(c.allongement);
  r.raccourcit = static_cast<float>(1.0 / c.allongement);
  return r;
}

void dessine_caract(const Reglages& r, char symbole, Flux& scene, Tortue& t,
                    Pos& coin_max, Pos& coin_min, Pile& pile) {
  r.console->deux(symbole, ' ');
  switch (symbole) {
    case '+':
      t.direction = rotate_sc(t.direction, t.normale, r.plus1.s, r.plus1.c);
      break;
    case '-':
      t.direction = rotate_sc(t.direction, t.normale, r.moins1.s, r.moins1.c);
      break;
    case '*':
      t.normale = rotate_sc(t.normale, t.direction, r.plus2.s, r.plus2.c);
      break;
    case '/':
      t.normale = rotate_sc(t.normale, t.direction, r.moins2.s, r.moins2.c);
      break;
    case '(':
    case ')': {
      const SinCos& sc = symbole == '(' ? r.plus3 : r.moins3;
      Axe axe = prepare_axe(prodVect(t.normale, t.direction));
      Dir n = rotate_axe(t.normale, axe, sc.s, sc.c);
      Dir d = rotate_axe(t.direction, axe, sc.s, sc.c);
      t.normale = n;
      t.direction = d;
      break;
    }
    case '&':
      t.direction = scale(t.direction, r.allonge);
      break;
    case '~':
      t.direction = scale(t.direction, r.raccourcit);
      break;
    case '$':
      t.diametre = t.diametre * r.conf->dilatation;
      break;
    case '^':
      t.diametre = t.diametre / r.conf->dilatation;
      break;
    case 'G':
      t.position = addPosDir(t.position, t.direction);
      break;
    case 'T':
      t.position = addPosDir(t.position, scale(t.direction, -1));
      break;
    case 'R': {
      Pos e = addPosDir(t.position, scale(t.direction, -1));
      trace_tige(scene, r.conf->qualite, t.position, e, t.diametre);
      t.position = e;
      break;
    }
    case '[':
      push(t, pile);
      break;
    case ']':
      if (pile.etats.empty()) echec("erreur de pile\n");
      t = pile.etats.back();
      pop(pile);
      break;
    default: {
      Pos e = addPosDir(t.position, t.direction);
      trace_tige(scene, r.conf->qualite, t.position, e, t.diametre);
      t.position = e;
      break;
    }
  }
  coin_max = vectMax(coin_max, t.position);
  coin_min = vectMin(coin_min, t.position);
}

namespace {

struct Cadre {
  const char* p;          // prochain symbole de la chaîne de ce niveau
  std::uint32_t profondeur;
};

}  // namespace

void moulinette(const Reglages& r, std::uint32_t profondeur, Flux& scene,
                const Regle* list, const char* chaine, Tortue& t, Pos& coin_max,
                Pos& coin_min, Pile& pile) {
  const std::uint32_t niveau = r.conf->niveau;
  // Les règles ne changent pas pendant la dérivation : une table par octet
  // donne la production que trouverait la recherche depuis la tête.
  const char* production[256];
  bool identite[256];
  for (int c = 0; c < 256; ++c) {
    const Regle* g = trouve(list, static_cast<char>(c));
    production[c] = g ? g->production : nullptr;
    identite[c] = g && static_cast<unsigned char>(g->production[0]) == c &&
                  g->production[1] == 0;
  }

  std::vector<Cadre> pile_cadres;
  pile_cadres.push_back({chaine, profondeur});
  while (!pile_cadres.empty()) {
    Cadre& f = pile_cadres.back();
    if (f.profondeur == niveau) {
      for (const char* p = f.p; *p; ++p)
        dessine_caract(r, *p, scene, t, coin_max, coin_min, pile);
      pile_cadres.pop_back();
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*f.p);
    if (c == 0) {
      pile_cadres.pop_back();
      continue;
    }
    ++f.p;
    const char* prod = production[c];
    if (!prod)
      echec(std::string("La regle pour ") + static_cast<char>(c) + " n'existe pas\n");
    if (identite[c]) {
      // Règle identité : le symbole arrive inchangé au dernier niveau.
      dessine_caract(r, static_cast<char>(c), scene, t, coin_max, coin_min, pile);
      continue;
    }
    std::uint32_t suivante = f.profondeur + 1;
    if (*f.p == 0) {
      // Dernier symbole du niveau : son développement prend la place du
      // niveau, la mémoire ne croît pas le long d'une chaîne de règles.
      f = {prod, suivante};
    } else {
      pile_cadres.push_back({prod, suivante});
    }
  }
}
