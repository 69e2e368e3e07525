// The page: play the engine at a chosen level or analyse with it. The
// rules are chess.js's: every move, FEN and PGN is checked here, and the
// engine is only ever sent positions and moves that chess.js produced, so
// bad input never reaches it. The engine runs in a Web Worker: the
// threaded build when the page is cross-origin isolated (then "Threads" is
// offered), else the one-thread build.
//
// Rooms: engine.js (the engine's client), tree.js (the game tree, PGN),
// board.js (the board and the evaluation bar), analysis.js (the engine's
// lines, the graph, mistakes), format.js (scores in words), levels.js.
import { Chess, validateFen } from "./vendor/chess.js/chess.js";
import { Engine } from "./engine.js";
import { GameTree, PgnError, START_FEN, parsePgn } from "./tree.js";
import { BoardView, COLOR } from "./board.js";
import { GraphView, JUDGEMENT_NAMES, LinesView, judge } from "./analysis.js";
import { fromInfo } from "./format.js";
import { LEVELS } from "./levels.js";

const MAX_LINES = 5;
const STORAGE_KEY = "tarnwick.page.v1";
const $ = (id) => document.getElementById(id);
const isolated = self.crossOriginIsolated === true;

// What the browser tests read: ms from navigation to "readyok", the
// engine's name, the FEN on the board, the text last copied.
window.tarnwick = { variant: isolated ? "threads" : "single", readyokAt: null, engineName: null, fen: null, copied: null };

// ---- state ------------------------------------------------------------------

let tree = new GameTree();
const settings = {
  mode: "play",  // "play" or "analyse"
  side: "w",  // the user's side in play mode
  skill: 20,
  limit: "movetime 1000",
  multipv: 1,
  gameLimit: "depth 12",
  orientation: "w",
  threads: null,
};
let engine = null;
let engineReady = false;
let generation = 0;  // bumped by every change; a search for an older one is ignored
let preview = null;  // {moves, index}: an engine line shown on the board
let gameRun = null;  // the whole-game analysis running: {cancelled}
let board, lines, graph;

// ---- helpers ----------------------------------------------------------------

function showMessage(text, isError = false) {
  const m = $("message");
  m.textContent = text;
  m.className = isError ? "error" : "";
}

function resultOf(game) {
  if (game.isCheckmate()) return game.turn() === "w" ? ["0-1", "Checkmate: Black wins (0-1)"] : ["1-0", "Checkmate: White wins (1-0)"];
  if (game.isStalemate()) return ["1/2-1/2", "Stalemate: draw (1/2-1/2)"];
  if (game.isInsufficientMaterial()) return ["1/2-1/2", "Draw: insufficient material (1/2-1/2)"];
  if (game.isThreefoldRepetition()) return ["1/2-1/2", "Draw by threefold repetition (1/2-1/2)"];
  if (game.isDrawByFiftyMoves()) return ["1/2-1/2", "Draw by the 50-move rule (1/2-1/2)"];
  return null;
}

// The evaluation of a finished position, White's view.
function finalEval(game) {
  return game.isCheckmate() ? { mate: 0, mated: game.turn(), source: "game" } : { cp: 0, source: "game" };
}

function kingInCheck(game) {
  if (!game.inCheck()) return null;
  for (const row of game.board()) for (const p of row) if (p && p.type === "k" && p.color === game.turn()) return p.square;
  return null;
}

function engineToMove(game) {
  return settings.mode === "play" && game.turn() !== settings.side;
}

// ---- drawing ------------------------------------------------------------------

