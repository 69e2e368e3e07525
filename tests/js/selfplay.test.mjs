// A real UCI client drives the engine: node-uci plays one full game of the
// engine against itself with clocks and pondering on, as a GUI does.
//
//   node selfplay.test.mjs PATH-TO-tarnwick-probe PATH-TO-tarnwick
//
// Each side is its own engine process. After every "bestmove" the mover
// ponders on the predicted reply; the opponent's actual move is answered
// with "ponderhit" when it was predicted and with "stop" and a new search
// otherwise. chess.js keeps the game: every best move, every ponder move and
// every move of every principal variation in the "info" lines that node-uci
// parsed must be legal where it stands, scores must read as cp or mate, and
// no clock may run out. Exits non-zero with a message on the first fault.

import { Chess } from 'chess.js';
import { Engine } from 'node-uci';

const enginePath = process.argv[3];
if (!enginePath) {
  console.error('usage: node selfplay.test.mjs PATH-TO-tarnwick-probe PATH-TO-tarnwick');
  process.exit(2);
}

const StartClock = 2000; // milliseconds per side
const Increment = 30;
const MaxPlies = 300; // a game this long is called a draw

function fail(message) {
  console.error(`selfplay: ${message}`);
  process.exit(1);
}

function uciMove(m) {
  return { from: m.slice(0, 2), to: m.slice(2, 4), promotion: m.length > 4 ? m[4] : undefined };
}

// Plays the coordinate moves on a copy of the game; false if one is illegal.
function legalLine(history, moves) {
  const g = new Chess();
  for (const m of history) g.move(uciMove(m));
  for (const m of moves) {
    try {
      g.move(uciMove(m));
    } catch {
      return false;
    }
  }
  return true;
}

function checkResult(result, history, side) {
  if (!result.bestmove || result.bestmove === '(none)') fail(`${side}: no best move after ${history.join(' ')}`);
  for (const info of result.info) {
    if (info.score && !['cp', 'mate'].includes(info.score.unit)) fail(`${side}: score unit ${info.score.unit}`);
    if (info.score && Number.isNaN(info.score.value)) fail(`${side}: unreadable score`);
    for (const key of ['depth', 'time', 'nodes', 'nps', 'hashfull', 'multipv', 'currmovenumber'])
      if (key in info && !Number.isFinite(info[key])) fail(`${side}: unreadable ${key}`);
    if (info.pv && !legalLine(history, info.pv.trim().split(/\s+/)))
      fail(`${side}: illegal pv ${info.pv} after ${history.join(' ')}`);
    if (info.currmove && !legalLine(history, [info.currmove])) fail(`${side}: illegal currmove ${info.currmove}`);
  }
  const line = [result.bestmove];
  if (result.ponder) line.push(result.ponder);
  if (!legalLine(history, line)) fail(`${side}: illegal best or ponder move ${line.join(' ')}`);
}

async function main() {
  const engines = [new Engine(enginePath), new Engine(enginePath)];
  for (const e of engines) {
    await e.init();
    await e.setoption('Hash', 8);
    await e.setoption('Ponder', true);
    await e.ucinewgame();
    await e.isready();
  }

  const game = new Chess();
  const history = [];
  const clock = [StartClock, StartClock];
  // Per side: the pending ponder search and the move it predicted.
  const pondering = [null, null];
  let ponderhits = 0;

  const goArgs = () => ({ wtime: clock[0], btime: clock[1], winc: Increment, binc: Increment });

  while (!game.isGameOver() && history.length < MaxPlies) {
    const side = history.length % 2;
    const name = side === 0 ? 'white' : 'black';
    const e = engines[side];
    // As a GUI does, the clock runs from "go" (or "ponderhit") to "bestmove".
    let start = Date.now();
    let result;

    const p = pondering[side];
    pondering[side] = null;
    if (p && p.predicted === history[history.length - 1]) {
      // Written raw: the reply to ponderhit is the search's own output.
      start = Date.now();
      e.write('ponderhit');
      result = await p.search;
      ponderhits++;
    } else {
      if (p) {
        e.write('stop');
        await p.search;
      }
      await e.position('startpos', history);
      start = Date.now();
      result = await e.go(goArgs());
    }
    const used = Date.now() - start;

    checkResult(result, history, name);
    clock[side] -= used;
    if (clock[side] < 0) fail(`${name} lost on time at ply ${history.length} (${used} ms for the move)`);
    clock[side] += Increment;

    game.move(uciMove(result.bestmove));
    history.push(result.bestmove);

    if (result.ponder && !game.isGameOver()) {
      await e.position('startpos', [...history, result.ponder]);
      pondering[side] = { predicted: result.ponder, search: e.go({ ...goArgs(), ponder: true }) };
    }
  }

  for (let side = 0; side < 2; side++) {
    if (pondering[side]) {
      engines[side].write('stop');
      const r = await pondering[side].search;
      if (!r.bestmove) fail('no best move after stopping a ponder search');
    }
    await engines[side].quit();
  }

  const outcome = game.isCheckmate() ? 'checkmate' : game.isGameOver() ? 'draw' : 'adjudicated draw';
  console.log(
    `selfplay: ${history.length} plies, ${outcome}, ${ponderhits} ponder hits, clocks ${clock[0]} / ${clock[1]} ms`,
  );
}

const watchdog = setTimeout(() => fail('the game did not end in time'), 240000);
main()
  .then(() => {
    clearTimeout(watchdog);
    process.exit(0);
  })
  .catch((err) => fail(err.stack || String(err)));
