/*
 * Compresses glTF buffer data with meshoptimizer and writes the JSON that describes it: a view
 * points at a fallback buffer for its decoded bytes and, in its extension, at the bytes actually
 * stored.
 */
#include "scene/meshopt_glb.hpp"

#include <meshoptimizer.h>

#include "scene/glb_json.hpp"

std::string compresse_attributs(const void* donnees, std::size_t nombre, std::size_t pas) {
  // The bound is the worst case; the returned size then cuts the string to the bytes really
  // written.
  std::string c(meshopt_encodeVertexBufferBound(nombre, pas), '\0');
  const std::size_t n = meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char*>(c.data()),
                                                   c.size(), donnees, nombre, pas);
  c.resize(n);
  return c;
}

std::string compresse_triangles(const std::uint32_t* indices, std::size_t nombre,
                                std::size_t sommets) {
  std::string c(meshopt_encodeIndexBufferBound(nombre, sommets), '\0');
  c.resize(meshopt_encodeIndexBuffer(reinterpret_cast<unsigned char*>(c.data()), c.size(), indices,
                                     nombre));
  return c;
}

void ecris_vue_compressee(std::string& j, const VueCompressee& v) {
  using json::entier;
  j += "{\"buffer\":1,\"byteOffset\":";
  entier(j, v.repli);
  j += ",\"byteLength\":";
  entier(j, std::uint64_t{v.nombre} * v.pas);
  // Zero means absent: a tightly packed view gets no byteStride, and one without a target no
  // target.
  if (v.pas_sommets) {
    j += ",\"byteStride\":";
    entier(j, v.pas_sommets);
  }
  if (v.cible) {
    j += ",\"target\":";
    entier(j, v.cible);
  }
  // Outside stand buffer 1 and the decoded length; in here, buffer 0, the compressed length and
  // the element size as stride.
  j += ",\"extensions\":{\"";
  j += EXTENSION_MESHOPT;
  j += "\":{\"buffer\":0,\"byteOffset\":";
  entier(j, v.compresse);
  j += ",\"byteLength\":";
  entier(j, v.octets_compresses);
  j += ",\"byteStride\":";
  entier(j, v.pas);
  j += ",\"count\":";
  entier(j, v.nombre);
  j += ",\"mode\":\"";
  j += v.mode;
  j += "\"}}}";
}

void ecris_tampon_repli(std::string& j, std::uint64_t octets) {
  j += "{\"byteLength\":";
  json::entier(j, octets);
  j += ",\"extensions\":{\"";
  j += EXTENSION_MESHOPT;
  j += "\":{\"fallback\":true}}}";
}
