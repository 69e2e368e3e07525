// The page: a board to play the engine or analyse with it. The rules are
// chess.js's: every move, FEN and PGN is checked here, and the engine is only
// ever sent positions and moves that chess.js produced, so bad input never
// reaches it. The engine runs in a Web Worker (engine-worker.js): the
// threaded build when the page is cross-origin isolated (then "Threads" is
// offered), else the one-thread build.
import { Chess, validateFen } from "./vendor/chess.js/chess.js";
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from "./vendor/cm-chessboard/src/Chessboard.js";

const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Lines of analysis the page offers (MultiPV).
const MAX_LINES = 5;
// The evaluation graph and bar saturate at this many centipawns.
const EVAL_CLAMP = 1000;
// A mate score shown on the graph and the bar.
const MATE_CP = 10000;

const $ = (id) => document.getElementById(id);
const isolated = self.crossOriginIsolated === true;

// Startup figures the browser test reads: ms from navigation to "readyok".
window.tarnwick = { variant: isolated ? "threads" : "single", readyokAt: null, engineName: null };

// ---- engine ---------------------------------------------------------------

// One engine in its worker, driven over UCI: replies are matched to the
// command that asked for them, and at most one search runs at a time.
class Engine {
  constructor(variant, onAnyLine) {
    this.waiters = [];
    this.search = null;
    this.requests = 0;  // searches and option changes asked for
    this.onAnyLine = onAnyLine;
    this.worker = new Worker("engine-worker.js");
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => showMessage("The engine could not start: " + (event.message || "worker error"), true);
    this.worker.postMessage({ variant });
  }

  send(line) {
    this.worker.postMessage({ line });
  }

  receive(data) {
    if (data.type === "error") return showMessage("The engine stopped: " + data.message, true);
    if (data.type === "exit") return showMessage("The engine has ended (status " + data.status + ").", data.status !== 0);
    if (data.type !== "line") return;
    const line = data.line;
    // The engine's standard error: its messages about itself (a table that
    // cannot be had, say), shown as they are.
    if (data.error) return showMessage("The engine says: " + line, true);
    this.onAnyLine(line);
    if (line.startsWith("info ") && this.search) this.search.onInfo(parseInfo(line));
    else if (line.startsWith("bestmove") && this.search) {
      const search = this.search;
      this.search = null;
      search.resolve(line.split(/\s+/)[1]);
    } else {
      const i = this.waiters.findIndex((w) => w.test(line));
      if (i >= 0) this.waiters.splice(i, 1)[0].resolve(line);
    }
  }

  // Sends a command and waits for the line that answers it.
  ask(line, test) {
    return new Promise((resolve) => {
      this.waiters.push({ test, resolve });
      this.send(line);
    });
  }

  async start() {
    await this.ask("uci", (l) => l === "uciok");
    await this.ask("isready", (l) => l === "readyok");
  }

  // Searches position (a "position" command) with go; onInfo sees each
  // parsed info line. Gives the best move, or null when stopped for another
  // (or when another search was asked for meanwhile: the last one runs).
  async go(position, go, onInfo) {
    const mine = ++this.requests;
    await this.stop();
    if (mine !== this.requests || this.search) return null;
    return new Promise((resolve) => {
      this.search = { onInfo, resolve };
      this.send(position);
      this.send(go);
    });
  }

  // Stops the search running, if any, and waits for its best move.
  async stop() {
    const search = this.search;
    if (!search) return;
    if (!search.stopped) {
      search.stopped = new Promise((resolve) => {
        const old = search.resolve;
        search.onInfo = () => {};
        search.resolve = (move) => { old(null); resolve(move); };
      });
      this.send("stop");
    }
    await search.stopped;
  }

  async setOption(name, value) {
    ++this.requests;
    await this.stop();
    this.send(`setoption name ${name} value ${value}`);
    await this.ask("isready", (l) => l === "readyok");
  }
}

