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
        174, 217, 200, 183, 183, 200, 217, 174,
        187, 200, 170, 191, 191, 170, 200, 187,
        166, 187, 185, 191, 191, 185, 187, 166,
        171, 182, 196, 203, 203, 196, 182, 171,
        184, 201, 212, 207, 207, 212, 201, 184,
        177, 199, 204, 212, 212, 204, 199, 177,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        681, 736, 739, 761, 761, 739, 736, 681,
        725, 744, 775, 820, 820, 775, 744, 725,
        787, 787, 808, 830, 830, 808, 787, 787,
        791, 822, 843, 814, 814, 843, 822, 791,
        816, 794, 863, 860, 860, 863, 794, 816,
        804, 833, 868, 872, 872, 868, 833, 804,
        759, 793, 823, 829, 829, 823, 793, 759,
        621, 750, 778, 792, 792, 778, 750, 621},
    {
        791, 795, 785, 807, 807, 785, 795, 791,
        817, 898, 851, 828, 828, 851, 898, 817,
        826, 843, 844, 832, 832, 844, 843, 826,
        818, 839, 810, 869, 869, 810, 839, 818,
        820, 817, 835, 843, 843, 835, 817, 820,
        845, 828, 843, 834, 834, 843, 828, 845,
        808, 832, 826, 834, 834, 826, 832, 808,
        816, 818, 823, 826, 826, 823, 818, 816},
    {
        1261, 1273, 1270, 1287, 1287, 1270, 1273, 1261,
        1243, 1260, 1257, 1278, 1278, 1257, 1260, 1243,
        1245, 1262, 1264, 1274, 1274, 1264, 1262, 1245,
        1253, 1259, 1272, 1273, 1273, 1272, 1259, 1253,
        1260, 1258, 1278, 1274, 1274, 1278, 1258, 1260,
        1253, 1265, 1270, 1277, 1277, 1270, 1265, 1253,
        1256, 1254, 1269, 1274, 1274, 1269, 1254, 1256,
        1258, 1262, 1268, 1271, 1271, 1268, 1262, 1258},
    {
        2528, 2524, 2535, 2546, 2546, 2535, 2524, 2528,
        2534, 2530, 2544, 2535, 2535, 2544, 2530, 2534,
        2525, 2518, 2511, 2532, 2532, 2511, 2518, 2525,
        2520, 2526, 2541, 2522, 2522, 2541, 2526, 2520,
        2525, 2527, 2533, 2532, 2532, 2533, 2527, 2525,
        2534, 2533, 2530, 2535, 2535, 2530, 2533, 2534,
        2527, 2515, 2527, 2530, 2530, 2527, 2515, 2527,
        2530, 2531, 2530, 2530, 2530, 2530, 2531, 2530},
    {
        301, 311, 256, 261, 261, 256, 311, 301,
        269, 263, 216, 178, 178, 216, 263, 269,
        214, 240, 187, 142, 142, 187, 240, 214,
        190, 213, 167, 118, 118, 167, 213, 190,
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
        237, 270, 279, 267, 267, 279, 270, 237,
        241, 257, 253, 247, 247, 253, 257, 241,
        253, 279, 242, 231, 231, 242, 279, 253,
        280, 271, 249, 232, 232, 249, 271, 280,
        267, 268, 263, 266, 266, 263, 268, 267,
        267, 274, 272, 275, 275, 272, 274, 267,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        741, 768, 794, 805, 805, 794, 768, 741,
        767, 787, 812, 808, 808, 812, 787, 767,
        790, 811, 824, 846, 846, 824, 811, 790,
        804, 831, 855, 856, 856, 855, 831, 804,
        810, 832, 846, 867, 867, 846, 832, 810,
        790, 820, 848, 847, 847, 848, 820, 790,
        764, 793, 816, 833, 833, 816, 793, 764,
        739, 768, 792, 802, 802, 792, 768, 739},
    {
        797, 813, 826, 828, 828, 826, 813, 797,
        816, 830, 838, 834, 834, 838, 830, 816,
        817, 831, 841, 860, 860, 841, 831, 817,
        825, 844, 855, 859, 859, 855, 844, 825,
        822, 846, 849, 852, 852, 849, 846, 822,
        831, 838, 850, 849, 849, 850, 838, 831,
        814, 832, 834, 846, 846, 834, 832, 814,
        795, 815, 822, 829, 829, 822, 815, 795},
    {
        1264, 1262, 1279, 1267, 1267, 1279, 1262, 1264,
        1266, 1275, 1269, 1280, 1280, 1269, 1275, 1266,
        1272, 1273, 1283, 1271, 1271, 1283, 1273, 1272,
        1284, 1282, 1287, 1276, 1276, 1287, 1282, 1284,
        1295, 1288, 1300, 1290, 1290, 1300, 1288, 1295,
        1294, 1293, 1294, 1290, 1290, 1294, 1293, 1294,
        1287, 1291, 1300, 1287, 1287, 1300, 1291, 1287,
        1285, 1285, 1288, 1284, 1284, 1288, 1285, 1285},
    {
        2479, 2501, 2514, 2517, 2517, 2514, 2501, 2479,
        2505, 2525, 2535, 2544, 2544, 2535, 2525, 2505,
        2516, 2540, 2557, 2566, 2566, 2557, 2540, 2516,
        2526, 2553, 2570, 2574, 2574, 2570, 2553, 2526,
        2530, 2558, 2570, 2585, 2585, 2570, 2558, 2530,
        2518, 2543, 2563, 2573, 2573, 2563, 2543, 2518,
        2503, 2525, 2540, 2556, 2556, 2540, 2525, 2503,
        2480, 2506, 2520, 2532, 2532, 2520, 2506, 2480},
    {
        28, 99, 116, 116, 116, 116, 99, 28,
        90, 138, 157, 164, 164, 157, 138, 90,
        116, 167, 174, 197, 197, 174, 167, 116,
        135, 192, 216, 232, 232, 216, 192, 135,
        141, 205, 230, 240, 240, 230, 205, 141,
        113, 176, 206, 225, 225, 206, 176, 113,
        80, 139, 166, 191, 191, 166, 139, 80,
        17, 76, 106, 135, 135, 106, 76, 17}};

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
        -48, -22, 9, 11, 24, 44, 37, 17,
        -5, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -46, -3, 37, 28, 40, 49, 66, 70,
        57, 50, 59, 69, 70, 79, 78, 80,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -8, -8, -3, -22, -16, 6, 17, 28,
        29, 23, 31, 28, 19, 28, 27, 29,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -11, 0, -7, -25, -15, -15, -8, 3,
        13, 26, 21, 27, 23, 22, 23, 21,
        20, 23, 20, 24, 20, 21, 20, 20,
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
        -69, -43, -25, 4, 2, 28, 25, 13,
        17, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -71, -34, -12, 10, 30, 40, 58, 53,
        62, 59, 62, 67, 69, 75, 75, 73,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -116, -29, -3, 34, 50, 55, 77, 77,
        95, 105, 108, 121, 113, 107, 106, 111,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -72, -38, -10, -7, -3, 2, 11, 17,
        26, 31, 34, 39, 42, 38, 42, 41,
        37, 42, 38, 41, 39, 38, 37, 37,
        36, 36, 35, 35, 35, 35, 35, 35},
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
    0, 0, 9, 7, 7, 9, 0, 0,
    0, 2, 27, 38, 38, 27, 2, 0,
    0, 17, 31, 34, 34, 31, 17, 0,
    0, 11, 39, 17, 17, 39, 11, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// Outpost bonuses of a bishop, as KnightOutpostBonus.
