// The engine's "Skill Level": what each level plays like (the README's
// table of levels, which a test compares with this one) and how the
// measured levels fared against the yardsticks (games at 10 s + 0.1 s).
export const LEVELS = [
  { level: 0, depth: "2", lines: "8", tolerance: 400, time: "50%", note: "a beginner's start: looks two half-moves ahead, often gives material away; lost every game to GNU Chess 6.2.7 and Phalanx" },
  { level: 1, depth: "3", lines: "8", tolerance: 270, time: "52.5%" },
  { level: 2, depth: "3", lines: "7", tolerance: 192, time: "55%" },
  { level: 3, depth: "4", lines: "7", tolerance: 137, time: "57.5%" },
  { level: 4, depth: "5", lines: "6", tolerance: 98, time: "60%" },
  { level: 5, depth: "6", lines: "5", tolerance: 70, time: "62.5%", note: "scored 6% against GNU Chess 6.2.7, 1% against Phalanx" },
  { level: 6, depth: "6", lines: "5", tolerance: 60, time: "65%" },
  { level: 7, depth: "7", lines: "5", tolerance: 50, time: "67.5%" },
  { level: 8, depth: "7", lines: "5", tolerance: 42, time: "70%" },
  { level: 9, depth: "8", lines: "5", tolerance: 36, time: "72.5%" },
  { level: 10, depth: "8", lines: "4", tolerance: 30, time: "75%", note: "scored 38% against GNU Chess 6.2.7, 45% against Phalanx" },
  { level: 11, depth: "9", lines: "4", tolerance: 26, time: "77.5%", note: "about as strong as GNU Chess 6.2.7 (54%); 60% against Phalanx" },
  { level: 12, depth: "9", lines: "4", tolerance: 22, time: "80%", note: "scored 63% against GNU Chess 6.2.7, 60% against Phalanx" },
  { level: 13, depth: "10", lines: "4", tolerance: 19, time: "82.5%" },
  { level: 14, depth: "10", lines: "4", tolerance: 17, time: "85%" },
  { level: 15, depth: "11", lines: "3", tolerance: 15, time: "87.5%", note: "clearly stronger than both: 72% against each" },
  { level: 16, depth: "12", lines: "3", tolerance: 12, time: "90%" },
  { level: 17, depth: "13", lines: "3", tolerance: 10, time: "92.5%" },
  { level: 18, depth: "14", lines: "3", tolerance: 7, time: "95%" },
  { level: 19, depth: "15", lines: "3", tolerance: 5, time: "97.5%" },
  { level: 20, depth: "none", lines: "as MultiPV", tolerance: 0, time: "100%", note: "full strength: 84% against GNU Chess 6.2.7, 81% against Phalanx" },
];