// The fields of an "info" line.
function parseInfo(line) {
  const t = line.split(/\s+/);
  const info = {};
  for (let i = 1; i < t.length; i++) {
    switch (t[i]) {
      case "depth": case "seldepth": case "multipv": case "nodes": case "nps": case "time": case "hashfull":
        info[t[i]] = Number(t[++i]);
        break;
      case "score":
        if (t[i + 1] === "cp") info.cp = Number(t[i + 2]);
        else if (t[i + 1] === "mate") info.mate = Number(t[i + 2]);
        i += 2;
        if (t[i + 1] === "lowerbound" || t[i + 1] === "upperbound") info.bound = t[++i];
        break;
      case "pv":
        info.pv = t.slice(i + 1).filter((m) => m);
        i = t.length;
        break;
      case "currmove": case "currmovenumber": case "string": case "currline":
        i = t.length;  // no score or pv follows
        break;
    }
  }
  return info;
}

// ---- game state -------------------------------------------------------------

let game = new Chess();
let startFen = START_FEN;
let playerColor = "w";
let mode = "play";  // "play" or "analyse"
let evals = [];  // by ply (0 = the start position): White's view in cp, or undefined
let generation = 0;  // bumped by every change of the game; a search for an older one is ignored
let engine = null;
let engineReady = false;
let board = null;

function uciMoves() {
  return game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ""));
}

function positionCommand() {
  const moves = uciMoves();
  return `position fen ${startFen}` + (moves.length ? " moves " + moves.join(" ") : "");
}

function ply() {
  return game.history().length;
}

function resultText() {
  if (game.isCheckmate()) return game.turn() === "w" ? "Checkmate: Black wins (0-1)" : "Checkmate: White wins (1-0)";
  if (game.isStalemate()) return "Stalemate: draw (1/2-1/2)";
  if (game.isInsufficientMaterial()) return "Draw: insufficient material (1/2-1/2)";
  if (game.isThreefoldRepetition()) return "Draw by threefold repetition (1/2-1/2)";
  if (game.isDrawByFiftyMoves()) return "Draw by the 50-move rule (1/2-1/2)";
  return null;
}

function showMessage(text, isError = false) {
  const m = $("message");
  m.textContent = text;
  m.className = isError ? "error" : "";
}

// White's view of a score given for the side to move.
function whiteView(info, sideToMove) {
  let cp = info.mate !== undefined ? Math.sign(info.mate || 1) * MATE_CP : info.cp;
  if (cp === undefined) return undefined;
  return sideToMove === "w" ? cp : -cp;
}

function scoreText(info, sideToMove) {
  if (info.mate !== undefined) {
    const m = sideToMove === "w" ? info.mate : -info.mate;
    return (m > 0 ? "#" : "#-") + Math.abs(m);
  }
  const cp = whiteView(info, sideToMove);
  return (cp > 0 ? "+" : "") + (cp / 100).toFixed(2);
}

// The SAN of a line of UCI moves from fen, as far as the moves are legal.
function sanLine(fen, pv) {
  const c = new Chess(fen);
  const out = [];
  for (const m of pv) {
    try {
      const mv = c.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
      const n = mv.before.split(" ")[5];
      out.push(mv.color === "w" ? `${n}. ${mv.san}` : out.length === 0 ? `${n}... ${mv.san}` : mv.san);
    } catch {
      break;
    }
  }
  return out.join(" ");
}

// ---- drawing ------------------------------------------------------------------

function drawMoves() {
  const list = $("moves");
  list.textContent = "";
  const history = game.history({ verbose: true });
  for (let i = 0; i < history.length; i++) {
    const m = history[i];
    if (m.color === "w" || i === 0) {
      const n = document.createElement("span");
      n.className = "number";
      n.textContent = m.before.split(" ")[5] + (m.color === "w" ? "." : "...");
      list.append(n);
    }
    const s = document.createElement("span");
    s.className = "san";
    s.textContent = m.san;
    list.append(s, " ");
  }
  list.scrollTop = list.scrollHeight;
}

