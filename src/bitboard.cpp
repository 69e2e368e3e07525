/*
 * Holds the bitboard lookup tables and fills those that are computed at start-up. Square s is bit
 * s, with file s & 7 and rank s >> 3, so one step up the board adds 8. The constant tables can be
 * used at once; the others are zero until init_bitboards has run. Its steps build on one another:
 * the rays are needed for the sliding attacks, and these for the attacks on an empty board. The
 * squares between two squares come from the direction tables, which must be filled before
 * init_bitboards is called. Rook and bishop attacks are stored in one block per square, addressed
 * by multiplying the masked occupancy by a constant and shifting.
 */
#include "bitboard.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

const Bitboard FileBB[8] = {FileABB, FileBBB, FileCBB, FileDBB, FileEBB, FileFBB, FileGBB, FileHBB};

const Bitboard RankBB[8] = {Rank1BB, Rank2BB, Rank3BB, Rank4BB, Rank5BB, Rank6BB, Rank7BB, Rank8BB};

// The a- and h-files have a single neighbor; nothing wraps round the edge of the board.
const Bitboard NeighboringFilesBB[8] = {
    FileBBB,           FileABB | FileCBB, FileBBB | FileDBB, FileCBB | FileEBB,
    FileDBB | FileFBB, FileEBB | FileGBB, FileFBB | FileHBB, FileGBB};

const Bitboard ThisAndNeighboringFilesBB[8] = {FileABB | FileBBB,           FileABB | FileBBB | FileCBB,
                                               FileBBB | FileCBB | FileDBB, FileCBB | FileDBB | FileEBB,
                                               FileDBB | FileEBB | FileFBB, FileEBB | FileFBB | FileGBB,
                                               FileFBB | FileGBB | FileHBB, FileGBB | FileHBB};

// The second row is the first one reversed, so an index of 0 means a side's own back rank: rank 1
// for White, rank 8 for Black.
const Bitboard RelativeRankBB[2][8] = {
    {Rank1BB, Rank2BB, Rank3BB, Rank4BB, Rank5BB, Rank6BB, Rank7BB, Rank8BB},
    {Rank8BB, Rank7BB, Rank6BB, Rank5BB, Rank4BB, Rank3BB, Rank2BB, Rank1BB}};

// The ranks strictly ahead of a rank, by side. The second index is the real rank, not the relative
// one: index 3 (rank 4) gives ranks 5-8 for White and ranks 1-3 for Black. The last rank of each
// side has nothing ahead and is empty.
const Bitboard InFrontBB[2][8] = {
    {Rank2BB | Rank3BB | Rank4BB | Rank5BB | Rank6BB | Rank7BB | Rank8BB,
     Rank3BB | Rank4BB | Rank5BB | Rank6BB | Rank7BB | Rank8BB,
     Rank4BB | Rank5BB | Rank6BB | Rank7BB | Rank8BB, Rank5BB | Rank6BB | Rank7BB | Rank8BB,
     Rank6BB | Rank7BB | Rank8BB, Rank7BB | Rank8BB, Rank8BB, EmptyBoardBB},
    {EmptyBoardBB, Rank1BB, Rank2BB | Rank1BB, Rank3BB | Rank2BB | Rank1BB,
     Rank4BB | Rank3BB | Rank2BB | Rank1BB, Rank5BB | Rank4BB | Rank3BB | Rank2BB | Rank1BB,
     Rank6BB | Rank5BB | Rank4BB | Rank3BB | Rank2BB | Rank1BB,
     Rank7BB | Rank6BB | Rank5BB | Rank4BB | Rank3BB | Rank2BB | Rank1BB}};

// Entry 0 is the black squares and entry 1 the white ones, the reverse of the White-first order in
// the tables indexed by side.
const Bitboard SquaresByColorBB[2] = {BlackSquaresBB, WhiteSquaresBB};

