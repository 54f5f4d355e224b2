#!/usr/bin/env python3
"""Le jumeau d'un .glb instancié : chaque nœud EXT_mesh_gpu_instancing
remplacé par un nœud à matrice par instance (T · R · S relus de ses
accesseurs), l'extension retirée ; le tampon inchangé. Un lecteur doit
dessiner les deux de même.

    tests/gltf/deplie.py ENTREE.glb SORTIE.glb
"""
import json
import struct
import sys

EXT = "EXT_mesh_gpu_instancing"


def lis(chemin):
    d = open(chemin, "rb").read()
    n = struct.unpack("<I", d[12:16])[0]
    return json.loads(d[20:20 + n]), d[20 + n:]


def valeurs(j, binaire, i):
    a = j["accessors"][i]
    v = j["bufferViews"][a["bufferView"]]
    k = {"VEC3": 3, "VEC4": 4}[a["type"]]
    o = 8 + v.get("byteOffset", 0)
    return list(struct.iter_unpack("<%df" % k, binaire[o:o + 4 * k * a["count"]]))


def matrice(t, r, s):
    x, y, z, w = r
    m = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    colonnes = ([m[0][c] * s[c], m[1][c] * s[c], m[2][c] * s[c], 0] for c in range(3))
    return [v for c in colonnes for v in c] + [*t, 1]


def main():
    j, binaire = lis(sys.argv[1])
    noeuds, enfants = [], []
    arbre = j["nodes"][0]
    for rang in arbre.get("children", []):
        n = j["nodes"][rang]
        e = n.get("extensions", {}).get(EXT)
        if not e:
            enfants.append(len(noeuds) + 1)
            noeuds.append(n)
            continue
        a = e["attributes"]
        for t, r, s in zip(*(valeurs(j, binaire, a[c]) for c in ("TRANSLATION", "ROTATION", "SCALE"))):
            enfants.append(len(noeuds) + 1)
            noeuds.append({"mesh": n["mesh"], "matrix": matrice(t, r, s)})
    arbre["children"] = enfants
    j["nodes"] = [arbre] + noeuds
    for cle in ("extensionsUsed", "extensionsRequired"):
        j.pop(cle, None)
    texte = json.dumps(j, separators=(",", ":")).encode()
    texte += b" " * (-len(texte) % 4)
    total = 12 + 8 + len(texte) + len(binaire)
    with open(sys.argv[2], "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(texte), 0x4E4F534A) + texte + binaire)


main()
