// Cross-check of the engine's rules against chessops.
//
//   node rules.test.mjs PATH-TO-tarnwick-probe
//
// Seeded random games are played with chessops from the start position, from
// a dozen Chess960 start positions and from the positions of the perft suite.
// Each game goes to the probe as one request (start FEN and moves), and for
// every position reached the engine's view is compared with chessops: the
// legal moves (castling as king takes rook), the FEN after each move, whether
// each move checks, and check, mate and stalemate. The probe also reports any
// move text on which move_is_legal disagrees with the generated list. Exits
// non-zero with a readable diff on the first mismatches.

import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chessops/chess';
import { parseFen, makeBoardFen } from 'chessops/fen';
import { makeSquare, squareFile, squareRank } from 'chessops';

const probe = process.argv[2];
if (!probe) {
  console.error('usage: node rules.test.mjs PATH-TO-tarnwick-probe');
  process.exit(2);
}

// ---- Seeded choices ------------------------------------------------------

function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(20240611);
const pick = (list) => list[Math.floor(random() * list.length)];

// ---- Start positions -----------------------------------------------------

// Chess960 start position number n (0..959) by the standard numbering; 518
// is the standard array.
function chess960BackRank(n) {
  const rank = Array(8).fill(null);
  rank[2 * (n % 4) + 1] = 'b';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'b';
  n = Math.floor(n / 4);
  const empty = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[empty()[n % 6]] = 'q';
  n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const e = empty();
  rank[e[knights[0]]] = 'n';
  rank[e[knights[1]]] = 'n';
  const [r1, k, r2] = empty();
  rank[r1] = 'r';
  rank[k] = 'k';
  rank[r2] = 'r';
  return rank.join('');
}

function chess960Fen(n) {
  const black = chess960BackRank(n);
  const files = [...black].map((p, i) => (p === 'r' ? 'abcdefgh'[i] : '')).join('');
  const rights = files.toUpperCase().split('').reverse().join('') + files.split('').reverse().join('');
  return `${black}/pppppppp/8/8/8/8/PPPPPPPP/${black.toUpperCase()} w ${rights} - 0 1`;
}

if (chess960BackRank(518) !== 'rnbqkbnr') throw new Error('Chess960 numbering is broken');

// Rook next to the king on either side, king on the b- and g-files, queen-
// side rook on the b-file with the king further right, and the usual mix.
const Chess960Numbers = [0, 4, 99, 191, 236, 314, 376, 443, 600, 705, 847, 959];

const StartFen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

function perftSuite() {
  const path = fileURLToPath(new URL('../data/perft.epd', import.meta.url));
  return readFileSync(path, 'utf8')
    .split('\n')
    .filter((l) => l.trim() && !l.startsWith('#'))
    .map((l) => ({ fen: l.split(';')[0].trim(), chess960: /;\s*chess960/.test(l) }));
}

// ---- chessops side -------------------------------------------------------

function position(fen) {
  const setup = parseFen(fen);
  if (setup.isErr) throw new Error(`chessops cannot read ${fen}`);
  return Chess.fromSetup(setup.unwrap()).unwrap();
}

// Legal moves in coordinate notation; castling is king takes own rook.
function legalMoves(pos) {
  const moves = [];
  for (const [from, dests] of pos.allDests()) {
    const piece = pos.board.get(from);
    for (const to of dests) {
      const uci = makeSquare(from) + makeSquare(to);
      if (piece.role === 'pawn' && (squareRank(to) === 0 || squareRank(to) === 7))
        for (const p of 'qrbn') moves.push({ uci: uci + p, from, to, promotion: roleOf(p) });
      else moves.push({ uci, from, to });
    }
  }
  return moves;
}

