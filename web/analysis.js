// The analysis views: the engine's lines (clickable: play the first move, or
// preview the line on the board), the evaluation graph over a line of the
// game (axes, the current move, a click goes to a move), and the marks of
// mistakes.
import { Chess } from "./vendor/chess.js/chess.js";
import { fromInfo, npsText, scoreText, whiteChance, whiteCp } from "./format.js";

const SVG = "http://www.w3.org/2000/svg";

// The moves of a line of UCI moves from fen, as far as they are legal:
// [{uci, san, label, fen, from, to}]; label carries the move number where
// one is written.
export function lineMoves(fen, pv) {
  const game = new Chess(fen);
  const out = [];
  for (const uci of pv) {
    let move;
    try {
      move = game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch {
      break;
    }
    const n = move.before.split(" ")[5];
    const label = move.color === "w" ? `${n}. ${move.san}` : out.length === 0 ? `${n}... ${move.san}` : move.san;
    out.push({ uci, san: move.san, label, fen: game.fen(), from: move.from, to: move.to });
  }
  return out;
}

// The engine's lines for one position. onPlay(uci) plays a line's first
// move; onPreview(moves, index) shows the line up to its index-th move.
export class LinesView {
  constructor(list, summary, { onPlay, onPreview }) {
    this.list = list;
    this.summary = summary;
    this.onPlay = onPlay;
    this.onPreview = onPreview;
    this.rows = [];
    this.lines = [];
  }

  clear() {
    this.list.textContent = "";
    this.rows = [];
    this.lines = [];
    this.setSummary(null);
  }

  setSummary(info) {
    this.summary.hidden = !info;
    this.summary.querySelector("#depth").textContent = info && info.depth ? info.depth : "";
    const nps = this.summary.querySelector("#nps");
    nps.textContent = info && info.nps ? npsText(info.nps) : "";
    nps.dataset.nps = info && info.nps ? String(info.nps) : "";
  }

  // The first move of each line shown, the best first.
  firstMoves() {
    return this.lines.map((l) => l && l.moves[0] && l.moves[0].uci);
  }

  // Shows line k (0 = the best) of an info line about fen; gives the
  // evaluation it carries (White's view).
  update(k, info, fen) {
    const side = fen.split(" ")[1];
    const e = fromInfo(info, side);
    const moves = lineMoves(fen, info.pv);
    if (!e || !moves.length) return null;
    for (let i = this.rows.length; i <= k; i++) {
      const li = document.createElement("li");
      this.list.append(li);
      this.rows.push(li);
    }
    this.lines[k] = { moves, eval: e, depth: info.depth };
    const li = this.rows[k];
    li.dataset.depth = String(info.depth);
    li.dataset.move = moves[0].uci;
    li.textContent = "";
    const play = document.createElement("button");
    play.className = "line-play";
    play.textContent = "▶ " + moves[0].san;
    play.title = "Play " + moves[0].san;
    play.onclick = () => this.onPlay(moves[0].uci);
    const score = document.createElement("span");
    score.className = "line-score";
    score.textContent = scoreText(e);
    const depth = document.createElement("span");
    depth.className = "line-depth";
    depth.textContent = "depth " + info.depth;
    const text = document.createElement("span");
    text.className = "line-moves";
    moves.forEach((m, i) => {
      const s = document.createElement("span");
      s.className = "pv-move";
      s.textContent = m.label;
      s.title = "Show the line up to " + m.san;
      s.onclick = () => this.onPreview(moves, i);
      if (i) text.append(" ");
      text.append(s);
    });
    li.append(play, score, depth, text);
    if (k === 0) this.setSummary(info);
    return e;
  }
}

// Marks the moves of a line whose evaluations came from the whole-game
// analysis: "?!", "?" or "??" when the side that moved lost 10, 20 or 30
// points of expected score. Gives the number of mistakes and blunders.
export function judge(nodes) {
  let count = 0;
  for (let i = 1; i < nodes.length; i++) {
    const before = nodes[i - 1].eval, after = nodes[i].eval;
    if (!before || !after || before.source !== "game" || after.source !== "game") continue;
    const white = whiteChance(after) - whiteChance(before);
    const drop = nodes[i].white ? -white : white;
    nodes[i].judgement = drop >= 30 ? "??" : drop >= 20 ? "?" : drop >= 10 ? "?!" : "";
    if (drop >= 20) count++;
  }
  return count;
}

export const JUDGEMENT_NAMES = { "?!": "inaccuracy", "?": "mistake", "??": "blunder" };

// The evaluation graph of a line: one point per position the engine has
// evaluated, White's view in pawns (clamped at ±5) against the move number.
export class GraphView {
  constructor(svg, { onPick }) {
    this.svg = svg;
    this.onPick = onPick;
    this.nodes = [];
    this.current = null;
    this.height = 150;
    svg.addEventListener("click", (event) => this.pick(event));
    new ResizeObserver(() => this.draw(this.nodes, this.current)).observe(svg);
  }

  geometry() {
    const width = Math.max(200, Math.round(this.svg.getBoundingClientRect().width) || 400);
    const left = 34, right = 10, top = 8, bottom = 22;
    const n = Math.max(this.nodes.length - 1, 1);
    return {
      width, height: this.height, left, right, top, bottom,
      x: (i) => left + (i / n) * (width - left - right),
      y: (pawns) => top + (1 - (Math.max(-5, Math.min(5, pawns)) + 5) / 10) * (this.height - top - bottom),
    };
  }

  pick(event) {
    if (!this.nodes.length) return;
    const g = this.geometry();
    const box = this.svg.getBoundingClientRect();
    const x = (event.clientX - box.left) * (g.width / box.width);
    const n = Math.max(this.nodes.length - 1, 1);
    const i = Math.round(((x - g.left) / (g.width - g.left - g.right)) * n);
    this.onPick(this.nodes[Math.max(0, Math.min(this.nodes.length - 1, i))]);
  }

  draw(nodes, current) {
    this.nodes = nodes;
    this.current = current;
    const g = this.geometry();
    const svg = this.svg;
    svg.setAttribute("viewBox", `0 0 ${g.width} ${g.height}`);
    svg.setAttribute("height", String(g.height));
    svg.textContent = "";
    const add = (name, attrs, parent = svg) => {
      const el = document.createElementNS(SVG, name);
      for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, String(v));
      parent.append(el);
      return el;
    };
    const text = (x, y, s, cls) => (add("text", { x, y, class: cls }).textContent = s);
    const plotRight = g.width - g.right;
    // The y axis: pawns, White's advantage up.
    for (const p of [4, 2, 0, -2, -4]) {
      add("line", { x1: g.left, x2: plotRight, y1: g.y(p), y2: g.y(p), class: p === 0 ? "axis zero" : "grid" });
      text(g.left - 4, g.y(p) + 4, (p > 0 ? "+" : "") + p, "label y-label");
    }
    add("line", { x1: g.left, x2: g.left, y1: g.top, y2: g.height - g.bottom, class: "axis" });
    // The x axis: move numbers.
    const plies = Math.max(nodes.length - 1, 1);
    const startPly = nodes.length ? nodes[0].ply : 0;
    const moves = Math.ceil(plies / 2);
    const step = [1, 2, 5, 10, 20, 50, 100].find((s) => moves / s <= Math.max(2, Math.floor((g.width - g.left) / 45))) || 200;
    for (let m = step; nodes.length > 1; m += step) {
      const i = (m - 1) * 2 + 1 - startPly;  // White's m-th move
      if (i > plies) break;
      if (i < 0) continue;
      add("line", { x1: g.x(i), x2: g.x(i), y1: g.height - g.bottom, y2: g.height - g.bottom + 4, class: "axis" });
      text(g.x(i), g.height - 6, String(m), "label x-label");
    }
    text(g.left - 4, g.height - 6, "move", "label x-name");
    // The curve, its area and the points.
    const points = [];
    nodes.forEach((n, i) => n.eval && points.push([g.x(i), g.y(whiteCp(n.eval) / 100), n, i]));
    if (points.length) {
      const zero = g.y(0);
      const path = points.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(" ");
      add("polygon", { points: `${points[0][0].toFixed(1)},${zero} ${path} ${points[points.length - 1][0].toFixed(1)},${zero}`, class: "area" });
      add("polyline", { points: path, class: "curve" });
      for (const [x, y, n, i] of points) {
        const c = add("circle", { cx: x, cy: y, r: n.judgement ? 3.5 : 2, class: "point" + (n.judgement ? " judged j" + n.judgement.length + (n.judgement === "?!" ? "i" : "") : ""), "data-ply": i });
        const title = add("title", {}, c);
        title.textContent = (n.move ? n.label(true) + n.judgement : "start") + ": " + scoreText(n.eval);
      }
    }
    const at = nodes.indexOf(current);
    if (at >= 0) add("line", { x1: g.x(at), x2: g.x(at), y1: g.top, y2: g.height - g.bottom, class: "now" });
    svg.dataset.points = String(points.length);
    svg.dataset.current = String(at);
  }
}