// The 65th entry belongs to SQ_NONE, so "no square" can be looked up without a test.
Bitboard SetMaskBB[65];
Bitboard ClearMaskBB[65];
uint8_t BitCount8Bit[256];

// Indexed by piece code, then square. Sliding pieces have their first step only; codes without a
// piece have empty sets.
Bitboard StepAttackBB[16][64];
// Indexed by square, then signed direction. A ray leaves out its own starting square and runs to
// the edge of the board.
Bitboard RayBB[64][8];
// Both end squares are left out, so neighboring squares give an empty set, as do pairs that share
// no line.
Bitboard BetweenBB[64][64];
Bitboard PassedPawnMask[2][64];
Bitboard OutpostMask[2][64];

// The squares whose occupancy can change a slider's attacks. Edge squares that end a ray are left
// out, since a piece standing there blocks nothing further.
Bitboard RMask[64];
Bitboard BMask[64];
// Where each square's block starts in the attack array of the piece.
int RAttackIndex[64];
int BAttackIndex[64];
// The exact sum of the rook's block sizes: 4 corners x 4096 + 24 edge squares x 2048 + 36 inner
// squares x 1024 = 102400. A change of RShift changes this sum.
Bitboard RAttacks[0x19000];
// The bishop's sum: 4 x 64 + 44 x 32 + 12 x 128 + 4 x 512 = 5248 entries.
Bitboard BAttacks[0x1480];

Bitboard RookPseudoAttacks[64];
Bitboard BishopPseudoAttacks[64];
Bitboard QueenPseudoAttacks[64];

// Multiplier and shift tables of the sliding lookups, found offline by
// tarnwick-magics (tools/magics.cpp). Each configuration has its own set,
// since the 32-bit one folds the two halves before shifting.
#if TARNWICK_64BIT

const uint64_t RMult[64] = {
    0x008000C008502480ULL, 0x0240014250002000ULL, 0x0300134100200008ULL, 0x0200041200402009ULL,
    0x4080240046180080ULL, 0x0600040200481001ULL, 0x4080010002000080ULL, 0x0200002102108044ULL,
    0x2000802080004000ULL, 0x0210804000802000ULL, 0x210E004080201200ULL, 0x0308800800801000ULL,
    0x4001001008000500ULL, 0x1801800400800600ULL, 0x0405010004020001ULL, 0x2102003201008644ULL,
    0x0080004000402001ULL, 0xC001010040008020ULL, 0x8010808010002008ULL, 0x0005420008220011ULL,
    0x0000110008010004ULL, 0x0800808004000200ULL, 0x2001340010015802ULL, 0x2001020000843441ULL,
    0x1D40004480008024ULL, 0x8410004040002000ULL, 0x0150002020080400ULL, 0x4101022300089000ULL,
    0x8800080080800400ULL, 0x4004000202001008ULL, 0x0010020400081081ULL, 0x8008304200041081ULL,
    0x08404002A8800188ULL, 0x000020820A004100ULL, 0x0000802004801008ULL, 0x0201002009001001ULL,
    0x0080280081800400ULL, 0x0001000249000400ULL, 0x000210012C000608ULL, 0x2881410052000094ULL,
    0x00C180C000218000ULL, 0x9040402010004000ULL, 0x8250040028002000ULL, 0x0410084022020010ULL,
    0x300200A0108A0004ULL, 0x00020008142E0010ULL, 0x8511000200410084ULL, 0x40001C00804A0001ULL,
    0x0000400880002480ULL, 0x0080360104408200ULL, 0x0000801000200880ULL, 0x0000900081080280ULL,
    0x2202002088100600ULL, 0x0000040080020080ULL, 0x1004101811129400ULL, 0x0044800100004080ULL,
    0xC004800102295041ULL, 0x0881008028104001ULL, 0x5002144100A82001ULL, 0x0084042101100009ULL,
    0x0006000804102002ULL, 0x2001000400081203ULL, 0x2000012802009024ULL, 0x0204002100940842ULL};