function drawMoves() {
  const list = $("moves");
  list.textContent = "";
  const moveEl = (node, number) => {
    const el = document.createElement("span");
    el.className = "move" + (node === tree.current ? " current" : "");
    el.dataset.node = String(node.id);
    const label = node.label(number);
    const space = label.lastIndexOf(" ");
    if (space > 0) {
      const num = document.createElement("span");
      num.className = "num";
      num.textContent = label.slice(0, space + 1);
      el.append(num);
    }
    const san = document.createElement("span");
    san.className = "san";
    san.textContent = node.san;
    el.append(san);
    if (node.judgement) {
      const j = document.createElement("span");
      j.className = "judgement " + JUDGEMENT_NAMES[node.judgement];
      j.textContent = node.judgement;
      j.title = JUDGEMENT_NAMES[node.judgement];
      el.append(j);
    }
    return el;
  };
  const walk = (node, out, number) => {
    while (node.children.length) {
      const [main, ...others] = node.children;
      out.append(moveEl(main, number), " ");
      number = false;
      for (const v of others) {
        const box = document.createElement("span");
        box.className = "variation";
        box.append(moveEl(v, true), " ");
        walk(v, box, false);
        out.append(box, " ");
        number = true;
      }
      node = main;
    }
  };
  walk(tree.root, list, true);
  const current = list.querySelector(".current");
  if (current) {
    const top = current.offsetTop - list.offsetTop;
    if (top < list.scrollTop || top > list.scrollTop + list.clientHeight - 20) list.scrollTop = top - list.clientHeight / 2;
  } else list.scrollTop = 0;
}

function drawStatus(game) {
  const result = resultOf(game);
  $("result").textContent = result ? result[1] : "";
  let text;
  if (preview) text = "Showing an engine line.";
  else if (result) text = "Game over.";
  else if (settings.mode === "analyse") text = "Analysing: " + (game.turn() === "w" ? "White" : "Black") + " to move.";
  else if (tree.current.children.length) text = "Looking back at the game: → or End goes on.";
  else if (game.turn() === settings.side) text = "Your move (" + (settings.side === "w" ? "White" : "Black") + ").";
  else text = "The engine is thinking…";
  $("status").textContent = text;
}

function drawBoard(game) {
  if (preview) {
    const m = preview.moves[preview.index];
    const g = new Chess(m.fen);
    board.show(m.fen, m, kingInCheck(g));
    board.setArrows([]);
    board.allowInput(null);
    return;
  }
  const node = tree.current;
  board.show(node.fen, node.move, kingInCheck(game));
  board.setArrows(settings.mode === "analyse" && !gameRun ? lines.firstMoves() : []);
  let input = null;
  if (!resultOf(game) && (settings.mode === "analyse" || (game.turn() === settings.side))) input = game.turn();
  board.allowInput(input);
}

function drawPreview() {
  $("preview").hidden = !preview;
  if (preview) $("preview-text").textContent = "Line: " + preview.moves.slice(0, preview.index + 1).map((m) => m.label).join(" ");
}

function drawGraph() {
  graph.draw(tree.line(), tree.current);
}

function drawMode() {
  document.body.dataset.mode = settings.mode;
  $("mode").value = settings.mode;
}

// Redraws everything for the current node and keeps the game for a reload.
function draw() {
  const game = tree.gameAt();
  drawMode();
  drawBoard(game);
  drawPreview();
  drawMoves();
  drawStatus(game);
  drawGraph();
  board.setEval(tree.current.eval);
  $("takeback").disabled = !tree.current.parent;
  window.tarnwick.fen = preview ? preview.moves[preview.index].fen : tree.current.fen;
  save();
}

// ---- the browser's storage ----------------------------------------------------

function save() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({ tree: tree.toJSON(), settings }));
  } catch {
    // storage full or refused: the page works on without it
  }
}

