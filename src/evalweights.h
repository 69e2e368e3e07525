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
        142, 214, 190, 167, 167, 190, 214, 142,
        187, 198, 206, 189, 189, 206, 198, 187,
        178, 181, 187, 202, 202, 187, 181, 178,
        178, 183, 194, 228, 228, 194, 183, 178,
        180, 198, 209, 203, 203, 209, 198, 180,
        176, 200, 206, 210, 210, 206, 200, 176,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        682, 728, 739, 756, 756, 739, 728, 682,
        726, 749, 773, 815, 815, 773, 749, 726,
        769, 805, 802, 825, 825, 802, 805, 769,
        788, 820, 844, 835, 835, 844, 820, 788,
        807, 809, 858, 865, 865, 858, 809, 807,
        806, 831, 864, 874, 874, 864, 831, 806,
        762, 793, 821, 830, 830, 821, 793, 762,
        622, 750, 778, 792, 792, 778, 750, 622},
    {
        792, 795, 785, 805, 805, 785, 795, 792,
        816, 901, 836, 829, 829, 836, 901, 816,
        826, 846, 847, 836, 836, 847, 846, 826,
        822, 840, 823, 850, 850, 823, 840, 822,
        823, 820, 837, 849, 849, 837, 820, 823,
        826, 832, 845, 837, 837, 845, 832, 826,
        814, 831, 828, 835, 835, 828, 831, 814,
        818, 819, 823, 827, 827, 823, 819, 818},
    {
        1258, 1268, 1270, 1279, 1279, 1270, 1268, 1258,
        1254, 1263, 1261, 1275, 1275, 1261, 1263, 1254,
        1249, 1259, 1271, 1271, 1271, 1271, 1259, 1249,
        1256, 1261, 1271, 1274, 1274, 1271, 1261, 1256,
        1260, 1259, 1270, 1276, 1276, 1270, 1259, 1260,
        1256, 1263, 1271, 1274, 1274, 1271, 1263, 1256,
        1256, 1258, 1270, 1273, 1273, 1270, 1258, 1256,
        1258, 1262, 1268, 1271, 1271, 1268, 1262, 1258},
    {
        2529, 2525, 2531, 2554, 2554, 2531, 2525, 2529,
        2529, 2532, 2542, 2528, 2528, 2542, 2532, 2529,
        2526, 2520, 2522, 2530, 2530, 2522, 2520, 2526,
        2526, 2523, 2536, 2521, 2521, 2536, 2523, 2526,
        2521, 2529, 2531, 2528, 2528, 2531, 2529, 2521,
        2536, 2531, 2528, 2531, 2531, 2528, 2531, 2536,
        2526, 2523, 2528, 2530, 2530, 2528, 2523, 2526,
        2530, 2530, 2529, 2529, 2529, 2529, 2530, 2530},
    {
        292, 330, 258, 235, 235, 258, 330, 292,
        263, 276, 219, 182, 182, 219, 276, 263,
        213, 239, 188, 141, 141, 188, 239, 213,
        190, 214, 167, 118, 118, 167, 214, 190,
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
        245, 261, 272, 253, 253, 272, 261, 245,
        234, 259, 255, 244, 244, 255, 259, 234,
        260, 267, 253, 247, 247, 253, 267, 260,
        272, 266, 246, 256, 256, 246, 266, 272,
        260, 267, 267, 263, 263, 267, 267, 260,
        266, 272, 274, 271, 271, 274, 272, 266,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        742, 769, 791, 806, 806, 791, 769, 742,
        766, 788, 814, 821, 821, 814, 788, 766,
        789, 814, 827, 848, 848, 827, 814, 789,
        803, 830, 851, 863, 863, 851, 830, 803,
        807, 833, 844, 869, 869, 844, 833, 807,
        791, 820, 846, 850, 850, 846, 820, 791,
        766, 793, 816, 831, 831, 816, 793, 766,
        741, 767, 792, 804, 804, 792, 767, 741},
    {
        798, 813, 822, 828, 828, 822, 813, 798,
        814, 835, 838, 838, 838, 838, 835, 814,
        821, 838, 839, 855, 855, 839, 838, 821,
        829, 849, 855, 858, 858, 855, 849, 829,
        828, 848, 848, 858, 858, 848, 848, 828,
        826, 841, 847, 849, 849, 847, 841, 826,
        813, 830, 836, 847, 847, 836, 830, 813,
        797, 813, 823, 829, 829, 823, 813, 797},
    {
        1271, 1273, 1290, 1264, 1264, 1290, 1273, 1271,
        1276, 1277, 1275, 1281, 1281, 1275, 1277, 1276,
        1276, 1274, 1290, 1273, 1273, 1290, 1274, 1276,
        1283, 1281, 1281, 1282, 1282, 1281, 1281, 1283,
        1287, 1281, 1290, 1289, 1289, 1290, 1281, 1287,
        1289, 1283, 1288, 1287, 1287, 1288, 1283, 1289,
        1281, 1284, 1289, 1284, 1284, 1289, 1284, 1281,
        1283, 1282, 1284, 1283, 1283, 1284, 1282, 1283},
    {
        2479, 2504, 2516, 2524, 2524, 2516, 2504, 2479,
        2503, 2527, 2537, 2550, 2550, 2537, 2527, 2503,
        2516, 2540, 2553, 2565, 2565, 2553, 2540, 2516,
        2526, 2551, 2565, 2576, 2576, 2565, 2551, 2526,
        2528, 2556, 2567, 2581, 2581, 2567, 2556, 2528,
        2518, 2542, 2557, 2567, 2567, 2557, 2542, 2518,
        2501, 2527, 2539, 2555, 2555, 2539, 2527, 2501,
        2480, 2505, 2518, 2530, 2530, 2518, 2505, 2480},
    {
        25, 108, 110, 128, 128, 110, 108, 25,
        82, 139, 151, 178, 178, 151, 139, 82,
        107, 165, 183, 203, 203, 183, 165, 107,
        135, 192, 217, 236, 236, 217, 192, 135,
        136, 202, 225, 249, 249, 225, 202, 136,
        109, 170, 200, 225, 225, 200, 170, 109,
        78, 136, 166, 192, 192, 166, 136, 78,
        18, 77, 105, 135, 135, 105, 77, 18}};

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
        -51, -24, 7, 9, 26, 36, 36, 22,
        5, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -48, 12, 40, 38, 44, 50, 42, 62,
        48, 58, 63, 72, 71, 80, 78, 81,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -20, -17, 7, -9, -5, 4, 11, 20,
        29, 25, 29, 25, 24, 30, 28, 30,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -9, -2, -9, -16, -6, -7, -6, 1,
        16, 20, 17, 21, 20, 20, 20, 20,
        19, 21, 19, 21, 20, 20, 20, 20,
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
        -69, -37, -15, 3, 3, 28, 23, 20,
        23, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -68, -31, -9, 16, 36, 39, 53, 58,
        62, 63, 66, 64, 70, 74, 75, 75,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -116, -35, -7, 29, 45, 56, 65, 76,
        89, 104, 113, 122, 106, 114, 111, 111,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -72, -37, -10, -5, -1, 4, 13, 17,
        25, 30, 34, 37, 41, 38, 38, 38,
        34, 38, 36, 36, 38, 37, 35, 36,
        35, 35, 35, 35, 35, 35, 35, 35},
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
    0, 0, -1, 7, 7, -1, 0, 0,
    0, 2, 15, 40, 40, 15, 2, 0,
    0, 17, 21, 30, 30, 21, 17, 0,
    0, 10, 30, 21, 21, 30, 10, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// Outpost bonuses of a bishop, as KnightOutpostBonus.
