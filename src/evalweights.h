// The evaluation's weights: every number the tuner (tools/tune.cpp, program
// tarnwick-tune) fits to game results. Written by tarnwick-tune --write;
// edit by hand only what the tuner does not rewrite.
//
// The engine reads them as constants, folded into its code as any named
// constant; the tuner's own build of the evaluation (TARNWICK_EVAL_TUNER)
// reads the same names as variables it can change.
#ifndef TARNWICK_EVALWEIGHTS_H
#define TARNWICK_EVALWEIGHTS_H

#ifdef TARNWICK_EVAL_TUNER
#define TARNWICK_WEIGHT inline
#else
#define TARNWICK_WEIGHT constexpr
#endif

// clang-format off
// Middle-game piece-square values by piece type and square (a1 = 0 ... h8 = 63), White's view, material included.
TARNWICK_WEIGHT int MgPST[7][64] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        165, 214, 184, 168, 168, 184, 214, 165,
        187, 214, 171, 190, 190, 171, 214, 187,
        169, 177, 186, 189, 189, 186, 177, 169,
        167, 182, 189, 210, 210, 189, 182, 167,
        186, 201, 216, 210, 210, 216, 201, 186,
        177, 198, 204, 213, 213, 204, 198, 177,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        681, 736, 740, 762, 762, 740, 736, 681,
        726, 747, 773, 832, 832, 773, 747, 726,
        762, 802, 809, 831, 831, 809, 802, 762,
        788, 823, 838, 811, 811, 838, 823, 788,
        821, 800, 866, 850, 850, 866, 800, 821,
        803, 831, 867, 874, 874, 867, 831, 803,
        758, 793, 824, 829, 829, 824, 793, 758,
        619, 750, 777, 792, 792, 777, 750, 619},
    {
        791, 796, 804, 806, 806, 804, 796, 791,
        817, 888, 846, 842, 842, 846, 888, 817,
        826, 848, 846, 828, 828, 846, 848, 826,
        813, 838, 810, 867, 867, 810, 838, 813,
        818, 807, 833, 842, 842, 833, 807, 818,
        848, 828, 843, 832, 832, 843, 828, 848,
        805, 828, 824, 833, 833, 824, 828, 805,
        816, 818, 823, 826, 826, 823, 818, 816},
    {
        1264, 1263, 1279, 1289, 1289, 1279, 1263, 1264,
        1238, 1262, 1256, 1272, 1272, 1256, 1262, 1238,
        1243, 1263, 1264, 1269, 1269, 1264, 1263, 1243,
        1251, 1260, 1272, 1273, 1273, 1272, 1260, 1251,
        1261, 1259, 1280, 1275, 1275, 1280, 1259, 1261,
        1253, 1266, 1271, 1281, 1281, 1271, 1266, 1253,
        1257, 1252, 1267, 1274, 1274, 1267, 1252, 1257,
        1258, 1262, 1268, 1271, 1271, 1268, 1262, 1258},
    {
        2527, 2524, 2531, 2541, 2541, 2531, 2524, 2527,
        2532, 2531, 2560, 2539, 2539, 2560, 2531, 2532,
        2528, 2530, 2522, 2525, 2525, 2522, 2530, 2528,
        2517, 2523, 2538, 2520, 2520, 2538, 2523, 2517,
        2525, 2524, 2532, 2533, 2533, 2532, 2524, 2525,
        2531, 2533, 2531, 2538, 2538, 2531, 2533, 2531,
        2524, 2507, 2527, 2530, 2530, 2527, 2507, 2524,
        2529, 2531, 2530, 2531, 2531, 2530, 2531, 2529},
    {
        307, 319, 251, 269, 269, 251, 319, 307,
        267, 260, 209, 174, 174, 209, 260, 267,
        214, 240, 187, 141, 141, 187, 240, 214,
        189, 213, 167, 118, 118, 167, 213, 189,
        167, 190, 142, 94, 94, 142, 190, 167,
        142, 167, 119, 69, 69, 119, 167, 142,
        119, 142, 94, 46, 46, 94, 142, 119,
        94, 119, 69, 21, 21, 69, 119, 94}};