function drawStatus() {
  const result = resultText();
  $("result").textContent = result || "";
  let text;
  if (result) text = "Game over.";
  else if (mode === "analyse") text = "Analysing: " + (game.turn() === "w" ? "White" : "Black") + " to move.";
  else if (game.turn() === playerColor) text = "Your move (" + (playerColor === "w" ? "White" : "Black") + ").";
  else text = "The engine is thinking…";
  $("status").textContent = text;
}

function drawEvalBar(cp) {
  const clamped = Math.max(-EVAL_CLAMP, Math.min(EVAL_CLAMP, cp));
  const white = 50 + 50 * Math.tanh(clamped / 400);
  $("evalbar-white").style.height = white.toFixed(1) + "%";
  $("evalbar").title = "White's view: " + (cp / 100).toFixed(2);
}

function drawGraph() {
  const svg = $("graph");
  const w = 400, h = 100;
  const n = Math.max(ply(), 1);
  const y = (cp) => h / 2 - (h / 2) * Math.max(-1, Math.min(1, cp / EVAL_CLAMP));
  const points = [];
  for (let i = 0; i <= ply(); i++) if (evals[i] !== undefined) points.push(`${((i / n) * w).toFixed(1)},${y(evals[i]).toFixed(1)}`);
  const x = ((ply() / n) * w).toFixed(1);
  svg.innerHTML =
    `<rect x="0" y="0" width="${w}" height="${h / 2}" class="black-side"/>` +
    `<line x1="0" y1="${h / 2}" x2="${w}" y2="${h / 2}" class="axis"/>` +
    `<line x1="${x}" y1="0" x2="${x}" y2="${h}" class="now"/>` +
    (points.length ? `<polyline points="${points.join(" ")}" class="curve"/>` : "");
  svg.dataset.points = String(points.length);
}

function drawAll() {
  board.setPosition(game.fen(), true);
  drawMoves();
  drawStatus();
  drawGraph();
  const e = evals[ply()];
  if (e !== undefined) drawEvalBar(e);
  enableInput();
}

// ---- playing ------------------------------------------------------------------

function enableInput() {
  board.disableMoveInput();
  if (resultText()) return;
  if (mode === "play" && game.turn() !== playerColor) return;
  board.enableMoveInput(onMoveInput, mode === "play" ? (playerColor === "w" ? COLOR.white : COLOR.black) : undefined);
}

function onMoveInput(event) {
  if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
    const piece = game.get(event.squareFrom);
    return !!piece && piece.color === game.turn();
  }
  if (event.type !== INPUT_EVENT_TYPE.validateMoveInput) return true;
  return tryMove(event.squareFrom, event.squareTo);
}

// Plays the user's move if chess.js takes it; a clear message otherwise.
function tryMove(from, to) {
  const piece = game.get(from);
  const promotion = piece && piece.type === "p" && (to[1] === "8" || to[1] === "1") ? $("promotion").value : undefined;
  let move;
  try {
    move = game.move({ from, to, promotion });
  } catch {
    move = null;
  }
  if (!move) {
    showMessage(`Illegal move: ${from}-${to}. The game goes on from the same position.`, true);
    return false;
  }
  showMessage("");
  afterMove();
  return true;
}

function afterMove() {
  generation++;
  drawAll();
  if (resultText()) {
    if (engine) engine.stop();
    return;
  }
  if (mode === "analyse") analyse();
  else if (game.turn() !== playerColor) engineMove();
}

