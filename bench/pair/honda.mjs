// Banc comparatif : l'arbre monopodial de Honda (bench/honda-20.l) dérivé
// par le paquet lindenmayer, puis tracé par une tortue 3D H L U écrite ici,
// qui écrit une ligne cylinder par tige, comme Brolix.
//   node honda.mjs LONGUEUR [SORTIE]
// Ce fichier est recopié par compare.sh à côté de node_modules : l'import
// ci-dessous se résout depuis le dossier où il est lancé.
import LSystem from 'lindenmayer';
import fs from 'node:fs';
import { once } from 'node:events';
import { performance } from 'node:perf_hooks';

const longueur = Number(process.argv[2]);
const sortie = process.argv[3] ?? 'pair.inc';
if (!Number.isInteger(longueur) || longueur < 0) {
  console.error('usage : node honda.mjs LONGUEUR [SORTIE]');
  process.exit(2);
}

// Les #define de bench/honda-20.l.
const r1 = 0.9, r2 = 0.6, a0 = 45, a2 = 45, d = 137.5, wr = 0.707;
// « diametre 0.01 » : rayon d'un cylindre = largeur × diamètre.
const DIAMETRE = 0.01;

// Modules sans paramètre variable : un seul objet partagé, que le paquet
// recopie par référence d'un niveau à l'autre (rien ne les modifie).
const OUVRE = { symbol: '[' };
const FERME = { symbol: ']' };
const HORIZ = { symbol: '$' };
const PENCHE_A0 = { symbol: '&', params: [a0] };
const ROULE_D = { symbol: '/', params: [d] };
const MOINS_A2 = { symbol: '-', params: [a2] };
const PLUS_A2 = { symbol: '+', params: [a2] };
const m = (symbol, ...params) => ({ symbol, params });

// A(l,w) --> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)
// B(l,w) --> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)
// C(l,w) --> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)
const honda = new LSystem({
  axiom: [m('A', 1, 10)],
  productions: {
    A: ({ part }) => {
      const [l, w] = part.params;
      return [m('!', w), m('F', l), OUVRE, PENCHE_A0, m('B', l * r2, w * wr), FERME,
        ROULE_D, m('A', l * r1, w * wr)];
    },
    B: ({ part }) => {
      const [l, w] = part.params;
      return [m('!', w), m('F', l), OUVRE, MOINS_A2, HORIZ, m('C', l * r2, w * wr), FERME,
        m('C', l * r1, w * wr)];
    },
    C: ({ part }) => {
      const [l, w] = part.params;
      return [m('!', w), m('F', l), OUVRE, PLUS_A2, HORIZ, m('B', l * r2, w * wr), FERME,
        m('B', l * r1, w * wr)];
    },
  },
});

const t0 = performance.now();
const mot = honda.iterate(longueur);
const t1 = performance.now();

// Tortue : H (cap), L (gauche), U (haut), au départ comme Brolix par défaut
// (direction <0,1,0>, normale <0,0,1>, L = U × H).
let px = 0, py = 0, pz = 0;
let hx = 0, hy = 1, hz = 0;
let lx = -1, ly = 0, lz = 0;
let ux = 0, uy = 0, uz = 1;
let largeur = 1;
const pile = [];
const DEGRE = Math.PI / 180;

// Rotations dans un plan, dans l'ordre des opérations de Brolix, pour que
// les deux programmes écrivent les mêmes nombres.
function tourneHL(s, c) { // + et - : autour de U
  const nhx = hx * c + lx * s, nhy = hy * c + ly * s, nhz = hz * c + lz * s;
  lx = lx * c - hx * s; ly = ly * c - hy * s; lz = lz * c - hz * s;
  hx = nhx; hy = nhy; hz = nhz;
}
function tourneUH(s, c) { // & et ^ : autour de L
  const nux = ux * c + hx * s, nuy = uy * c + hy * s, nuz = uz * c + hz * s;
  hx = hx * c - ux * s; hy = hy * c - uy * s; hz = hz * c - uz * s;
  ux = nux; uy = nuy; uz = nuz;
}
function tourneUL(s, c) { // / et \ : autour de H
  const nux = ux * c + lx * s, nuy = uy * c + ly * s, nuz = uz * c + lz * s;
  lx = lx * c - ux * s; ly = ly * c - uy * s; lz = lz * c - uz * s;
  ux = nux; uy = nuy; uz = nuz;
}

