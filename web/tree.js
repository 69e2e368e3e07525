// The game as a tree of positions: the root is the starting position, each
// node a move played from its parent's position. A node's first child is
// its main line, the others are variations. Every move is checked by
// chess.js as it is added, so the tree holds only legal games; the engine
// is sent the moves of the path to a node (position fen ... moves ...).
import { Chess } from "./vendor/chess.js/chess.js";

export const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

let nextId = 1;

export class Node {
  constructor(parent, move, fen) {
    this.id = nextId++;
    this.parent = parent;
    this.children = [];
    this.fen = fen;
    // The move that led here (chess.js's verbose move), null at the root.
    this.move = move;
    this.san = move ? move.san : "";
    this.uci = move ? move.from + move.to + (move.promotion || "") : "";
    this.ply = parent ? parent.ply + 1 : Number(fen.split(" ")[5]) * 2 - (fen.split(" ")[1] === "w" ? 2 : 1);
    // The engine's evaluation of this position, White's view:
    // {cp, mate, depth, best}; null until the engine has looked.
    this.eval = null;
    // "?!", "?" or "??" when the move that led here lost that much.
    this.judgement = "";
  }

  // The move number and whether White played the move that led here.
  get moveNumber() {
    return Math.floor((this.ply + 1) / 2);
  }
  get white() {
    return this.ply % 2 === 1;
  }
  get turn() {
    return this.fen.split(" ")[1];
  }
  // "12." or "12..." and the SAN.
  label(withNumber) {
    if (!this.move) return "";
    if (this.white) return `${this.moveNumber}. ${this.san}`;
    return withNumber ? `${this.moveNumber}... ${this.san}` : this.san;
  }
}

export class GameTree {
  constructor(startFen = START_FEN, headers = {}) {
    this.startFen = startFen;
    this.headers = headers;
    this.root = new Node(null, null, startFen);
    this.current = this.root;
  }

  // The nodes from the root to node, the root first.
  path(node = this.current) {
    const out = [];
    for (let n = node; n; n = n.parent) out.push(n);
    return out.reverse();
  }

  // The line through node: its path, then its main line to the end.
  line(node = this.current) {
    const out = this.path(node);
    for (let n = node; n.children.length; ) out.push((n = n.children[0]));
    return out;
  }

  // chess.js's game at node, with the history (repetitions count).
  gameAt(node = this.current) {
    const game = new Chess(this.startFen);
    for (const n of this.path(node).slice(1)) game.move(n.move.san);
    return game;
  }

  uciMoves(node = this.current) {
    return this.path(node).slice(1).map((n) => n.uci);
  }

  positionCommand(node = this.current) {
    const moves = this.uciMoves(node);
    return `position fen ${this.startFen}` + (moves.length ? " moves " + moves.join(" ") : "");
  }

  // Plays move ({from, to, promotion} or SAN) from the current position:
  // an existing child if it is that move, else a new line (the main line
  // when there is none yet, else a variation). Gives the node, or null for
  // an illegal move.
  play(move) {
    const game = this.gameAt();
    let played;
    try {
      played = game.move(move);
    } catch {
      return null;
    }
    const uci = played.from + played.to + (played.promotion || "");
    let child = this.current.children.find((c) => c.uci === uci);
    if (!child) {
      child = new Node(this.current, played, game.fen());
      this.current.children.push(child);
    }
    this.current = child;
    return child;
  }

  // Removes node and everything after it; the current node moves to its
  // parent when it was inside.
  remove(node) {
    if (!node.parent) return;
    const siblings = node.parent.children;
    siblings.splice(siblings.indexOf(node), 1);
    for (let n = this.current; n; n = n.parent) {
      if (n === node) {
        this.current = node.parent;
        break;
      }
    }
  }

  // Makes node's line the main line at every branch on its way.
  promote(node) {
    for (let n = node; n.parent; n = n.parent) {
      const siblings = n.parent.children;
      siblings.splice(siblings.indexOf(n), 1);
      siblings.unshift(n);
    }
  }

  find(id) {
    const stack = [this.root];
    while (stack.length) {
      const n = stack.pop();
      if (n.id === id) return n;
      stack.push(...n.children);
    }
    return null;
  }

  nodeCount() {
    let count = 0;
    const stack = [this.root];
    while (stack.length) {
      const n = stack.pop();
      count++;
      stack.push(...n.children);
    }
    return count;
  }

  // ---- saving -------------------------------------------------------------