function roleOf(letter) {
  return { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' }[letter];
}

function play(pos, move) {
  const after = pos.clone();
  after.play({ from: move.from, to: move.to, promotion: move.promotion });
  return after;
}

// The engine writes KQkq in Chess960 too: a right is K (or k) when its rook
// stands towards the h-file of the king, Q (or q) otherwise.
function castlingField(pos) {
  let field = '';
  for (const [color, kLetter, qLetter] of [['white', 'K', 'Q'], ['black', 'k', 'q']]) {
    const king = pos.board.kingOf(color);
    let k = false, q = false;
    for (const rook of pos.castles.castlingRights) {
      if (squareRank(rook) !== (color === 'white' ? 0 : 7)) continue;
      if (squareFile(rook) > squareFile(king)) k = true;
      else q = true;
    }
    field += (k ? kLetter : '') + (q ? qLetter : '');
  }
  return field || '-';
}

// The engine's FEN has four fields. Its en-passant square follows its own
// rule: set after a double step only when an enemy pawn stands beside the
// pawn that made it, whether or not the capture would be legal; chessops
// writes it only when a legal capture exists. So the expected square is
// derived from the move that led to the position, by the engine's rule.
function expectedFen(pos, lastMove, epField) {
  let ep = epField ?? '-';
  if (lastMove) {
    ep = '-';
    const mover = pos.board.get(lastMove.to);
    if (mover && mover.role === 'pawn' && Math.abs(lastMove.to - lastMove.from) === 16) {
      const file = squareFile(lastMove.to);
      for (const f of [file - 1, file + 1]) {
        if (f < 0 || f > 7) continue;
        const beside = pos.board.get(lastMove.to - file + f);
        if (beside && beside.role === 'pawn' && beside.color === pos.turn) ep = makeSquare((lastMove.from + lastMove.to) >> 1);
      }
    }
  }
  return `${makeBoardFen(pos.board)} ${pos.turn === 'white' ? 'w' : 'b'} ${castlingField(pos)} ${ep}`;
}

function isCastle(pos, move) {
  const piece = pos.board.get(move.from);
  const target = pos.board.get(move.to);
  return piece.role === 'king' && target && target.color === piece.color;
}

function isEnPassant(pos, move) {
  const piece = pos.board.get(move.from);
  return piece.role === 'pawn' && squareFile(move.from) !== squareFile(move.to) && !pos.board.get(move.to);
}

// ---- Games ---------------------------------------------------------------

// Random games that favour the rare moves: castling, en passant and
// promotions are taken half of the time they are available.
function randomGame(fen, plies) {
  const pos = position(fen);
  const moves = [];
  for (let i = 0; i < plies; i++) {
    const legal = legalMoves(pos);
    if (legal.length === 0) break;
    const rare = legal.filter((m) => m.promotion || isCastle(pos, m) || isEnPassant(pos, m));
    const move = rare.length && random() < 0.5 ? pick(rare) : pick(legal);
    moves.push(move);
    pos.play({ from: move.from, to: move.to, promotion: move.promotion });
  }
  return moves;
}

// Positions random games seldom reach: stalemates, en passant as an answer
// to check (and where it is none), rank pins, the b-file rook of Chess960.
const Special = [
  ['k7/P7/K7/8/8/8/8/8 b - - 0 1', false],
  ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', false],
  ['5k2/5P2/5K2/8/8/8/8/8 b - - 0 1', false],
  ['4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1', false],
  ['4k3/8/8/3pP3/8/5p2/4K3/8 w - d6 0 1', false],
  ['4k3/8/2b5/3pP3/4K3/8/8/8 w - d6 0 1', false],
  ['8/8/8/KPp4r/8/8/8/7k w - c6 0 1', false],
  ['rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3', false],
  ['2n5/1P6/3K4/8/8/8/8/7k w - - 0 1', false],
  ['4k3/8/8/8/8/8/8/qR2K3 w B - 0 1', true],
  ['4k3/8/8/8/8/8/8/rR2K3 w B - 0 1', true],
  ['1k6/8/8/8/8/8/8/RK5R w HA - 0 1', true],
];

const games = [];
for (const [fen, chess960] of Special) games.push({ fen, chess960, plies: 30 });
for (let i = 0; i < 12; i++) games.push({ fen: StartFen, chess960: false, plies: 120 });
for (const n of Chess960Numbers)
  for (let i = 0; i < 4; i++) games.push({ fen: chess960Fen(n), chess960: true, plies: 120 });
for (const { fen, chess960 } of perftSuite()) games.push({ fen, chess960, plies: 60 });
for (const g of games) g.moves = randomGame(g.fen, g.plies);

// ---- Ask the engine ------------------------------------------------------

const requests = games.map((g) => `${g.chess960 ? '960' : 'std'} ${g.fen} moves ${g.moves.map((m) => m.uci).join(' ')}`);
const run = spawnSync(probe, [], { input: requests.join('\n') + '\n', maxBuffer: 1 << 30, encoding: 'utf8' });
if (run.error || run.status !== 0) {
  console.error(`probe failed: ${run.error ?? `exit status ${run.status}`}\n${run.stderr}`);
  process.exit(1);
}

// Splits the probe's output into one list of position reports per request.
function parseReports(text) {
  const replies = [];
  let reply = { blocks: [], errors: [] }, block = null;
  for (const line of text.split('\n')) {
    if (line === '') continue;
    const [tag, ...rest] = line.split(' ');
    if (tag === 'done') {
      replies.push(reply);
      reply = { blocks: [], errors: [] };
    } else if (tag === 'error') reply.errors.push(rest.join(' '));
    else if (tag === 'pos') {
      block = { fen: rest.join(' '), moves: new Map(), disagreements: [] };
      reply.blocks.push(block);
    } else if (tag === 'state') [block.check, block.mate, block.count] = rest.map(Number);
    else if (tag === 'm') block.moves.set(rest[0], { check: rest[1] === '1', fen: rest.slice(2).join(' ') });
    else if (tag === 'x') block.disagreements.push(rest.join(' '));
    else if (tag !== 'end') reply.errors.push(`unexpected line: ${line}`);
  }
  return replies;
}

const replies = parseReports(run.stdout);

// ---- Compare -------------------------------------------------------------

const MaxReported = 15;
const failures = [];
const stats = { positions: 0, moves: 0, castles: 0, enPassant: 0, promotions: 0, checks: 0, mates: 0, stalemates: 0 };

function fail(game, ply, text) {
  failures.push(`${game.chess960 ? 'Chess960' : 'standard'} game from "${game.fen}" after ` +
    `${ply} moves [${game.moves.slice(0, ply).map((m) => m.uci).join(' ')}]:\n    ${text}`);
}

if (replies.length !== games.length) failures.push(`probe answered ${replies.length} of ${games.length} requests`);

games.forEach((game, g) => {
  const reply = replies[g];
  if (!reply) return;
  for (const e of reply.errors) fail(game, 0, `probe error: ${e}`);
  const pos = position(game.fen);
  const startEp = game.fen.split(' ')[3];
  for (let ply = 0; ply <= game.moves.length; ply++) {
    const block = reply.blocks[ply];
    if (!block) {
      fail(game, ply, 'no report for this position');
      return;
    }
    stats.positions++;
    const before = failures.length;
    const last = ply > 0 ? game.moves[ply - 1] : null;

    const want = expectedFen(pos, last, startEp);
    if (block.fen !== want) fail(game, ply, `position: engine "${block.fen}", expected "${want}"`);

    const check = pos.isCheck();
    if (Boolean(block.check) !== check) fail(game, ply, `in check: engine ${block.check}, chessops ${check}`);
    if (Boolean(block.mate) !== pos.isCheckmate()) fail(game, ply, `mate: engine ${block.mate}, chessops ${pos.isCheckmate()}`);
    const engineStalemate = !block.check && block.count === 0;
    if (engineStalemate !== pos.isStalemate()) fail(game, ply, `stalemate: engine ${engineStalemate}, chessops ${pos.isStalemate()}`);
    stats.checks += check;
    stats.mates += pos.isCheckmate();
    stats.stalemates += pos.isStalemate();

    const legal = legalMoves(pos);
    const ours = new Set(legal.map((m) => m.uci));
    const missing = legal.filter((m) => !block.moves.has(m.uci)).map((m) => m.uci);
    const extra = [...block.moves.keys()].filter((u) => !ours.has(u));
    if (missing.length || extra.length)
      fail(game, ply, `moves of "${want}": engine lacks [${missing.join(' ')}], engine has extra [${extra.join(' ')}]`);
    if (block.count !== block.moves.size) fail(game, ply, `move count ${block.count} but ${block.moves.size} moves listed`);

    for (const move of legal) {
      const seen = block.moves.get(move.uci);
      if (!seen) continue;
      stats.moves++;
      stats.castles += Boolean(isCastle(pos, move));
      stats.enPassant += isEnPassant(pos, move);
      stats.promotions += Boolean(move.promotion);
      const after = play(pos, move);
      const wantAfter = expectedFen(after, move);
      if (seen.fen !== wantAfter) fail(game, ply, `after ${move.uci}: engine "${seen.fen}", expected "${wantAfter}"`);
      if (seen.check !== after.isCheck()) fail(game, ply, `${move.uci} gives check: engine ${seen.check}, chessops ${after.isCheck()}`);
    }
    for (const d of block.disagreements) fail(game, ply, `move_is_legal in "${want}": ${d}`);

    if (failures.length > before && failures.length >= MaxReported) break;
    if (ply < game.moves.length) {
      const m = game.moves[ply];
      pos.play({ from: m.from, to: m.to, promotion: m.promotion });
    }
  }
});

console.log(`${games.length} games, ${stats.positions} positions, ${stats.moves} moves compared ` +
  `(${stats.castles} castling, ${stats.enPassant} en passant, ${stats.promotions} promotions; ` +
  `${stats.checks} checks, ${stats.mates} mates, ${stats.stalemates} stalemates)`);
if (failures.length) {
  console.error(`${failures.length} mismatches; the first ones:`);
  for (const f of failures.slice(0, MaxReported)) console.error(`  ${f}`);
  process.exit(1);
}
console.log('engine and chessops agree');