const uint64_t BMult[64] = {
    0x0402243408220020ULL, 0x0004100082009020ULL, 0x1804210401020000ULL, 0x1004070200081000ULL,
    0xC022021128000049ULL, 0x5108443004800000ULL, 0x3084009208220420ULL, 0x0883004050180900ULL,
    0x0210200304080880ULL, 0x2240040804E10202ULL, 0x2044110412A200A8ULL, 0x2410A08A00800000ULL,
    0x0020440420014222ULL, 0x84004E0803182320ULL, 0x2500040082882004ULL, 0x0140030192412010ULL,
    0x00080010E1111410ULL, 0x2002000410120230ULL, 0x000100080A040410ULL, 0x0114000804101200ULL,
    0x0082000401210080ULL, 0x2086000020842048ULL, 0x0100400904304400ULL, 0x0008300202022A04ULL,
    0x2010400052620200ULL, 0x8002290120014400ULL, 0x00680100A2041104ULL, 0x0012080044005060ULL,
    0x0201001011004000ULL, 0x1810004142080212ULL, 0x4714004014010428ULL, 0x1001021145260100ULL,
    0x0010020880111090ULL, 0x8000821002200440ULL, 0x0028188200100400ULL, 0x0201200800110104ULL,
    0x21C0180820020020ULL, 0x000810010389208EULL, 0x1810110200404248ULL, 0x0043030100020464ULL,
    0xD008900423031004ULL, 0x180208210D003818ULL, 0xA040220202004040ULL, 0x020020A028003420ULL,
    0xD000085010400400ULL, 0x0402040812008020ULL, 0x2020040140481200ULL, 0x1842480051000482ULL,
    0x0000440208400020ULL, 0x100082010121002CULL, 0x0148421100880000ULL, 0x1140080042020040ULL,
    0x4060000410440808ULL, 0xC020042084044020ULL, 0x0020021002408280ULL, 0xE244214404089000ULL,
    0x0800208048209000ULL, 0x0040888888086204ULL, 0x00A0100422051080ULL, 0x00A0480A04420210ULL,
    0x0000008841050101ULL, 0x080800082208020AULL, 0x4000220A2A480100ULL, 0x8840490109020088ULL};

// 64 less the number of mask squares. A rook on a1 has 6 on the file and 6 on the rank, so the
// shift is 52 and the block has 4096 entries.
const int RShift[64] = {52, 53, 53, 53, 53, 53, 53, 52, 53, 54, 54, 54, 54, 54, 54, 53,
                        53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 54, 54, 54, 54, 53,
                        53, 54, 54, 54, 54, 54, 54, 53, 53, 54, 54, 54, 54, 54, 54, 53,
                        53, 54, 54, 54, 54, 54, 54, 53, 52, 53, 53, 53, 53, 53, 53, 52};

// A bishop on d4 has 9 mask squares, hence the shift 55 and 512 entries; on most edge squares 5
// squares and 32 entries are enough.
const int BShift[64] = {58, 59, 59, 59, 59, 59, 59, 58, 59, 59, 59, 59, 59, 59, 59, 59,
                        59, 59, 57, 57, 57, 57, 59, 59, 59, 59, 57, 55, 55, 57, 59, 59,
                        59, 59, 57, 55, 55, 57, 59, 59, 59, 59, 57, 57, 57, 57, 59, 59,
                        59, 59, 59, 59, 59, 59, 59, 59, 58, 59, 59, 59, 59, 59, 59, 58};

#else