  // A plain object for the browser's storage: moves as UCI, evaluations,
  // the current node as its path of child indexes.
  toJSON() {
    const save = (n) => ({
      m: n.uci,
      e: n.eval || undefined,
      j: n.judgement || undefined,
      c: n.children.length ? n.children.map(save) : undefined,
    });
    const at = [];
    for (let n = this.current; n.parent; n = n.parent) at.unshift(n.parent.children.indexOf(n));
    return { fen: this.startFen, headers: this.headers, root: save(this.root), at };
  }

  // The tree of toJSON(), every move checked again; throws on anything
  // that is not a legal game.
  static fromJSON(data) {
    const tree = new GameTree(data.fen, data.headers && typeof data.headers === "object" ? data.headers : {});
    new Chess(data.fen);  // throws on a bad FEN
    const load = (saved, node) => {
      node.eval = validEval(saved.e) ? saved.e : null;
      node.judgement = typeof saved.j === "string" ? saved.j : "";
      for (const c of saved.c || []) {
        tree.current = node;
        const m = String(c.m);
        const child = tree.play({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
        if (!child) throw new Error("illegal move " + m);
        load(c, child);
      }
    };
    load(data.root, tree.root);
    tree.current = tree.root;
    for (const i of data.at || []) {
      if (!tree.current.children[i]) break;
      tree.current = tree.current.children[i];
    }
    return tree;
  }

  // ---- PGN ----------------------------------------------------------------

  // The game in PGN, variations in brackets; with evals, the engine's
  // evaluations as comments ({[%eval 0.25]}, White's view, in pawns).
  toPgn({ evals = false, result = "*" } = {}) {
    const headers = { Event: "?", Site: "tarnwick", Date: "????.??.??", Round: "?", White: "?", Black: "?",
      ...this.headers, Result: result };
    if (this.startFen !== START_FEN) {
      headers.SetUp = "1";
      headers.FEN = this.startFen;
    }
    const tags = Object.entries(headers).map(([k, v]) => `[${k} "${String(v).replace(/[\\"]/g, "\\$&")}"]`);
    const words = [];
    const moveText = (n, number) => {
      words.push(n.label(number) + n.judgement);
      if (evals && n.eval) words.push(`{[%eval ${evalText(n.eval)}]}`);
    };
    const walk = (node, number) => {
      while (node.children.length) {
        const [main, ...others] = node.children;
        moveText(main, number);
        number = false;
        for (const v of others) {
          words.push("(");
          moveText(v, true);
          walk(v, false);
          words.push(")");
          number = true;
        }
        if (evals && main.eval) number = true;
        node = main;
      }
    };
    walk(this.root, true);
    words.push(result);
    // Lines of at most 80 characters, broken between words.
    const lines = [];
    let line = "";
    for (const w of words.join(" ").replace(/\( /g, "(").replace(/ \)/g, ")").split(" ")) {
      if (line && line.length + 1 + w.length > 80) {
        lines.push(line);
        line = w;
      } else line = line ? line + " " + w : w;
    }
    if (line) lines.push(line);
    return tags.join("\n") + "\n\n" + lines.join("\n") + "\n";
  }
}

// Whether e is an evaluation the page can draw: {cp} or {mate}, numbers.
function validEval(e) {
  if (!e || typeof e !== "object") return false;
  if (e.mate !== undefined && e.mate !== null) return Number.isInteger(e.mate) && (e.mate !== 0 || e.mated === "w" || e.mated === "b");
  return Number.isFinite(e.cp);
}

// An evaluation as PGN's %eval writes it: pawns with two decimals, or #N.
function evalText(e) {
  if (e.mate !== undefined && e.mate !== null) return "#" + e.mate;
  return (e.cp / 100).toFixed(2);
}

// ---- reading PGN ------------------------------------------------------------

// A PGN that cannot be read: the message says where, in plain words.
export class PgnError extends Error {}

const RESULTS = new Set(["1-0", "0-1", "1/2-1/2", "*"]);

// Reads a PGN (the first game of the text) into a tree, variations
// included; comments of the form [%eval x] become evaluations. Throws a
// PgnError naming the move and what was wrong.
export function parsePgn(text) {
  let i = 0;
  const n = text.length;
  const headers = {};
  // Tag pairs.
  for (;;) {
    while (i < n && /\s/.test(text[i])) i++;
    if (text[i] === "%") {  // an escaped line
      while (i < n && text[i] !== "\n") i++;
      continue;
    }
    if (text[i] !== "[") break;
    const end = text.indexOf("]", i);
    const m = end < 0 ? null : /^\[\s*([A-Za-z0-9_]+)\s+"((?:[^"\\]|\\.)*)"\s*\]$/.exec(text.slice(i, end + 1));
    if (!m) {
      const lineNo = text.slice(0, i).split("\n").length;
      throw new PgnError(`line ${lineNo}: the tag ${text.slice(i, Math.min(n, i + 30)).split("\n")[0]} is not of the form [Name "value"]`);
    }
    headers[m[1]] = m[2].replace(/\\(.)/g, "$1");
    i = end + 1;
  }
  let fen = START_FEN;
  const fenTag = Object.keys(headers).find((k) => k.toLowerCase() === "fen");
  if (fenTag) {
    try {
      fen = new Chess(headers[fenTag]).fen();
    } catch (error) {
      throw new PgnError(`the FEN tag is not a position (${error.message})`);
    }
  }
  const tree = new GameTree(fen, {});
  for (const [k, v] of Object.entries(headers)) {
    if (!["FEN", "SetUp", "Result"].includes(k)) tree.headers[k] = v;
  }
  // Move text: a stack of the nodes each open variation starts from.
  let node = tree.root;
  const stack = [];
  let result = null;
  const where = (n2 = node) => (n2.move ? `after ${n2.label(true)}` : "at the start");
  const moveName = (parent) => {
    const number = Math.floor((parent.ply + 2) / 2);
    return parent.turn === "w" ? `move ${number}` : `move ${number} (Black)`;
  };
  while (i < n) {
    const c = text[i];
    if (/\s/.test(c)) { i++; continue; }
    if (c === "{") {
      const end = text.indexOf("}", i);
      if (end < 0) throw new PgnError(`${where()}: a comment opened with { is never closed with }`);
      const comment = text.slice(i + 1, end);
      const e = /\[%eval\s+(#?-?[\d.]+)\]/.exec(comment);
      if (e && node.move) {
        node.eval = e[1].startsWith("#") ? { mate: Number(e[1].slice(1)) } : { cp: Math.round(Number(e[1]) * 100) };
        if (!Number.isFinite(node.eval.cp ?? node.eval.mate)) node.eval = null;
      }
      i = end + 1;
      continue;
    }
    if (c === ";") {
      while (i < n && text[i] !== "\n") i++;
      continue;
    }
    if (c === "(") {
      if (!node.parent) throw new PgnError(`${where()}: a variation ( comes before any move`);
      stack.push(node);
      node = node.parent;
      tree.current = node;
      i++;
      continue;
    }
    if (c === ")") {
      if (!stack.length) throw new PgnError(`${where()}: a ) closes no variation`);
      node = stack.pop();
      tree.current = node;
      i++;
      continue;
    }
    // A word: up to the next blank or bracket.
    let j = i;
    while (j < n && !/[\s{}();]/.test(text[j])) j++;
    let word = text.slice(i, j);
    i = j;
    if (RESULTS.has(word)) {
      if (stack.length) throw new PgnError(`${where()}: the game ends (${word}) inside a variation that is never closed`);
      result = word;
      break;
    }
    if (/^\$\d+$/.test(word)) continue;  // a NAG
    // A move number ("12." or "12..."), perhaps glued to the move.
    const num = /^(\d+)(\.+)(.*)$/.exec(word);
    if (num) {
      word = num[3];
      if (!word) continue;
    } else if (/^\d+$/.test(word)) {
      throw new PgnError(`${moveName(node)}: "${word}" is not understood (${where()}; a move number needs a dot, as in "${word}.")`);
    }
    const san = word.replace(/[!?]+$/, "");
    const judgement = word.slice(san.length);
    if (!/^([NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=?[NBRQnbrq])?|O-O(-O)?|0-0(-0)?)[+#]?$/.test(san)) {
      throw new PgnError(`${moveName(node)}: "${word}" is not understood (${where()})`);
    }
    tree.current = node;
    const child = tree.play(san.replace(/0/g, "O"));
    if (!child) {
      const side = node.turn === "w" ? "White" : "Black";
      throw new PgnError(`${moveName(node)}: ${san} is not a legal move for ${side} (${where()})`);
    }
    if (/^(\?\?|\?|\?!)$/.test(judgement)) child.judgement = judgement;
    node = child;
  }
  if (stack.length) throw new PgnError(`${where()}: a variation opened with ( is never closed`);
  if (result && result !== "*") tree.headers.Result = result;
  tree.current = tree.root;
  return tree;
}
