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
        170, 194, 195, 196, 196, 195, 194, 170,
        171, 195, 196, 197, 197, 196, 195, 171,
        172, 196, 203, 208, 208, 203, 196, 172,
        173, 197, 204, 208, 208, 204, 197, 173,
        174, 198, 205, 209, 209, 205, 198, 174,
        175, 199, 206, 210, 210, 206, 199, 175,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        682, 710, 737, 750, 750, 737, 710, 682,
        724, 750, 778, 792, 792, 778, 750, 724,
        764, 792, 818, 830, 830, 818, 792, 764,
        792, 818, 844, 858, 858, 844, 818, 792,
        806, 830, 858, 872, 872, 858, 830, 806,
        806, 830, 858, 872, 872, 858, 830, 806,
        764, 792, 818, 830, 830, 818, 792, 764,
        624, 750, 778, 792, 792, 778, 750, 624},
    {
        796, 796, 801, 806, 806, 801, 796, 796,
        819, 836, 832, 836, 836, 832, 836, 819,
        823, 832, 844, 840, 840, 844, 832, 823,
        828, 836, 840, 853, 853, 840, 836, 828,
        828, 836, 840, 853, 853, 840, 836, 828,
        823, 832, 844, 840, 840, 844, 832, 823,
        819, 836, 832, 836, 836, 832, 836, 819,
        819, 819, 823, 828, 828, 823, 819, 819},
    {
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258,
        1258, 1263, 1268, 1272, 1272, 1268, 1263, 1258},
    {
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529,
        2529, 2529, 2529, 2529, 2529, 2529, 2529, 2529},
    {
        287, 311, 262, 214, 214, 262, 311, 287,
        262, 287, 238, 190, 190, 238, 287, 262,
        214, 238, 190, 142, 142, 190, 238, 214,
        190, 214, 167, 119, 119, 167, 214, 190,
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
        242, 251, 252, 253, 253, 252, 251, 242,
        244, 253, 254, 255, 255, 254, 253, 244,
        247, 256, 257, 258, 258, 257, 256, 247,
        251, 260, 261, 262, 262, 261, 260, 251,
        256, 265, 266, 267, 267, 266, 265, 256,
        262, 271, 272, 273, 273, 272, 271, 262,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        742, 767, 791, 804, 804, 791, 767, 742,
        767, 791, 816, 829, 829, 816, 791, 767,
        791, 816, 840, 851, 851, 840, 816, 791,
        804, 829, 851, 864, 864, 851, 829, 804,
        804, 829, 851, 864, 864, 851, 829, 804,
        791, 816, 840, 851, 851, 840, 816, 791,
        767, 791, 816, 829, 829, 816, 791, 767,
        742, 767, 791, 804, 804, 791, 767, 742},
    {
        798, 815, 822, 831, 831, 822, 815, 798,
        815, 831, 839, 846, 846, 839, 831, 815,
        822, 839, 846, 853, 853, 846, 839, 822,
        831, 846, 853, 861, 861, 853, 846, 831,
        831, 846, 853, 861, 861, 853, 846, 831,
        822, 839, 846, 853, 853, 846, 839, 822,
        815, 831, 839, 846, 846, 839, 831, 815,
        798, 815, 822, 831, 831, 822, 815, 798},
    {
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281,
        1281, 1281, 1281, 1281, 1281, 1281, 1281, 1281},
    {
        2478, 2504, 2516, 2528, 2528, 2516, 2504, 2478,
        2504, 2528, 2540, 2552, 2552, 2540, 2528, 2504,
        2516, 2540, 2552, 2564, 2564, 2552, 2540, 2516,
        2528, 2552, 2564, 2576, 2576, 2564, 2552, 2528,
        2528, 2552, 2564, 2576, 2576, 2564, 2552, 2528,
        2516, 2540, 2552, 2564, 2564, 2552, 2540, 2516,
        2504, 2528, 2540, 2552, 2552, 2540, 2528, 2504,
        2478, 2504, 2516, 2528, 2528, 2516, 2504, 2478},
    {
        18, 77, 105, 135, 135, 105, 77, 18,
        77, 135, 165, 193, 193, 165, 135, 77,
        105, 165, 193, 222, 222, 193, 165, 105,
        135, 193, 222, 251, 251, 222, 193, 135,
        135, 193, 222, 251, 251, 222, 193, 135,
        105, 165, 193, 222, 222, 193, 165, 105,
        77, 135, 165, 193, 193, 165, 135, 77,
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
        -38, -25, -12, 0, 12, 25, 31, 38,
        38, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -25, -11, 3, 17, 31, 45, 57, 65,
        71, 74, 76, 78, 79, 80, 81, 81,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -40, -14, -8, -2, 4, 10, 14, 19,
        23, 26, 27, 28, 29, 30, 31, 32,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -10, -8, -6, -3, -1, 1, 3, 5,
        8, 10, 12, 15, 16, 17, 18, 20,
        20, 20, 20, 20, 20, 20, 20, 20,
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
        -66, -25, -13, -3, 7, 17, 22, 27,
        27, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -60, -30, -2, 12, 26, 40, 52, 60,
        65, 69, 71, 73, 74, 75, 76, 76,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -120, -40, -3, 13, 29, 46, 62, 79,
        95, 106, 111, 114, 116, 117, 118, 118,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0},
    {
        -72, -36, -7, -2, 3, 8, 13, 19,
        23, 27, 32, 34, 35, 35, 35, 35,
        35, 35, 35, 35, 35, 35, 35, 35,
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
    0, 0, 4, 8, 8, 4, 0, 0,
    0, 4, 17, 26, 26, 17, 4, 0,
    0, 8, 26, 35, 35, 26, 8, 0,
    0, 4, 17, 17, 17, 17, 4, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// Outpost bonuses of a bishop, as KnightOutpostBonus.
TARNWICK_WEIGHT int BishopOutpostBonus[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 5, 5, 5, 5, 0, 0,
    0, 5, 10, 10, 10, 10, 5, 0,
    0, 10, 21, 21, 21, 21, 10, 0,
    0, 5, 8, 8, 8, 8, 5, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

// A rook on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameRookOn7thBonus = 47;

// The same, endgame.
TARNWICK_WEIGHT int EndgameRookOn7thBonus = 98;

// A queen on the seventh with the enemy king on the eighth, middle game.
TARNWICK_WEIGHT int MidgameQueenOn7thBonus = 27;

// The same, endgame.
TARNWICK_WEIGHT int EndgameQueenOn7thBonus = 54;

// A rook on a file without pawns, both phases.
TARNWICK_WEIGHT int RookOpenFileBonus = 43;

// A rook on a file without own pawns, both phases.
TARNWICK_WEIGHT int RookHalfOpenFileBonus = 19;

// A rook shut in by its own king, middle game, less 16 per square of mobility.
TARNWICK_WEIGHT int TrappedRookPenalty = 180;

// A bishop trapped on a7/h7 by a pawn on b6/g6, both phases.
TARNWICK_WEIGHT int TrappedBishopA7H7Penalty = 300;

// The space weight a "Space" option of 100 gives (256 = 100 %).
TARNWICK_WEIGHT int WeightSpaceInternal = 46;

// Passed pawns, middle game: this times (r - 1)(r - 2) for relative rank r (0 = first rank).
TARNWICK_WEIGHT int PassedPawnMidgameBonus = 20;

// Passed pawns, endgame: this times ((r - 1)^2 + 1).
TARNWICK_WEIGHT int PassedPawnEndgameBase = 10;

// Endgame, times (r - 1)(r - 2): per square between the enemy king and the square in front.
TARNWICK_WEIGHT int PassedPawnTheirKingDistance = 6;

// The same, taken off per square between the own king and the square in front.
TARNWICK_WEIGHT int PassedPawnOurKingDistance = 3;

// The same, taken off per square between the own king and the square two ahead.
TARNWICK_WEIGHT int PassedPawnOurKingDistance2 = 1;

// Endgame, times (r - 1)(r - 2): the path is neither attacked nor occupied and every square of it defended.
TARNWICK_WEIGHT int PassedPawnFreeDefendedBonus = 17;

// The same, the path free but not all defended.
TARNWICK_WEIGHT int PassedPawnFreeBonus = 15;

// The same, the path blocked or attacked on a square the own side does not defend.
TARNWICK_WEIGHT int PassedPawnBlockedUndefendedBonus = 8;

// The same, the path blocked or attacked only on defended squares.
TARNWICK_WEIGHT int PassedPawnBlockedDefendedBonus = 13;

// The same, no own piece in the path.
TARNWICK_WEIGHT int PassedPawnClearPathBonus = 1;

// Endgame, times (r - 1): a pawn beside it on a neighbouring file.
TARNWICK_WEIGHT int PassedPawnSupportedAbreastBonus = 20;

// Endgame, times (r - 1): defended by a pawn.
TARNWICK_WEIGHT int PassedPawnSupportedBehindBonus = 12;

// A pawn the lone enemy king cannot stop, endgame.
TARNWICK_WEIGHT int UnstoppablePawnValue = 1280;

// Taken off the unstoppable pawn per move it needs.
TARNWICK_WEIGHT int RaceMoveValue = 64;

// Isolated pawns by file (a..h), middle game; half as much again when unopposed.
TARNWICK_WEIGHT int IsolatedPawnMidgamePenalty[8] = {25, 36, 40, 40, 40, 40, 36, 25};

// Isolated pawns by file, endgame.
TARNWICK_WEIGHT int IsolatedPawnEndgamePenalty[8] = {30, 35, 35, 35, 35, 35, 35, 30};

// Doubled pawns by file, middle game.
TARNWICK_WEIGHT int DoubledPawnMidgamePenalty[8] = {13, 20, 23, 23, 23, 23, 20, 13};

// Doubled pawns by file, endgame.
TARNWICK_WEIGHT int DoubledPawnEndgamePenalty[8] = {43, 48, 48, 48, 48, 48, 48, 43};

// Backward pawns by file, middle game; half as much again when unopposed.
TARNWICK_WEIGHT int BackwardPawnMidgamePenalty[8] = {20, 29, 33, 33, 33, 33, 29, 20};

// Backward pawns by file, endgame.
TARNWICK_WEIGHT int BackwardPawnEndgamePenalty[8] = {28, 31, 31, 31, 31, 31, 31, 28};

// Pawns in a chain by file, middle game.
TARNWICK_WEIGHT int ChainMidgameBonus[8] = {11, 13, 13, 14, 14, 13, 13, 11};

// Pawns in a chain by file, endgame.
TARNWICK_WEIGHT int ChainEndgameBonus[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

// Candidate passed pawns by relative rank, middle game.
TARNWICK_WEIGHT int CandidateMidgameBonus[8] = {0, 6, 6, 14, 34, 83, 0, 0};

// Candidate passed pawns by relative rank, endgame.
TARNWICK_WEIGHT int CandidateEndgameBonus[8] = {0, 13, 13, 29, 68, 166, 0, 0};

// Material: per rook beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantRookPenalty = 550;

// Material: per queen beside a first rook (1/16 of a unit).
TARNWICK_WEIGHT int RedundantQueenPenalty = 320;

// Imbalance polynomial (1/16 of a unit), by bishop pair, pawns, knights, bishops, rooks, queens: linear terms.
TARNWICK_WEIGHT int LinearCoefficients[6] = {1617, -164, -1172, -190, 105, 26};

// Quadratic terms with the own pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsSameColor[6][6] = {
    {
        7, 0, 0, 0, 0, 0},
    {
        39, 2, 0, 0, 0, 0},
    {
        35, 271, -4, 0, 0, 0},
    {
        7, 25, 4, 7, 0, 0},
    {
        -27, -2, 46, 100, 56, 0},
    {
        58, 29, 83, 148, -3, -25}};

// Quadratic terms with the enemy pieces (only j <= i is used).
TARNWICK_WEIGHT int QuadraticCoefficientsOppositeColor[6][6] = {
    {
        41, 0, 0, 0, 0, 0},
    {
        37, 41, 0, 0, 0, 0},
    {
        10, 62, 41, 0, 0, 0},
    {
        57, 64, 39, 41, 0, 0},
    {
        50, 40, 23, -22, 41, 0},
    {
        106, 101, 3, 151, 171, 41}};
// clang-format on

#endif