// Here each value is really two 32-bit multipliers: the low half is for ranks 1-4 of the
// occupancy, the high half for ranks 5-8.
const uint64_t RMult[64] = {
    0xE0088201E0101040ULL, 0x1038400008200410ULL, 0x8804082000201004ULL, 0x0450000880402408ULL,
    0x0240604010404204ULL, 0x0405004000400201ULL, 0x4508128441000162ULL, 0x0014218221000041ULL,
    0x0620104002A04001ULL, 0x1801400400404020ULL, 0x0080100010008020ULL, 0x0080080012008011ULL,
    0x2804128604008008ULL, 0x88802A0008018024ULL, 0xE0A4412800020002ULL, 0x0003408040818021ULL,
    0x00400C200A088080ULL, 0x8890012040C00020ULL, 0x00300640134C0020ULL, 0x0885220040444808ULL,
    0x0010410002821048ULL, 0x4205045000011204ULL, 0x100200040C020105ULL, 0x0440820200004101ULL,
    0x0080044000150831ULL, 0xC081002000A14001ULL, 0x4424320500004396ULL, 0x0840220000602812ULL,
    0x0800041041010119ULL, 0x0104100820020842ULL, 0x8200010C05000442ULL, 0x0484209100440046ULL,
    0x00402000040430C0ULL, 0x2C40400000016001ULL, 0x10401040200810A0ULL, 0x1040180000404010ULL,
    0x40220C0010002041ULL, 0x40800210A2800484ULL, 0x0100060000000401ULL, 0x090000C24012A041ULL,
    0x2000100000408148ULL, 0x860A010000008040ULL, 0x1004200000422489ULL, 0x8008081008208108ULL,
    0x0800404443080412ULL, 0x8080800200000402ULL, 0x000100C200100601ULL, 0x0008020204A01245ULL,
    0x0040018080412080ULL, 0x044011008420A091ULL, 0x2006C04010100418ULL, 0x2110008040048208ULL,
    0x0018008188098006ULL, 0x0088600808090841ULL, 0x0212010001200401ULL, 0x0A400040080109C1ULL,
    0x0600924200402811ULL, 0x00488121CB201140ULL, 0x0039430100020C20ULL, 0x0008105288200522ULL,
    0x218420120081020AULL, 0x020A040140010904ULL, 0x4028010A03098496ULL, 0x000022CD80008243ULL};
const uint64_t BMult[64] = {
    0x1A00210040242002ULL, 0x044100400085908EULL, 0x060008105004010AULL, 0x0800C9092009040BULL,
    0x00204080088404A0ULL, 0x0C20240020820230ULL, 0x0570849040504404ULL, 0x6801100001C3504AULL,
    0x1404028D10220C21ULL, 0x080100400000020CULL, 0x0401200208050429ULL, 0x0040008140090242ULL,
    0x2080000128010482ULL, 0x3010000001514130ULL, 0x6802101802100488ULL, 0x2088080000009246ULL,
    0x0806880000A00004ULL, 0x0A84810800420020ULL, 0x0090A38456404078ULL, 0x0460082800244008ULL,
    0x0105000000018004ULL, 0x0042104002105009ULL, 0x0808850000844101ULL, 0x0081840020010402ULL,
    0x20A4700004081502ULL, 0x0414442400250202ULL, 0x080800220102E108ULL, 0x0040808000200C80ULL,
    0x0010120188020208ULL, 0x0100421020048219ULL, 0x0241130001021400ULL, 0x09210080090C2048ULL,
    0x2224C44008100230ULL, 0x0002100020095410ULL, 0x0082220808001641ULL, 0x0004005100040432ULL,
    0x00C4410C00010202ULL, 0x200520400C290122ULL, 0x08A1182000015D06ULL, 0x40944072A008850DULL,
    0x4200A01000010402ULL, 0x0203310004010128ULL, 0x1204040000250018ULL, 0x4400008080000014ULL,
    0x0403204000000C21ULL, 0x0841022012048188ULL, 0x82A0391210024808ULL, 0x0080004200051424ULL,
    0x681A400000008401ULL, 0x080900100002404AULL, 0x0828801024034031ULL, 0x4948021840000001ULL,
    0x70510324000C10C0ULL, 0x10C1844830021002ULL, 0xA3C7A04000202012ULL, 0x0180901010104308ULL,
    0x0110962220008601ULL, 0x4801111110083449ULL, 0x60491040210C2001ULL, 0x0884040100840020ULL,
    0x5002020080000100ULL, 0x08108124C0220021ULL, 0x101080A000001010ULL, 0x0A06009B0C084801ULL};

