// How the page writes the engine's figures. An evaluation is {cp} or
// {mate} (and {mate: 0, mated: "w" or "b"} for a side checkmated), in
// White's view: cp > 0 and mate > 0 are good for White.

// Centipawns a mate counts as on the bar and the graph, and where both
// saturate.
export const EVAL_CLAMP = 1000;

export function isMate(e) {
  return e.mate !== undefined && e.mate !== null;
}

// The evaluation in centipawns, mates at the clamp.
export function whiteCp(e) {
  if (!isMate(e)) return Math.max(-EVAL_CLAMP, Math.min(EVAL_CLAMP, e.cp));
  if (e.mate === 0) return e.mated === "w" ? -EVAL_CLAMP : EVAL_CLAMP;
  return Math.sign(e.mate) * EVAL_CLAMP;
}

// White's expected score in percent (0 to 100), as the evaluation predicts:
// a drop of it is what makes a move a mistake.
export function whiteChance(e) {
  if (isMate(e)) return whiteCp(e) > 0 ? 100 : 0;
  return 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * e.cp)) - 1);
}

// For the bar: "+0.3", "-1.2", "#5" (White mates in 5), "#-3" (Black
// mates in 3), "1-0" or "0-1" for a mate on the board.
export function barText(e) {
  if (isMate(e)) {
    if (e.mate === 0) return e.mated === "w" ? "0-1" : "1-0";
    return (e.mate > 0 ? "#" : "#-") + Math.abs(e.mate);
  }
  const p = e.cp / 100;
  return (p > 0 ? "+" : "") + (Math.abs(p) >= 10 ? p.toFixed(0) : p.toFixed(1));
}

// For the engine's lines: "+0.35", "-1.20", "#5", "#-3".
export function scoreText(e) {
  if (isMate(e)) return barText(e);
  return (e.cp > 0 ? "+" : "") + (e.cp / 100).toFixed(2);
}

// The engine's evaluation of a position from an info line (the side to
// move's view) in White's view.
export function fromInfo(info, sideToMove) {
  const s = sideToMove === "w" ? 1 : -1;
  if (info.mate !== undefined) {
    if (info.mate === 0) return { mate: 0, mated: sideToMove };
    return { mate: s * info.mate };
  }
  if (info.cp === undefined) return null;
  return { cp: s * info.cp };
}

// Nodes per second in words: "3.6 M nodes/s", "850 k nodes/s".
export function npsText(nps) {
  if (!nps) return "";
  if (nps >= 1e9) return (nps / 1e9).toFixed(1) + " G nodes/s";
  if (nps >= 1e6) return (nps / 1e6).toFixed(1) + " M nodes/s";
  if (nps >= 1e4) return Math.round(nps / 1e3) + " k nodes/s";
  return nps + " nodes/s";
}