// Écriture par grands morceaux ; on attend « drain » quand le flux est
// plein, sinon toute la scène s'accumulerait en mémoire avant d'être écrite.
const flux = fs.createWriteStream(sortie, { highWaterMark: 1 << 20 });
const MORCEAU = 1 << 16;
let tampon = '';
let tiges = 0;
const f6 = (x) => x.toFixed(6);

// La boucle est à nous et non final() du paquet : final() est synchrone et
// ne laisserait jamais le flux se vider.
for (let i = 0; i < mot.length; ++i) {
  const part = mot[i];
  switch (part.symbol) {
    case 'F': {
      const l = part.params[0];
      const x = px + hx * l, y = py + hy * l, z = pz + hz * l;
      tampon += `\tcylinder { <${f6(px)},${f6(py)},${f6(pz)}> , <${f6(x)},${f6(y)},${f6(z)}> , ${f6(largeur * DIAMETRE)} }\n`;
      px = x; py = y; pz = z;
      ++tiges;
      if (tampon.length >= MORCEAU) {
        const ok = flux.write(tampon);
        tampon = '';
        if (!ok) await once(flux, 'drain');
      }
      break;
    }
    case '!': largeur = part.params[0]; break;
    case '+': { const a = part.params[0] * DEGRE; tourneHL(Math.sin(a), Math.cos(a)); break; }
    case '-': { const a = part.params[0] * DEGRE; tourneHL(-Math.sin(a), Math.cos(a)); break; }
    case '&': { const a = part.params[0] * DEGRE; tourneUH(Math.sin(a), Math.cos(a)); break; }
    case '^': { const a = part.params[0] * DEGRE; tourneUH(-Math.sin(a), Math.cos(a)); break; }
    case '\\': { const a = part.params[0] * DEGRE; tourneUL(Math.sin(a), Math.cos(a)); break; }
    case '/': { const a = part.params[0] * DEGRE; tourneUL(-Math.sin(a), Math.cos(a)); break; }
    case '$': {
      // L à l'horizontale : L = V × H / |V × H|, U = H × L, V = <0,1,0>.
      const vx = 1 * hz - 0 * hy, vy = 0 * hx - 0 * hz, vz = 0 * hy - 1 * hx;
      const n = Math.sqrt(vx * vx + vy * vy + vz * vz);
      if (n > 1e-12) {
        const k = 1 / n;
        lx = vx * k; ly = vy * k; lz = vz * k;
        ux = hy * lz - hz * ly; uy = hz * lx - hx * lz; uz = hx * ly - hy * lx;
      }
      break;
    }
    case '[':
      pile.push(px, py, pz, hx, hy, hz, lx, ly, lz, ux, uy, uz, largeur);
      break;
    case ']': {
      if (pile.length === 0) throw new Error('erreur de pile');
      const b = pile.length - 13;
      px = pile[b]; py = pile[b + 1]; pz = pile[b + 2];
      hx = pile[b + 3]; hy = pile[b + 4]; hz = pile[b + 5];
      lx = pile[b + 6]; ly = pile[b + 7]; lz = pile[b + 8];
      ux = pile[b + 9]; uy = pile[b + 10]; uz = pile[b + 11];
      largeur = pile[b + 12];
      pile.length = b;
      break;
    }
    default: break; // A, B, C restés au dernier niveau : rien à tracer
  }
}
flux.end(tampon);
await once(flux, 'finish');
const t2 = performance.now();

console.log(`tiges: ${tiges}`);
console.log(`modules: ${mot.length}`);
console.log(`dérivation (iterate): ${((t1 - t0) / 1000).toFixed(3)} s`);
console.log(`tracé et écriture: ${((t2 - t1) / 1000).toFixed(3)} s`);