// Counted from 32 instead of 64, since the index comes from a 32-bit word. The block sizes are the
// same as in the 64-bit set: 32 - 20 = 12 bits for a corner.
const int RShift[64] = {20, 21, 21, 21, 21, 21, 21, 20, 21, 22, 22, 22, 22, 22, 22, 21,
                        21, 22, 22, 22, 22, 22, 22, 21, 21, 22, 22, 22, 22, 22, 22, 21,
                        21, 22, 22, 22, 22, 22, 22, 21, 21, 22, 22, 22, 22, 22, 22, 21,
                        21, 22, 22, 22, 22, 22, 22, 21, 20, 21, 21, 21, 21, 21, 21, 20};

const int BShift[64] = {26, 27, 27, 27, 27, 27, 27, 26, 27, 27, 27, 27, 27, 27, 27, 27,
                        27, 27, 25, 25, 25, 25, 27, 27, 27, 27, 25, 23, 23, 25, 27, 27,
                        27, 27, 25, 23, 23, 25, 27, 27, 27, 27, 25, 25, 25, 25, 27, 27,
                        27, 27, 27, 27, 27, 27, 27, 27, 26, 27, 27, 27, 27, 27, 27, 26};

// Square of the lowest set bit by the folded-multiply slot (see first_1).
const int BitTable[64] = {63, 30, 3,  32, 25, 41, 22, 33, 15, 50, 42, 13, 11, 53, 19, 34,
                          61, 29, 2,  51, 21, 43, 45, 10, 18, 47, 1,  54, 9,  57, 0,  35,
                          62, 31, 40, 4,  49, 5,  52, 26, 60, 6,  23, 44, 46, 27, 56, 16,
                          7,  39, 48, 24, 59, 14, 12, 55, 38, 28, 58, 20, 37, 17, 36, 8};

#endif