TARNWICK_WEIGHT int BishopOutpostBonus[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 5, -3, -3, 5, 0, 0,
    0, 4, 33, 16, 16, 33, 4, 0,
    0, 20, 16, 24, 24, 16, 20, 0,
    0, 2, 6, -4, -4, 6, 2, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// A rook on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameRookOn7thBonus = 36;

// The same, endgame.
TARNWICK_WEIGHT int EndgameRookOn7thBonus = 89;

// A queen on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameQueenOn7thBonus = 12;

// The same, endgame.
TARNWICK_WEIGHT int EndgameQueenOn7thBonus = 54;

// A rook on a file without pawns, both phases.
TARNWICK_WEIGHT int RookOpenFileBonus = 42;

// A rook on a file without own pawns, both phases.
TARNWICK_WEIGHT int RookHalfOpenFileBonus = 24;

// A rook shut in by its own king, middle game, less 16 per square of mobility.
TARNWICK_WEIGHT int TrappedRookPenalty = 107;

// A bishop trapped on a7/h7 by a pawn on b6/g6, both phases.
TARNWICK_WEIGHT int TrappedBishopA7H7Penalty = 300;

// The space weight a "Space" option of 100 gives (256 = 100 %).
TARNWICK_WEIGHT int WeightSpaceInternal = 61;

// Passed pawns, middle game: this times (r - 1)(r - 2) for relative rank r (0 = first rank).
TARNWICK_WEIGHT int PassedPawnMidgameBonus = 16;

// Passed pawns, endgame: this times ((r - 1)^2 + 1).
TARNWICK_WEIGHT int PassedPawnEndgameBase = 7;

// Endgame, times (r - 1)(r - 2): per square between the enemy king and the square in front.
TARNWICK_WEIGHT int PassedPawnTheirKingDistance = 6;

// The same, taken off per square between the own king and the square in front.
TARNWICK_WEIGHT int PassedPawnOurKingDistance = 2;

// The same, taken off per square between the own king and the square two ahead.
TARNWICK_WEIGHT int PassedPawnOurKingDistance2 = 0;

// Endgame, times (r - 1)(r - 2): the path is neither attacked nor occupied and every square of it defended.
TARNWICK_WEIGHT int PassedPawnFreeDefendedBonus = 36;

// The same, the path free but not all defended.
TARNWICK_WEIGHT int PassedPawnFreeBonus = 10;

// The same, the path blocked or attacked on a square the own side does not defend.
TARNWICK_WEIGHT int PassedPawnBlockedUndefendedBonus = -2;

// The same, the path blocked or attacked only on defended squares.
TARNWICK_WEIGHT int PassedPawnBlockedDefendedBonus = 12;

// The same, no own piece in the path.
TARNWICK_WEIGHT int PassedPawnClearPathBonus = 5;

// Endgame, times (r - 1): a pawn beside it on a neighbouring file.
TARNWICK_WEIGHT int PassedPawnSupportedAbreastBonus = 18;

// Endgame, times (r - 1): defended by a pawn.
TARNWICK_WEIGHT int PassedPawnSupportedBehindBonus = 14;

// A pawn the lone enemy king cannot stop, endgame.
TARNWICK_WEIGHT int UnstoppablePawnValue = 1277;

// Taken off the unstoppable pawn per move it needs.
TARNWICK_WEIGHT int RaceMoveValue = 76;

// Isolated pawns by file (a..h), middle game; half as much again when unopposed.
TARNWICK_WEIGHT int IsolatedPawnMidgamePenalty[8] = {24, 25, -2, 41, 41, -2, 25, 24};

// Isolated pawns by file, endgame.
TARNWICK_WEIGHT int IsolatedPawnEndgamePenalty[8] = {9, 23, 30, 38, 38, 30, 23, 9};

// Doubled pawns by file, middle game.
TARNWICK_WEIGHT int DoubledPawnMidgamePenalty[8] = {6, 41, 21, 26, 26, 21, 41, 6};

// Doubled pawns by file, endgame.
TARNWICK_WEIGHT int DoubledPawnEndgamePenalty[8] = {37, 50, 47, 37, 37, 47, 50, 37};

// Backward pawns by file, middle game; half as much again when unopposed.
TARNWICK_WEIGHT int BackwardPawnMidgamePenalty[8] = {19, 12, 18, 25, 25, 18, 12, 19};

// Backward pawns by file, endgame.
TARNWICK_WEIGHT int BackwardPawnEndgamePenalty[8] = {22, 12, 38, 54, 54, 38, 12, 22};

// Pawns in a chain by file, middle game.
TARNWICK_WEIGHT int ChainMidgameBonus[8] = {3, 4, -6, 26, 26, -6, 4, 3};

// Pawns in a chain by file, endgame.
TARNWICK_WEIGHT int ChainEndgameBonus[8] = {-18, 14, 6, 23, 23, 6, 14, -18};

// Candidate passed pawns by relative rank, middle game.
TARNWICK_WEIGHT int CandidateMidgameBonus[8] = {0, -7, 21, 8, 13, 81, 0, 0};

// Candidate passed pawns by relative rank, endgame.
TARNWICK_WEIGHT int CandidateEndgameBonus[8] = {0, 7, 14, 34, 64, 168, 0, 0};

// Material: per rook beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantRookPenalty = 548;

// Material: per queen beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantQueenPenalty = 321;

// Imbalance polynomial (1/16 of a unit), by bishop pair, pawns, knights, bishops, rooks, queens: linear terms.
TARNWICK_WEIGHT int LinearCoefficients[6] = {1615, -162, -1175, -195, 107, 29};

// Quadratic terms with the own pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsSameColor[6][6] = {
    {
        5, 0, 0, 0, 0, 0},
    {
        21, 18, 0, 0, 0, 0},
    {
        32, 257, -4, 0, 0, 0},
    {
        3, -3, 1, -2, 0, 0},
    {
        -30, 5, 44, 99, 62, 0},
    {
        55, 34, 84, 147, -3, -22}};

// Quadratic terms with the enemy pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsOppositeColor[6][6] = {
    {
        41, 0, 0, 0, 0, 0},
    {
        47, 41, 0, 0, 0, 0},
    {
        15, 59, 41, 0, 0, 0},
    {
        61, 53, 35, 41, 0, 0},
    {
        54, 61, 28, -18, 41, 0},
    {
        109, 116, 4, 155, 175, 41}};
// clang-format on

#endif
