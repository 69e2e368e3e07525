#include "position.h"

#include <cstdint>
#include <string>

#include "psqtab.h"

// Random numbers and option access come from the front end.
uint64_t genrand_int64();
uint32_t genrand_int32();
int get_option_value_int(const std::string& name);

Key Position::zobrist[2][8][64];
Key Position::zobEp[64];
Key Position::zobCastle[16];
Key Position::zobSideToMove;
Key Position::zobMaterial[2][8][16];
Value Position::MgPieceSquareTable[16][64];
Value Position::EgPieceSquareTable[16][64];
int Position::castleRightsMask[64];

// Draws the key tables in their fixed order, so keys are the same in every run.
void Position::init_zobrist() {
  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++)
      for (int s = 0; s < 64; s++) zobrist[c][pt][s] = genrand_int64();

  for (int s = 0; s < 64; s++) zobEp[s] = genrand_int64();

  for (int k = 0; k < 16; k++) zobCastle[k] = genrand_int64();

  zobSideToMove = genrand_int64();

  for (int c = 0; c < 2; c++)
    for (int pt = 0; pt < 8; pt++) {
      zobMaterial[c][pt][0] = 0;
      for (int k = 1; k < 16; k++) zobMaterial[c][pt][k] = genrand_int64();
    }

  // Kings never enter the material key.
  for (int k = 0; k < 16; k++) zobMaterial[WHITE][KING][k] = zobMaterial[BLACK][KING][k] = 0;
}

// Builds the per-piece tables from the base tables, with "Randomness" noise.
void Position::init_piece_square_tables() {
  int r = get_option_value_int("Randomness");

  for (int s = 0; s < 64; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      int noise = 0;
      if (r != 0) noise = int(genrand_int32() % uint32_t(2 * r)) - r;
      MgPieceSquareTable[pt][s] = Value(MgPST[pt][s] + noise);
      EgPieceSquareTable[pt][s] = Value(EgPST[pt][s] + noise);
    }

  for (int s = 0; s < 64; s++)
    for (PieceType pt = PAWN; pt <= KING; pt++) {
      Piece b = piece_of_color_and_type(BLACK, pt);
      MgPieceSquareTable[b][s] = -MgPieceSquareTable[pt][flip_square(Square(s))];
      EgPieceSquareTable[b][s] = -EgPieceSquareTable[pt][flip_square(Square(s))];
    }
}