namespace {

// Width of the word that the shift is applied to; less the shift, it gives the number of index
// bits.
const int WordBits = TARNWICK_64BIT ? 64 : 32;

// Pairs of file step and rank step, as sliding_attacks reads them.
const int RookSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
const int BishopSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

void init_masks() {
  for (int s = 0; s < 64; s++) {
    SetMaskBB[s] = 1ULL << s;
    ClearMaskBB[s] = ~SetMaskBB[s];
  }
  // An empty set mask and a full clear mask: OR with the one or AND with the other leaves a board
  // as it was.
  SetMaskBB[SQ_NONE] = EmptyBoardBB;
  ClearMaskBB[SQ_NONE] = ~EmptyBoardBB;
}

void init_pawn_masks() {
  for (Color c = WHITE; c <= BLACK; c++)
    for (Square s = SQ_A1; s <= SQ_H8; s++) {
      // For a white pawn on e4 this is d5-d8, e5-e8 and f5-f8, the squares from which enemy pawns
      // could block it or guard its path.
      PassedPawnMask[c][s] = in_front_bb(c, s) & this_and_neighboring_files_bb(square_file(s));
      // The same area without the own file: d5-d8 and f5-f8 for e4, where enemy pawns could still
      // come to attack the square.
      OutpostMask[c][s] = in_front_bb(c, s) & neighboring_files_bb(square_file(s));
    }
}

void init_bit_count_table() {
  for (int i = 0; i < 256; i++) {
    int n = 0;
    // Adds up the bits from the lowest: 13 is 1101 in binary and gives 3.
    for (int b = i; b; b >>= 1) n += b & 1;
    BitCount8Bit[i] = uint8_t(n);
  }
}

// Rays on a 16x8 grid (0x88 layout): a step off the board sets bit 3 or
// leaves 0..127, so wrap-around is impossible.
void init_ray_bitboards() {
  // The order must match the values of SignedDirection, because line_attacks indexes RayBB with
  // them.
  const int d16[8] = {1, -1, 16, -16, 17, -17, 15, -15};
  for (int s = 0; s < 64; s++)
    for (int d = 0; d < 8; d++) {
      RayBB[s][d] = EmptyBoardBB;
      // The square is turned into its grid number, stepped, and turned back. From e4 (28) the grid
      // number is 52; one step up gives 68, which is square 36, e5. From h1 a step right gives 8,
      // whose bit 3 ends the ray at once.
      for (int t = (s & 7) + ((s >> 3) << 4) + d16[d]; t >= 0 && t < 128 && !(t & 8); t += d16[d])
        RayBB[s][d] |= 1ULL << ((t & 7) + ((t >> 4) << 3));
    }
}

void init_attacks() {
  // One row per piece code, each ended by 0, which is no real step. The pawn rows hold captures
  // only and are the two rows that differ between the sides.
  const int steps[16][9] = {{0},
                            {7, 9, 0},
                            {17, 15, 10, 6, -6, -10, -15, -17, 0},
                            {9, 7, -7, -9, 0},
                            {8, 1, -1, -8, 0},
                            {9, 7, -7, -9, 8, 1, -1, -8, 0},
                            {9, 7, -7, -9, 8, 1, -1, -8, 0},
                            {0},
                            {0},
                            {-7, -9, 0},
                            {17, 15, 10, 6, -6, -10, -15, -17, 0},
                            {9, 7, -7, -9, 0},
                            {8, 1, -1, -8, 0},
                            {9, 7, -7, -9, 8, 1, -1, -8, 0},
                            {9, 7, -7, -9, 8, 1, -1, -8, 0},
                            {0}};
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 64; s++) {
      StepAttackBB[p][s] = EmptyBoardBB;
      for (int k = 0; steps[p][k]; k++) {
        int to = s + steps[p][k];
        // The file test catches steps that wrap round the edge. A true step changes the file by at
        // most 2, a wrapped one by at least 6: h4 (31) + 9 is 40, a6, which is 7 files away and is
        // dropped.
        if (to >= 0 && to < 64 && std::abs((to & 7) - (s & 7)) <= 2) StepAttackBB[p][s] |= 1ULL << to;
      }
    }
}

void init_between_bitboards() {
  for (int s1 = 0; s1 < 64; s1++)
    for (int s2 = 0; s2 < 64; s2++) {
      BetweenBB[s1][s2] = EmptyBoardBB;
      // Filled by init_direction_table, which the start-up runs before init_bitboards.
      int d = SignedDirectionTable[s1][s2];
      if (d == SIGNED_DIR_NONE) continue;
      int delta = directionToDelta[d];
      // Ends only because s2 lies on the line that starts at s1, which the direction table vouches
      // for. From a1 (0) to d4 (27) the step is 9 and the loop sets 9 and 18, b2 and c3.
      for (int s = s1 + delta; s != s2; s += delta) BetweenBB[s1][s2] |= 1ULL << s;
    }
}

// Squares reached from sq along the four steps within the given file and
// rank bounds, each ray ending on the first square of the occupancy. A zero
// step component leaves its coordinate untested. Only used for the masks.
Bitboard sliding_attacks(int sq, Bitboard occupancy, const int steps[4][2], int fmin, int fmax, int rmin,
                         int rmax) {
  Bitboard result = EmptyBoardBB;
  int rk = sq >> 3, fl = sq & 7;
  for (int i = 0; i < 4; i++) {
    // The bounds apply only to a coordinate that moves. A rook on a1 going up stays on file 0,
    // outside the bounds 1 to 6, and still gets a2-a7.
    int df = steps[i][0], dr = steps[i][1];
    for (int f = fl + df, r = rk + dr;
         (df == 0 || (f >= fmin && f <= fmax)) && (dr == 0 || (r >= rmin && r <= rmax)); f += df, r += dr) {
      Bitboard b = 1ULL << (r * 8 + f);
      result |= b;
      // Tested after the square is added, so the blocker itself belongs to the result.
      if (occupancy & b) break;
    }
  }
  return result;
}

