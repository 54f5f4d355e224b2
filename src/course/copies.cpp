/*
 * Gives blocks consecutive file offsets and queues them; en_cours_ counts copies between sort and
 * finie, so an empty queue alone doesn't mean completion.
 */
#include "course/copies.hpp"

void Copies::place(const Bloc& b) {
  file_.push_back({b, position_});
  position_ += b.n;
  if (b.n) dernier_ = b.octets[b.n - 1];
}

Copie Copies::sort() {
  Copie c = file_.front();
  file_.pop_front();
  ++en_cours_;
  return c;
}

void Copies::finie(bool ok) {
  --en_cours_;
  if (!ok) faute_ = true;
}

void Copies::rend(Tampons& tampons) {
  for (const Copie& c : file_) tampons.rend(c.bloc.octets);
  file_.clear();
}