async function engineMove() {
  if (!engineReady) return;
  const mine = generation;
  const fen = game.fen();
  const side = game.turn();
  let last = null;
  const best = await engine.go(positionCommand(), "go " + $("level").value, (info) => {
    if (info.pv && !info.multipv || info.multipv === 1) {
      last = info;
      $("nps").textContent = info.nps || "";
      $("depth").textContent = info.depth || "";
    }
  });
  if (best === null || mine !== generation || mode !== "play") return;
  if (last) {
    evals[ply()] = whiteView(last, side);
    drawEvalBar(evals[ply()]);
  }
  let move = null;
  try {
    move = game.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
  } catch {
    move = null;
  }
  if (!move) return showMessage(`The engine answered ${best}, which is not legal in ${fen}.`, true);
  $("last-engine-move").textContent = move.san;
  afterMove();
}

function newGame(color) {
  if (engine) engine.stop();
  game = new Chess();
  startFen = START_FEN;
  playerColor = color;
  mode = "play";
  $("mode").value = "play";
  evals = [];
  generation++;
  if (engine && engineReady) engine.send("ucinewgame");
  board.setOrientation(color === "w" ? COLOR.white : COLOR.black);
  showMessage("");
  $("lines").textContent = "";
  drawAll();
  if (game.turn() !== playerColor) engineMove();
}

function takeBack() {
  if (engine) engine.stop();
  const before = ply();
  game.undo();
  if (mode === "play" && game.turn() !== playerColor) game.undo();
  if (ply() === before) return;
  evals.length = ply() + 1;
  generation++;
  drawAll();
  if (mode === "analyse") analyse();
  else if (game.turn() !== playerColor && !resultText()) engineMove();
}

// ---- analysing ----------------------------------------------------------------

async function analyse() {
  if (!engineReady || mode !== "analyse") return;
  const lines = $("lines");
  lines.textContent = "";
  if (resultText()) return engine.stop();
  const mine = generation;
  const fen = game.fen();
  const side = game.turn();
  const here = ply();
  const count = Number($("multipv").value);
  const rows = [];
  await engine.setOption("MultiPV", count);
  if (mine !== generation) return;
  engine.go(positionCommand(), "go infinite", (info) => {
    if (mine !== generation) return;
    if (info.nps) $("nps").textContent = info.nps;
    if (!info.pv || info.bound) return;
    const k = (info.multipv || 1) - 1;
    if (k >= count) return;
    if (!rows[k]) {
      for (let i = rows.length; i <= k; i++) {
        rows[i] = document.createElement("li");
        lines.append(rows[i]);
      }
    }
    rows[k].dataset.depth = String(info.depth);
    rows[k].innerHTML = "";
    const d = document.createElement("span");
    d.className = "line-depth";
    d.textContent = "depth " + info.depth;
    const s = document.createElement("span");
    s.className = "line-score";
    s.textContent = scoreText(info, side);
    const m = document.createElement("span");
    m.className = "line-moves";
    m.textContent = sanLine(fen, info.pv);
    rows[k].append(d, s, m);
    if (k === 0) {
      $("depth").textContent = info.depth;
      evals[here] = whiteView(info, side);
      drawEvalBar(evals[here]);
      drawGraph();
    }
  });
}

// Starts what the engine has to do now: the analysis, or its move.
function resume() {
  if (mode === "analyse") analyse();
  else if (game.turn() !== playerColor && !resultText()) engineMove();
}

function setMode(next) {
  mode = next;
  generation++;
  if (engine) engine.stop();
  $("lines").textContent = "";
  drawAll();
  resume();
}

// Why a position chess.js takes cannot be played (the engine refuses it
// too), or null: more pieces or pawns of a side than a game can have, or the
// side not to move in check.
function illegalPosition(fen) {
  const placement = fen.split(" ")[0];
  for (const [side, pieces, pawns] of [["White", /[PNBRQK]/g, /P/g], ["Black", /[pnbrqk]/g, /p/g]]) {
    if ((placement.match(pieces) || []).length > 16) return `more than 16 ${side} pieces`;
    if ((placement.match(pawns) || []).length > 8) return `more than 8 ${side} pawns`;
  }
  const fields = fen.split(" ");
  fields[1] = fields[1] === "w" ? "b" : "w";
  fields[3] = "-";
  try {
    if (new Chess(fields.join(" ")).inCheck()) return "the side not to move is in check";
  } catch {
    return "the position cannot be read";
  }
  return null;
}