function restore() {
  let data;
  try {
    data = JSON.parse(localStorage.getItem(STORAGE_KEY) || "null");
  } catch {
    data = null;
  }
  if (!data) return;
  try {
    tree = GameTree.fromJSON(data.tree);
  } catch {
    tree = new GameTree();
    showMessage("The game kept from the last visit could not be read; a new game starts.", true);
  }
  const s = data.settings || {};
  if (s.mode === "play" || s.mode === "analyse") settings.mode = s.mode;
  if (s.side === "w" || s.side === "b") settings.side = s.side;
  if (s.orientation === "w" || s.orientation === "b") settings.orientation = s.orientation;
  if (Number.isInteger(s.skill) && s.skill >= 0 && s.skill <= 20) settings.skill = s.skill;
  if (Number.isInteger(s.multipv) && s.multipv >= 1 && s.multipv <= MAX_LINES) settings.multipv = s.multipv;
  if ([...$("limit").options].some((o) => o.value === s.limit)) settings.limit = s.limit;
  if ([...$("game-limit").options].some((o) => o.value === s.gameLimit)) settings.gameLimit = s.gameLimit;
  if (Number.isInteger(s.threads)) settings.threads = s.threads;
}

// ---- changes ----------------------------------------------------------------

// After any change of position or mode: redraw, then start what the engine
// has to do now.
function changed() {
  generation++;
  lines.clear();
  draw();
  resume();
}

function goTo(node) {
  if (!node) return;
  preview = null;
  if (node === tree.current) return draw();
  tree.current = node;
  changed();
}

function play(move) {
  const node = tree.play(move);
  if (!node) return false;
  preview = null;
  showMessage("");
  changed();
  return true;
}

function onBoardMove(move) {
  if (move.illegal) {
    if (move.from !== move.to) showMessage(`Illegal move: ${move.from}-${move.to}. The game goes on from the same position.`, true);
    return;
  }
  if (!play(move)) showMessage(`Illegal move: ${move.from}-${move.to}. The game goes on from the same position.`, true);
}

function legalMoves(square) {
  if (preview) return [];
  return tree.gameAt().moves({ square, verbose: true });
}

// Take back: the user's last move (and the engine's reply in play mode)
// leave the game.
function takeBack() {
  if (!tree.current.parent) return;
  cancelGameAnalysis();
  let node = tree.current;
  let steps = 1;
  if (settings.mode === "play" && node.parent.parent && node.parent.turn !== settings.side) steps = 2;
  for (let i = 0; i < steps && node.parent; i++) {
    const parent = node.parent;
    if (!node.children.length) tree.remove(node);
    node = parent;
  }
  tree.current = node;
  preview = null;
  changed();
}

// Asks before a game with moves is thrown away; resolves to true to go on.
function askToDiscard(what) {
  const moves = tree.nodeCount() - 1;
  if (!moves) return Promise.resolve(true);
  const dialog = $("confirm");
  $("confirm-text").textContent = `${what} throws away the game on the board (${moves} ${moves === 1 ? "move" : "moves"}). Throw it away?`;
  return new Promise((resolve) => {
    dialog.onclose = () => resolve(dialog.returnValue === "yes");
    dialog.returnValue = "";
    dialog.showModal();
  });
}