// Endgame piece-square values, as MgPST.
TARNWICK_WEIGHT int EgPST[7][64] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        241, 265, 266, 258, 258, 266, 265, 241,
        249, 257, 249, 243, 243, 249, 257, 249,
        254, 275, 250, 245, 245, 250, 275, 254,
        270, 280, 254, 232, 232, 254, 280, 270,
        268, 271, 271, 263, 263, 271, 271, 268,
        266, 274, 273, 278, 278, 273, 274, 266,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        741, 769, 793, 805, 805, 793, 769, 741,
        768, 788, 811, 803, 803, 811, 788, 768,
        784, 808, 813, 844, 844, 813, 808, 784,
        803, 832, 852, 852, 852, 852, 832, 803,
        811, 835, 846, 865, 865, 846, 835, 811,
        789, 818, 843, 847, 847, 843, 818, 789,
        764, 793, 816, 833, 833, 816, 793, 764,
        737, 768, 792, 802, 802, 792, 768, 737},
    {
        797, 813, 827, 825, 825, 827, 813, 797,
        816, 822, 834, 830, 830, 834, 822, 816,
        816, 835, 838, 868, 868, 838, 835, 816,
        823, 843, 854, 857, 857, 854, 843, 823,
        822, 846, 846, 851, 851, 846, 846, 822,
        834, 838, 851, 847, 847, 851, 838, 834,
        815, 829, 833, 846, 846, 833, 829, 815,
        796, 815, 823, 829, 829, 823, 815, 796},
    {
        1251, 1257, 1278, 1260, 1260, 1278, 1257, 1251,
        1263, 1273, 1269, 1272, 1272, 1269, 1273, 1263,
        1269, 1272, 1285, 1267, 1267, 1285, 1272, 1269,
        1283, 1285, 1291, 1279, 1279, 1291, 1285, 1283,
        1301, 1291, 1304, 1294, 1294, 1304, 1291, 1301,
        1299, 1293, 1298, 1294, 1294, 1298, 1293, 1299,
        1292, 1296, 1300, 1291, 1291, 1300, 1296, 1292,
        1289, 1288, 1291, 1287, 1287, 1291, 1288, 1289},
    {
        2478, 2500, 2509, 2510, 2510, 2509, 2500, 2478,
        2504, 2523, 2529, 2543, 2543, 2529, 2523, 2504,
        2516, 2543, 2562, 2566, 2566, 2562, 2543, 2516,
        2529, 2553, 2572, 2579, 2579, 2572, 2553, 2529,
        2530, 2560, 2572, 2590, 2590, 2572, 2560, 2530,
        2518, 2544, 2566, 2577, 2577, 2566, 2544, 2518,
        2503, 2524, 2542, 2558, 2558, 2542, 2524, 2503,
        2481, 2507, 2521, 2534, 2534, 2521, 2507, 2481},
    {
        35, 112, 112, 102, 102, 112, 112, 35,
        93, 143, 153, 155, 155, 153, 143, 93,
        114, 163, 172, 187, 187, 172, 163, 114,
        134, 192, 214, 223, 223, 214, 192, 134,
        144, 211, 233, 239, 239, 233, 211, 144,
        116, 183, 212, 227, 227, 212, 183, 116,
        81, 141, 168, 192, 192, 168, 141, 81,
        16, 76, 106, 135, 135, 106, 76, 16}};

// Middle-game mobility bonuses by piece type and count of safe squares.
TARNWICK_WEIGHT int MidgameMobilityBonus[8][32] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -50, -19, 8, 12, 23, 38, 38, 17,
        -2, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -37, -2, 26, 35, 55, 48, 63, 64,
        52, 54, 53, 63, 67, 76, 77, 76,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -18, -14, 5, -15, -6, 2, 8, 27,
        32, 27, 32, 26, 18, 28, 25, 27,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -12, -5, -18, -25, -15, -4, -5, 7,
        18, 17, 24, 23, 20, 26, 23, 21,
        22, 25, 21, 25, 20, 21, 20, 20,
        20, 20, 20, 20, 20, 20, 20, 20},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0}};