// A slider moves along two lines through its square, each made of a ray with
// a positive square delta (its nearest blocker is the lowest bit) and one
// with a negative delta (nearest blocker is the highest bit).
struct SliderLine {
  SignedDirection up, down;
};
// The first direction of each pair must be the one with the positive square step. Swapped,
// line_attacks would cut the ray at the farthest blocker instead of the nearest.
const SliderLine RookLines[2] = {{SIGNED_DIR_E, SIGNED_DIR_W}, {SIGNED_DIR_N, SIGNED_DIR_S}};
const SliderLine BishopLines[2] = {{SIGNED_DIR_NE, SIGNED_DIR_SW}, {SIGNED_DIR_NW, SIGNED_DIR_SE}};

// Attacks along one line on the full board: both rays from sq, each less the
// part beyond its first blocker. Needs RayBB.
Bitboard line_attacks(int sq, Bitboard occupancy, SliderLine line) {
  Bitboard up = RayBB[sq][line.up], down = RayBB[sq][line.down];
  Bitboard blockers = up & occupancy;
  // The blocker's own ray is part of this ray, so XOR removes exactly the squares behind it and
  // keeps the blocker. From a1 with a piece on a4, a2-a8 less a5-a8 leaves a2-a4. The test for
  // blockers is needed, as the bit scan is undefined for 0.
  if (blockers) up ^= RayBB[__builtin_ctzll(blockers)][line.up];
  blockers = down & occupancy;
  // 63 less the leading zeros is the highest set bit, the nearest blocker on a downward ray.
  if (blockers) down ^= RayBB[63 - __builtin_clzll(blockers)][line.down];
  return up | down;
}

// Index of an occupancy (already masked) in its square's block.
int magic_index(Bitboard o, uint64_t mult, int shift) {
#if TARNWICK_64BIT
  // The product wraps at 64 bits and its top bits form the index, so the result is below the block
  // size.
  return int((o * mult) >> shift);
#else
  // Both products wrap at 32 bits. XOR folds them into one word, so pieces on either half of the
  // board influence the index.
  uint32_t lo = uint32_t(o) * uint32_t(mult);
  uint32_t hi = uint32_t(o >> 32) * uint32_t(mult >> 32);
  return int((lo ^ hi) >> shift);
#endif
}