TARNWICK_WEIGHT int BishopOutpostBonus[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 12, 8, 8, 12, 0, 0,
    0, 3, 17, 8, 8, 17, 3, 0,
    0, 19, 8, 18, 18, 8, 19, 0,
    0, 9, 8, -1, -1, 8, 9, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// A rook on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameRookOn7thBonus = 43;

// The same, endgame.
TARNWICK_WEIGHT int EndgameRookOn7thBonus = 86;

// A queen on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameQueenOn7thBonus = 19;

// The same, endgame.
TARNWICK_WEIGHT int EndgameQueenOn7thBonus = 53;

// A rook on a file without pawns, both phases.
TARNWICK_WEIGHT int RookOpenFileBonus = 42;

// A rook on a file without own pawns, both phases.
TARNWICK_WEIGHT int RookHalfOpenFileBonus = 27;

// A rook shut in by its own king, middle game, less 16 per square of mobility.
TARNWICK_WEIGHT int TrappedRookPenalty = 142;

// A bishop trapped on a7/h7 by a pawn on b6/g6, both phases.
TARNWICK_WEIGHT int TrappedBishopA7H7Penalty = 300;

// The space weight a "Space" option of 100 gives (256 = 100 %).
TARNWICK_WEIGHT int WeightSpaceInternal = 64;

// Passed pawns, middle game: this times (r - 1)(r - 2) for relative rank r (0 = first rank).
TARNWICK_WEIGHT int PassedPawnMidgameBonus = 17;

// Passed pawns, endgame: this times ((r - 1)^2 + 1).
TARNWICK_WEIGHT int PassedPawnEndgameBase = 13;

// Endgame, times (r - 1)(r - 2): per square between the enemy king and the square in front.
TARNWICK_WEIGHT int PassedPawnTheirKingDistance = 6;

// The same, taken off per square between the own king and the square in front.
TARNWICK_WEIGHT int PassedPawnOurKingDistance = -1;

// The same, taken off per square between the own king and the square two ahead.
TARNWICK_WEIGHT int PassedPawnOurKingDistance2 = 4;

// Endgame, times (r - 1)(r - 2): the path is neither attacked nor occupied and every square of it defended.
TARNWICK_WEIGHT int PassedPawnFreeDefendedBonus = 25;

// The same, the path free but not all defended.
TARNWICK_WEIGHT int PassedPawnFreeBonus = 15;

// The same, the path blocked or attacked on a square the own side does not defend.
TARNWICK_WEIGHT int PassedPawnBlockedUndefendedBonus = 1;

// The same, the path blocked or attacked only on defended squares.
TARNWICK_WEIGHT int PassedPawnBlockedDefendedBonus = 16;

// The same, no own piece in the path.
TARNWICK_WEIGHT int PassedPawnClearPathBonus = 3;

// Endgame, times (r - 1): a pawn beside it on a neighbouring file.
TARNWICK_WEIGHT int PassedPawnSupportedAbreastBonus = 27;

// Endgame, times (r - 1): defended by a pawn.
TARNWICK_WEIGHT int PassedPawnSupportedBehindBonus = 11;

// A pawn the lone enemy king cannot stop, endgame.
TARNWICK_WEIGHT int UnstoppablePawnValue = 1278;

// Taken off the unstoppable pawn per move it needs.
TARNWICK_WEIGHT int RaceMoveValue = 72;

// Isolated pawns by file (a..h), middle game; half as much again when unopposed.
TARNWICK_WEIGHT int IsolatedPawnMidgamePenalty[8] = {26, 35, 26, 66, 66, 26, 35, 26};

// Isolated pawns by file, endgame.
TARNWICK_WEIGHT int IsolatedPawnEndgamePenalty[8] = {7, 26, 48, 51, 51, 48, 26, 7};

// Doubled pawns by file, middle game.
TARNWICK_WEIGHT int DoubledPawnMidgamePenalty[8] = {9, 30, 19, 22, 22, 19, 30, 9};

// Doubled pawns by file, endgame.
TARNWICK_WEIGHT int DoubledPawnEndgamePenalty[8] = {40, 45, 39, 39, 39, 39, 45, 40};

// Backward pawns by file, middle game; half as much again when unopposed.
TARNWICK_WEIGHT int BackwardPawnMidgamePenalty[8] = {15, 27, 19, 27, 27, 19, 27, 15};

// Backward pawns by file, endgame.
TARNWICK_WEIGHT int BackwardPawnEndgamePenalty[8] = {25, 20, 25, 44, 44, 25, 20, 25};

// Pawns in a chain by file, middle game.
TARNWICK_WEIGHT int ChainMidgameBonus[8] = {18, 28, -13, 24, 24, -13, 28, 18};

// Pawns in a chain by file, endgame.
TARNWICK_WEIGHT int ChainEndgameBonus[8] = {-2, 22, 0, 15, 15, 0, 22, -2};

// Candidate passed pawns by relative rank, middle game.
TARNWICK_WEIGHT int CandidateMidgameBonus[8] = {0, -13, 12, 13, 13, 82, 0, 0};

// Candidate passed pawns by relative rank, endgame.
TARNWICK_WEIGHT int CandidateEndgameBonus[8] = {0, 13, 20, 32, 63, 166, 0, 0};

// Material: per rook beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantRookPenalty = 549;

// Material: per queen beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantQueenPenalty = 321;

// Imbalance polynomial (1/16 of a unit), by bishop pair, pawns, knights, bishops, rooks, queens: linear terms.
TARNWICK_WEIGHT int LinearCoefficients[6] = {1616, -163, -1173, -193, 106, 27};

// Quadratic terms with the own pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsSameColor[6][6] = {
    {
        6, 0, 0, 0, 0, 0},
    {
        31, 5, 0, 0, 0, 0},
    {
        34, 264, -3, 0, 0, 0},
    {
        5, 9, 2, 3, 0, 0},
    {
        -28, -1, 46, 98, 59, 0},
    {
        57, 30, 83, 148, -3, -24}};

// Quadratic terms with the enemy pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsOppositeColor[6][6] = {
    {
        41, 0, 0, 0, 0, 0},
    {
        40, 41, 0, 0, 0, 0},
    {
        11, 63, 41, 0, 0, 0},
    {
        59, 60, 37, 41, 0, 0},
    {
        51, 52, 25, -19, 41, 0},
    {
        108, 109, 4, 153, 173, 41}};
// clang-format on

#endif
