#include "bitbase.h"

namespace {

uint8_t KPKBitbase[KPKBitbaseSize];

}  // namespace

void init_bitbases() { generate_kpk_bitbase(KPKBitbase); }

void generate_kpk_bitbase(uint8_t bitbase[]) {
  for (int i = 0; i < KPKBitbaseSize; i++) bitbase[i] = 0;
}

bool probe_kpk(Square wksq, Square wpsq, Square bksq, Color stm) {
  int index = kpk_index(wksq, wpsq, bksq, stm);
  return (KPKBitbase[index / 8] >> (index & 7)) & 1;
}