// Fills each square's block from every subset of its mask. The mask splits
// into the slider's two lines, and the attack set of an occupancy is the
// union of what each line gives on its own, so the subsets of one line (at
// most 64) are worked out once per square and combined with each subset of
// the other. Subsets are enumerated in place: o = (o - part) & part steps
// from the empty set through all of them and wraps back to it.
void init_sliding_attacks(Bitboard attacks[], int attackIndex[], Bitboard mask[], const int shift[],
                          const uint64_t mult[], const int steps[4][2], const SliderLine lines[2]) {
  // Running start of the next block; the blocks lie one after another without gaps.
  int index = 0;
  for (int s = 0; s < 64; s++) {
    attackIndex[s] = index;
    // With an empty board and bounds 1 to 6 this gives every ray without its last edge square.
    mask[s] = sliding_attacks(s, EmptyBoardBB, steps, 1, 6, 1, 6);
    const int bits = WordBits - shift[s];
    // Shift and mask must agree: with too few index bits the block could not keep the occupancies
    // apart, and with too many the blocks would outgrow the array.
    assert(count_1s(mask[s]) == bits);
    Bitboard* block = attacks + index;
#ifndef NDEBUG
    // A clean block, so the check below sees only this run's entries.
    std::fill(block, block + (1 << bits), EmptyBoardBB);
#endif
    const Bitboard inner = mask[s] & (RayBB[s][lines[0].up] | RayBB[s][lines[0].down]);
    const Bitboard outer = mask[s] ^ inner;
    // 64 entries are enough, since a line has at most 6 squares inside the mask and so at most 2^6
    // subsets.
    Bitboard innerOcc[64], innerAttacks[64];
    int n = 0;
    Bitboard o = EmptyBoardBB;
    do {
      innerOcc[n] = o;
      // Worked out on the full board, so the stored attacks include the edge squares that the mask
      // leaves out.
      innerAttacks[n++] = line_attacks(s, o, lines[0]);
      // For a part with bits 0 and 2 (value 5) the steps are 0, 1, 4, 5 and then 0 again, which
      // ends the loop.
      o = (o - inner) & inner;
    } while (o);

    const uint64_t mul = mult[s];
    const int sh = shift[s];
    // o has wrapped back to the empty set, so this loop starts from it without a reset.
    do {
      const Bitboard outerAttacks = line_attacks(s, o, lines[1]);
      for (int k = 0; k < n; k++) {
        Bitboard a = outerAttacks | innerAttacks[k];
        // The two subsets share no square, so OR gives the full occupancy, and each subset of the
        // mask is stored once.
        Bitboard& slot = block[magic_index(o | innerOcc[k], mul, sh)];
        // Occupancies may share a slot only when their attack sets agree.
        assert(slot == EmptyBoardBB || slot == a);
        slot = a;
      }
      o = (o - outer) & outer;
    } while (o);
    // Must advance by the full block even if some slots were never written, because the shift
    // decides how far an index can reach.
    index += 1 << bits;
  }
}

void init_pseudo_attacks() {
  for (int s = 0; s < 64; s++) {
    // An empty occupancy multiplies to 0, so its attacks are in the first slot of each block. The
    // sliding attacks must therefore be filled first.
    BishopPseudoAttacks[s] = BAttacks[BAttackIndex[s]];
    RookPseudoAttacks[s] = RAttacks[RAttackIndex[s]];
    QueenPseudoAttacks[s] = BishopPseudoAttacks[s] | RookPseudoAttacks[s];
  }
}

}  // namespace

// Spreads the low bits of index over the squares of mask, lowest square first. Index 5 (101 in
// binary) with mask squares 1, 4 and 9 gives squares 1 and 9. Index bits beyond the number of mask
// squares are ignored.
Bitboard index_to_bitboard(int index, Bitboard mask) {
  Bitboard result = EmptyBoardBB;
  for (int k = 0; mask; k++) {
    // Unsigned negation keeps just the lowest set bit: for binary 10100 it gives 100.
    Bitboard lowest = mask & (0 - mask);
    mask ^= lowest;
    if (index & (1 << k)) result |= lowest;
  }
  return result;
}

void print_bitboard(Bitboard b) {
  // Starts from rank 8, so the board is printed as White sees it, with a1 at the lower left.
  for (int r = 7; r >= 0; r--) {
    std::printf("+---+---+---+---+---+---+---+---+\n");
    for (int f = 0; f < 8; f++)
      std::printf("| %c ", bit_is_set(b, make_square(File(f), Rank(r))) ? 'X' : ' ');
    std::printf("|\n");
  }
  std::printf("+---+---+---+---+---+---+---+---+\n");
}

void init_bitboards() {
  init_masks();
  init_pawn_masks();
  init_bit_count_table();
  init_ray_bitboards();
  init_attacks();
  init_between_bitboards();
  // The arrays, shifts, multipliers, steps and lines must all belong to the same piece. RayBB must
  // be complete by now, since line_attacks reads it.
  init_sliding_attacks(RAttacks, RAttackIndex, RMask, RShift, RMult, RookSteps, RookLines);
  init_sliding_attacks(BAttacks, BAttackIndex, BMask, BShift, BMult, BishopSteps, BishopLines);
  init_pseudo_attacks();
}