// Endgame mobility bonuses by piece type and count.
TARNWICK_WEIGHT int EndgameMobilityBonus[8][32] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -69, -46, -28, -4, -2, 20, 21, 13,
        8, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -73, -34, -24, 9, 34, 45, 58, 51,
        57, 61, 63, 63, 67, 73, 74, 71,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -116, -29, -5, 37, 57, 65, 76, 83,
        96, 108, 113, 118, 113, 106, 105, 106,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -72, -39, -12, -8, -4, 2, 10, 17,
        27, 30, 36, 40, 42, 42, 44, 44,
        40, 45, 41, 43, 40, 39, 38, 37,
        36, 37, 35, 36, 35, 35, 35, 35},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0}};

// Outpost bonuses of a knight by square seen from its side (a1 = 0), both phases.
TARNWICK_WEIGHT int KnightOutpostBonus[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 14, 3, 3, 14, 0, 0,
    0, 4, 23, 36, 36, 23, 4, 0,
    0, 21, 33, 33, 33, 33, 21, 0,
    0, 7, 33, 19, 19, 33, 7, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// Outpost bonuses of a bishop, as KnightOutpostBonus.
TARNWICK_WEIGHT int BishopOutpostBonus[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 11, -1, -1, 11, 0, 0,
    0, 3, 24, 17, 17, 24, 3, 0,
    0, 18, 18, 27, 27, 18, 18, 0,
    0, 2, 8, -8, -8, 8, 2, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// A rook on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameRookOn7thBonus = 31;

// The same, endgame.
TARNWICK_WEIGHT int EndgameRookOn7thBonus = 83;

// A queen on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameQueenOn7thBonus = 1;

// The same, endgame.
TARNWICK_WEIGHT int EndgameQueenOn7thBonus = 56;

// A rook on a file without pawns, both phases.
TARNWICK_WEIGHT int RookOpenFileBonus = 39;

// A rook on a file without own pawns, both phases.
TARNWICK_WEIGHT int RookHalfOpenFileBonus = 24;

// A rook shut in by its own king, middle game, less 16 per square of mobility.
TARNWICK_WEIGHT int TrappedRookPenalty = 96;

// A bishop trapped on a7/h7 by a pawn on b6/g6, both phases.
TARNWICK_WEIGHT int TrappedBishopA7H7Penalty = 300;

// The space weight a "Space" option of 100 gives (256 = 100 %).
TARNWICK_WEIGHT int WeightSpaceInternal = 58;

// Passed pawns, middle game: this times (r - 1)(r - 2) for relative rank r (0 = first rank).
TARNWICK_WEIGHT int PassedPawnMidgameBonus = 15;

// Passed pawns, endgame: this times ((r - 1)^2 + 1).
TARNWICK_WEIGHT int PassedPawnEndgameBase = 8;

// Endgame, times (r - 1)(r - 2): per square between the enemy king and the square in front.
TARNWICK_WEIGHT int PassedPawnTheirKingDistance = 6;

// The same, taken off per square between the own king and the square in front.
TARNWICK_WEIGHT int PassedPawnOurKingDistance = 1;

// The same, taken off per square between the own king and the square two ahead.
TARNWICK_WEIGHT int PassedPawnOurKingDistance2 = 1;

// Endgame, times (r - 1)(r - 2): the path is neither attacked nor occupied and every square of it defended.
TARNWICK_WEIGHT int PassedPawnFreeDefendedBonus = 30;

// The same, the path free but not all defended.
TARNWICK_WEIGHT int PassedPawnFreeBonus = 14;

// The same, the path blocked or attacked on a square the own side does not defend.
TARNWICK_WEIGHT int PassedPawnBlockedUndefendedBonus = -1;

// The same, the path blocked or attacked only on defended squares.
TARNWICK_WEIGHT int PassedPawnBlockedDefendedBonus = 14;

// The same, no own piece in the path.
TARNWICK_WEIGHT int PassedPawnClearPathBonus = 3;

// Endgame, times (r - 1): a pawn beside it on a neighbouring file.
TARNWICK_WEIGHT int PassedPawnSupportedAbreastBonus = 25;

// Endgame, times (r - 1): defended by a pawn.
TARNWICK_WEIGHT int PassedPawnSupportedBehindBonus = 16;

// A pawn the lone enemy king cannot stop, endgame.
TARNWICK_WEIGHT int UnstoppablePawnValue = 1275;

// Taken off the unstoppable pawn per move it needs.
TARNWICK_WEIGHT int RaceMoveValue = 82;

// Isolated pawns by file (a..h), middle game; half as much again when unopposed.
TARNWICK_WEIGHT int IsolatedPawnMidgamePenalty[8] = {26, 30, 16, 40, 40, 16, 30, 26};

// Isolated pawns by file, endgame.
TARNWICK_WEIGHT int IsolatedPawnEndgamePenalty[8] = {5, 31, 36, 35, 35, 36, 31, 5};

// Doubled pawns by file, middle game.
TARNWICK_WEIGHT int DoubledPawnMidgamePenalty[8] = {13, 40, 29, 29, 29, 29, 40, 13};

// Doubled pawns by file, endgame.
TARNWICK_WEIGHT int DoubledPawnEndgamePenalty[8] = {45, 50, 41, 34, 34, 41, 50, 45};

// Backward pawns by file, middle game; half as much again when unopposed.
TARNWICK_WEIGHT int BackwardPawnMidgamePenalty[8] = {21, 10, 15, 20, 20, 15, 10, 21};

// Backward pawns by file, endgame.
TARNWICK_WEIGHT int BackwardPawnEndgamePenalty[8] = {21, 14, 37, 43, 43, 37, 14, 21};

// Pawns in a chain by file, middle game.
TARNWICK_WEIGHT int ChainMidgameBonus[8] = {-6, 8, 5, 28, 28, 5, 8, -6};

// Pawns in a chain by file, endgame.
TARNWICK_WEIGHT int ChainEndgameBonus[8] = {-13, 17, 5, 25, 25, 5, 17, -13};

// Candidate passed pawns by relative rank, middle game.
TARNWICK_WEIGHT int CandidateMidgameBonus[8] = {0, -17, 18, 13, 9, 82, 0, 0};

// Candidate passed pawns by relative rank, endgame.
TARNWICK_WEIGHT int CandidateEndgameBonus[8] = {0, 1, 15, 40, 70, 169, 0, 0};

// Material: per rook beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantRookPenalty = 548;

// Material: per queen beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantQueenPenalty = 321;

// Imbalance polynomial (1/16 of a unit), by bishop pair, pawns, knights, bishops, rooks, queens: linear terms.
TARNWICK_WEIGHT int LinearCoefficients[6] = {1615, -162, -1178, -197, 108, 31};

// Quadratic terms with the own pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsSameColor[6][6] = {
    {
        5, 0, 0, 0, 0, 0},
    {
        17, 9, 0, 0, 0, 0},
    {
        31, 242, -6, 0, 0, 0},
    {
        2, -15, -2, -5, 0, 0},
    {
        -31, 6, 43, 97, 64, 0},
    {
        54, 38, 84, 146, -3, -20}};

// Quadratic terms with the enemy pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsOppositeColor[6][6] = {
    {
        41, 0, 0, 0, 0, 0},
    {
        48, 41, 0, 0, 0, 0},
    {
        16, 52, 41, 0, 0, 0},
    {
        61, 49, 34, 41, 0, 0},
    {
        55, 71, 31, -16, 41, 0},
    {
        110, 125, 5, 157, 177, 41}};
// clang-format on

#endif