function gameHeaders() {
  const engineName = (window.tarnwick.engineName || "tarnwick") + (settings.skill < 20 ? ` (Skill Level ${settings.skill})` : "");
  const d = new Date();
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, "0")}.${String(d.getDate()).padStart(2, "0")}`;
  if (settings.mode !== "play") return { Date: date };
  return { Date: date, White: settings.side === "w" ? "You" : engineName, Black: settings.side === "b" ? "You" : engineName };
}

async function newGame() {
  if (!(await askToDiscard("A new game"))) return;
  cancelGameAnalysis();
  tree = new GameTree(START_FEN, gameHeaders());
  preview = null;
  if (engine && engineReady) engine.send("ucinewgame");
  showMessage("");
  if (settings.mode === "play") await setOrientation(settings.side);
  changed();
}

async function setOrientation(color) {
  settings.orientation = color;
  await board.setOrientation(color === "w" ? COLOR.white : COLOR.black);
  save();
}

// ---- the engine's work ----------------------------------------------------------

// Starts what the engine has to do now: the analysis, its move, or nothing.
function resume() {
  if (!engineReady || gameRun) return;
  const game = tree.gameAt();
  if (resultOf(game)) return engine.stop();
  if (settings.mode === "analyse") return analyse();
  if (engineToMove(game) && !tree.current.children.length) return engineMove();
  engine.stop();
}

async function engineMove() {
  const mine = generation;
  const node = tree.current;
  let last = null;
  await engine.setOptions({ "Skill Level": settings.skill, MultiPV: 1 });
  if (mine !== generation) return;
  const best = await engine.go(tree.positionCommand(node), "go " + settings.limit, (info) => {
    if (info.pv && (!info.multipv || info.multipv === 1) && !info.bound) last = info;
  });
  if (best === null || mine !== generation || settings.mode !== "play") return;
  if (last) node.eval = { ...fromInfo(last, node.turn), depth: last.depth, source: "play" };
  tree.current = node;
  const played = tree.play({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
  if (!played) return showMessage(`The engine answered ${best}, which is not legal in ${node.fen}.`, true);
  changed();
}

async function analyse() {
  const mine = generation;
  const node = tree.current;
  await engine.setOptions({ "Skill Level": 20, MultiPV: settings.multipv });
  if (mine !== generation) return;
  let arrows = "";
  engine.go(tree.positionCommand(node), "go infinite", (info) => {
    if (mine !== generation || !info.pv || info.bound) return;
    const k = (info.multipv || 1) - 1;
    if (k >= settings.multipv) return;
    const e = lines.update(k, info, node.fen);
    if (k === 0 && e && (!node.eval || node.eval.source !== "game" || info.depth >= node.eval.depth)) {
      node.eval = { ...e, depth: info.depth, best: info.pv[0], source: node.eval && node.eval.source === "game" ? "game" : "live" };
      board.setEval(node.eval);
      drawGraph();
    }
    const first = lines.firstMoves().join(" ");
    if (first !== arrows && !preview) {
      arrows = first;
      board.setArrows(lines.firstMoves());
    }
  });
}

// Analyses every position of the line shown at the time or depth chosen,
// filling the graph as it goes; then marks the mistakes.
async function analyseGame() {
  if (!engineReady || gameRun) return;
  const run = (gameRun = { cancelled: false });
  const nodes = tree.line();
  $("analyse-game").disabled = true;
  $("stop-game").hidden = false;
  const bar = $("game-progress");
  bar.hidden = false;
  bar.value = 0;
  lines.clear();
  board.setArrows([]);
  generation++;
  await engine.setOptions({ "Skill Level": 20, MultiPV: 1 });
  let done = 0;
  for (const node of nodes) {
    if (run.cancelled) break;
    const game = tree.gameAt(node);
    if (resultOf(game)) node.eval = finalEval(game);
    else {
      let last = null;
      const best = await engine.go(tree.positionCommand(node), "go " + settings.gameLimit, (info) => {
        if (info.pv && (!info.multipv || info.multipv === 1) && !info.bound) last = info;
      });
      if (best === null || run.cancelled) break;
      const e = last && fromInfo(last, node.turn);
      if (e) node.eval = { ...e, depth: last.depth, best, source: "game" };
    }
    done++;
    bar.value = done / nodes.length;
    bar.dataset.done = String(done);
    if (node === tree.current) board.setEval(node.eval);
    drawGraph();
  }
  const complete = done === nodes.length;
  const mistakes = judge(nodes);
  gameRun = null;
  $("analyse-game").disabled = false;
  $("stop-game").hidden = true;
  bar.hidden = true;
  showMessage(complete ? `The game is analysed: ${nodes.length} positions, ${mistakes} ${mistakes === 1 ? "mistake" : "mistakes"} marked.`
    : `The analysis of the game stopped after ${done} of ${nodes.length} positions.`);
  document.body.dataset.gameAnalysis = complete ? "done" : "stopped";
  changed();
}

function cancelGameAnalysis() {
  if (!gameRun) return;
  gameRun.cancelled = true;
  engine.stop();
}

// ---- loading --------------------------------------------------------------------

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

// Loads a pasted FEN or PGN to analyse; bad text leaves the game and the
// engine as they were.
async function loadText() {
  const text = $("paste").value.trim();
  if (!text) return showMessage("Paste a FEN or a PGN first.", true);
  let next = null, why = "";
  if (/^[1-8pnbrqkPNBRQK/]+ [wb] /.test(text) || !/[.\[]/.test(text)) {
    const check = validateFen(text);
    if (check.ok) next = new GameTree(new Chess(text).fen());
    else why = "bad FEN: " + check.error;
  } else {
    try {
      next = parsePgn(text);
    } catch (error) {
      if (!(error instanceof PgnError)) throw error;
      why = "bad PGN: " + error.message;
    }
  }
  const illegal = next && illegalPosition(next.startFen);
  if (illegal) {
    next = null;
    why = "illegal position: " + illegal;
  }
  if (!next) return showMessage("Not loaded, " + why + ". The game and the engine keep their state.", true);
  if (!(await askToDiscard("Loading"))) return;
  cancelGameAnalysis();
  tree = next;
  // The end of the game's main line.
  while (tree.current.children.length) tree.current = tree.current.children[0];
  preview = null;
  settings.mode = "analyse";
  showMessage("Loaded.");
  changed();
}

// ---- copying and saving -------------------------------------------------------------

function pgnText() {
  const end = tree.line().at(-1);
  const result = resultOf(tree.gameAt(end));
  const evals = tree.line().some((n) => n.eval && n.eval.source === "game");
  return tree.toPgn({ evals, result: result ? result[0] : tree.headers.Result || "*" });
}

async function copy(text, what) {
  window.tarnwick.copied = text;
  try {
    await navigator.clipboard.writeText(text);
    showMessage(`${what} copied.`);
  } catch {
    $("paste").value = text;
    $("paste").select();
    showMessage(`The browser did not let the page copy: the ${what} is in the box below.`);
  }
}

function savePgn() {
  const blob = new Blob([pgnText()], { type: "application/x-chess-pgn" });
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = "tarnwick-" + new Date().toISOString().slice(0, 10) + ".pgn";
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// ---- keys -----------------------------------------------------------------------

function onKey(event) {
  if (event.target.closest && event.target.closest("input, textarea, select, dialog")) return;
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  if (board.isPromotionDialogShown()) return;
  const node = tree.current;
  let target = null;
  switch (event.key) {
    case "ArrowLeft": target = node.parent; break;
    case "ArrowRight": target = node.children[0]; break;
    case "Home": target = tree.root; break;
    case "End": target = tree.line().at(-1); break;
    case "Escape": if (preview) { preview = null; draw(); event.preventDefault(); } return;
    default: return;
  }
  event.preventDefault();
  if (target) goTo(target);
  else if (preview) { preview = null; draw(); }
}

// ---- start ----------------------------------------------------------------------

function setupControls() {
  for (let i = 1; i <= MAX_LINES; i++) $("multipv").append(new Option(String(i), String(i)));
  for (const l of LEVELS) $("skill").append(new Option(l.level === 20 ? "20 (full strength)" : String(l.level), String(l.level)));
  const body = $("levels").tBodies[0];
  for (const l of LEVELS) {
    const tr = body.insertRow();
    for (const v of [l.level, l.depth, l.lines, l.tolerance, l.time]) tr.insertCell().textContent = String(v);
    if (l.note) {
      const li = document.createElement("li");
      li.textContent = `level ${l.level}: ${l.note}`;
      $("levels-measured").append(li);
    }
  }
  $("mode").value = settings.mode;
  $("side-select").value = settings.side;
  $("skill").value = String(settings.skill);
  $("limit").value = settings.limit;
  $("multipv").value = String(settings.multipv);
  $("game-limit").value = settings.gameLimit;

  $("mode").onchange = () => {
    settings.mode = $("mode").value;
    preview = null;
    changed();
  };
  $("side-select").onchange = async () => {
    settings.side = $("side-select").value;
    await setOrientation(settings.side);
    changed();
  };
  $("skill").onchange = () => { settings.skill = Number($("skill").value); drawSkillHint(); save(); };
  drawSkillHint();
  $("limit").onchange = () => { settings.limit = $("limit").value; save(); };
  $("multipv").onchange = () => {
    settings.multipv = Number($("multipv").value);
    if (settings.mode === "analyse") changed();
    else save();
  };
  $("game-limit").onchange = () => { settings.gameLimit = $("game-limit").value; save(); };
  $("new-game").onclick = newGame;
  $("takeback").onclick = takeBack;
  $("flip").onclick = () => setOrientation(settings.orientation === "w" ? "b" : "w");
  $("first").onclick = () => goTo(tree.root);
  $("prev").onclick = () => goTo(tree.current.parent);
  $("next").onclick = () => goTo(tree.current.children[0]);
  $("last").onclick = () => goTo(tree.line().at(-1));
  $("moves").onclick = (event) => {
    const el = event.target.closest(".move");
    if (el) goTo(tree.find(Number(el.dataset.node)));
  };
  $("copy-fen").onclick = () => copy(preview ? preview.moves[preview.index].fen : tree.current.fen, "FEN");
  $("copy-pgn").onclick = () => copy(pgnText(), "PGN");
  $("save-pgn").onclick = savePgn;
  $("analyse-game").onclick = analyseGame;
  $("stop-game").onclick = cancelGameAnalysis;
  $("preview-back").onclick = () => { preview = null; draw(); };
  $("load").onclick = loadText;
  document.addEventListener("keydown", onKey);
}

// What the level chosen plays like, in a line beside it.
function drawSkillHint() {
  const l = LEVELS[settings.skill];
  $("skill-hint").textContent = l.level === 20 ? "the engine as it is"
    : `looks ${l.depth} half-moves ahead at most, may play a move up to ${(l.tolerance / 100).toFixed(2)} pawns worse`;
}

function setupThreads() {
  const box = $("threads-box");
  box.hidden = !isolated;
  if (!isolated) return;
  const select = $("threads");
  for (let i = 1; i <= 8; i++) select.append(new Option(String(i), String(i)));
  const cores = Math.max(1, Math.min(8, navigator.hardwareConcurrency || 1));
  if (!(settings.threads >= 1 && settings.threads <= 8)) settings.threads = Math.min(cores, 4);
  select.value = String(settings.threads);
  select.onchange = async () => {
    settings.threads = Number(select.value);
    save();
    generation++;  // a search running now is stopped for the change
    await engine.setOptions({ Threads: settings.threads });
    resume();
  };
}

async function startEngine() {
  engine = new Engine(window.tarnwick.variant, {
    boot: window.tarnwickBoot && window.tarnwickBoot.variant === window.tarnwick.variant ? window.tarnwickBoot : null,
    onLine: (line) => {
      if (line.startsWith("id name ")) {
        window.tarnwick.engineName = line.slice(8);
        $("engine-name").textContent = line.slice(8);
      }
    },
    onProblem: (text) => showMessage(text, true),
  });
  await engine.start();
  window.tarnwick.readyokAt = performance.now();
  $("startup").textContent = `ready in ${Math.round(window.tarnwick.readyokAt)} ms (${isolated ? "threaded" : "one-thread"} build)`;
  const options = { Ponder: "false", OwnBook: "false" };
  if (isolated) options.Threads = settings.threads;
  await engine.setOptions(options);
  engineReady = true;
  document.body.dataset.engine = "ready";
  resume();
}

function main() {
  // The engine first: its start is the longest wait.
  const started = startEngine();
  restore();
  setupControls();
  setupThreads();
  board = new BoardView($("board"), $("evalbar"), { legalMoves, onMove: onBoardMove });
  lines = new LinesView($("lines"), $("summary"), {
    onPlay: (uci) => play({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }),
    onPreview: (moves, index) => {
      preview = { moves, index };
      draw();
    },
  });
  graph = new GraphView($("graph"), { onPick: goTo });
  board.setOrientation(settings.orientation === "w" ? COLOR.white : COLOR.black);
  draw();
  return started;
}

main();