// Loads a pasted FEN or PGN as the game to analyse; bad text leaves the game
// and the engine as they were.
function loadText() {
  const text = $("paste").value.trim();
  if (!text) return showMessage("Paste a FEN or a PGN first.", true);
  let next = null, fen = null, why = "";
  if (/^[1-8pnbrqkPNBRQK/]+ [wb] /.test(text) || !/[.\[]/.test(text)) {
    const check = validateFen(text);
    if (check.ok) {
      next = new Chess(text);
      fen = next.fen();
    } else why = "bad FEN: " + check.error;
  } else {
    try {
      next = new Chess();
      next.loadPgn(text);
      const header = next.header();
      fen = header.FEN && header.SetUp !== "0" ? new Chess(header.FEN).fen() : START_FEN;
    } catch (error) {
      next = null;
      why = "bad PGN: " + (error && error.message ? error.message : error);
    }
  }
  const illegal = next && illegalPosition(fen);
  if (illegal) {
    next = null;
    why = "illegal position: " + illegal;
  }
  if (!next) return showMessage("Not loaded, " + why + ". The game and the engine keep their state.", true);
  if (engine) engine.stop();
  game = next;
  startFen = fen;
  evals = [];
  showMessage("Loaded.");
  $("mode").value = "analyse";
  setMode("analyse");
}

// ---- start --------------------------------------------------------------------

function setupThreads() {
  const box = $("threads-box");
  if (!isolated) {
    box.hidden = true;
    return;
  }
  box.hidden = false;
  const select = $("threads");
  const cores = Math.max(1, Math.min(8, navigator.hardwareConcurrency || 1));
  for (let i = 1; i <= 8; i++) {
    const o = document.createElement("option");
    o.value = o.textContent = String(i);
    select.append(o);
  }
  select.value = String(Math.min(cores, 4));
  select.onchange = async () => {
    generation++;  // a search running now is stopped for the change
    await engine.setOption("Threads", select.value);
    resume();
  };
}

async function startEngine() {
  engine = new Engine(window.tarnwick.variant, (line) => {
    if (line.startsWith("id name ")) {
      window.tarnwick.engineName = line.slice(8);
      $("engine-name").textContent = line.slice(8);
    }
  });
  await engine.start();
  window.tarnwick.readyokAt = performance.now();
  $("startup").textContent = `ready in ${Math.round(window.tarnwick.readyokAt)} ms (${isolated ? "threaded" : "one-thread"} build)`;
  engine.send("setoption name Ponder value false");
  engine.send("setoption name OwnBook value false");
  if (isolated) engine.send(`setoption name Threads value ${$("threads").value}`);
  await engine.ask("isready", (l) => l === "readyok");
  engineReady = true;
  document.body.dataset.engine = "ready";
  resume();
}

function main() {
  board = new Chessboard($("board"), {
    position: START_FEN,
    assetsUrl: "./vendor/cm-chessboard/assets/",
    style: { cssClass: "default", showCoordinates: true, animationDuration: 150 },
  });
  for (let i = 1; i <= MAX_LINES; i++) {
    const o = document.createElement("option");
    o.value = o.textContent = String(i);
    $("multipv").append(o);
  }
  setupThreads();
  $("new-white").onclick = () => newGame("w");
  $("new-black").onclick = () => newGame("b");
  $("takeback").onclick = takeBack;
  $("flip").onclick = () => board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white);
  $("mode").onchange = () => setMode($("mode").value);
  $("multipv").onchange = () => {
    if (mode !== "analyse") return;  // taken at the next analysis
    generation++;
    analyse();
  };
  $("load").onclick = loadText;
  $("analyse-here").onclick = () => { $("mode").value = "analyse"; setMode("analyse"); };
  drawAll();
  startEngine();
}

main();
