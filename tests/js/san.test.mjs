// Cross-check of the engine's standard algebraic notation against chess.js.
//
// Usage: node san.test.mjs PATH-OF-tarnwick-probe
//
// The SAN probe (tarnwick-san-probe, or tarnwick-san-probe-32 for the 32-bit
// configuration) lives next to the rules probe named on the command line.
// For every position of seeded random games from the start position, plus a
// few hand-made ones (several like pieces reaching one square, en passant,
// promotions, castling with check and mate), the engine's SAN of every legal
// move must equal the SAN chess.js gives, move for move, and the probe's own
// read-back checks (the SAN, the SAN without its check mark, and the SAN
// stripped of its disambiguation, which must be ambiguous) must all hold.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { Chess } from 'chess.js';

const rulesProbe = process.argv[2];
if (!rulesProbe) {
  console.error('usage: node san.test.mjs PATH-OF-tarnwick-probe');
  process.exit(2);
}
const suffix = path.basename(rulesProbe).endsWith('-32') ? '-32' : '';
const sanProbe = path.join(path.dirname(rulesProbe), 'tarnwick-san-probe' + suffix);
if (!existsSync(sanProbe)) {
  console.error(`SAN probe not found: ${sanProbe}`);
  process.exit(1);
}

const handMade = [
  '4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1',                  // Nbd2 / Nfd2
  '4k3/8/8/8/8/R7/8/R3K3 w - - 0 1',                   // R1a2 / R3a2
  '4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1',                 // Qa1b2
  '4k3/8/2N1N3/1N3N2/8/1N3N2/2N1N3/4K3 w - - 0 1',     // eight knights reaching d4
  '4k3/4r3/8/4N3/8/8/8/2N1K3 w - - 0 1',               // a pinned knight does not count
  '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1',                 // exd6 en passant
  '3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1',                  // exd8=Q+
  '5k2/8/8/8/8/8/8/4K2R w K - 0 1',                    // O-O+
  'r3k3/8/8/8/8/8/8/3K4 b q - 0 1',                    // O-O-O+
  '4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1',              // O-O#
  'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',              // both castlings, rook moves
  'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1', // Qxf7#
  '4k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1',                // gxh1=Q+ and under-promotions
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
];
const playouts = [
  [20240611, 8, 190],
  [7, 8, 190],
  [99991, 8, 190],
];

const requests = handMade.map((f) => `fen ${f}`)
  .concat(playouts.map(([seed, games, plies]) => `playout ${seed} ${games} ${plies}`));
const run = spawnSync(sanProbe, [], {
  input: requests.join('\n') + '\n',
  encoding: 'utf8',
  maxBuffer: 1 << 28,
});
if (run.status !== 0) {
  console.error(`${sanProbe} exited with status ${run.status}\n${run.stderr}`);
  process.exit(1);
}

const failures = [];
let positions = 0, moves = 0;
const seen = { square: 0, file: 0, rank: 0, ep: 0, promoCaptureCheck: 0, castleCheck: 0, mate: 0 };

function comparePosition(fen, engineMoves, readBack) {
  positions++;
  for (const x of readBack) failures.push(`${fen}: read-back ${x}`);
  let chess;
  try {
    chess = new Chess(`${fen} 0 1`);
  } catch (e) {
    failures.push(`${fen}: chess.js refuses the engine's FEN: ${e.message}`);
    return;
  }
  const theirs = new Map();
  for (const m of chess.moves({ verbose: true })) theirs.set(m.lan, m);
  const ours = new Map(engineMoves);
  for (const [lan, san] of ours) {
    const m = theirs.get(lan);
    if (!m) { failures.push(`${fen}: engine move ${lan} (${san}) is not legal for chess.js`); continue; }
    moves++;
    if (m.san !== san) failures.push(`${fen}: ${lan} engine ${san}, chess.js ${m.san}`);
    if (/^[NBRQ][a-h][1-8]x?[a-h][1-8]/.test(san)) seen.square++;
    else if (/^[NBRQ][a-h]x?[a-h][1-8]/.test(san)) seen.file++;
    else if (/^[NBRQ][1-8]x?[a-h][1-8]/.test(san)) seen.rank++;
    if (m.flags.includes('e')) seen.ep++;
    if (/x.*=.*[+#]$/.test(san)) seen.promoCaptureCheck++;
    if (/^O-O.*[+#]$/.test(san)) seen.castleCheck++;
    if (san.endsWith('#')) seen.mate++;
  }
  for (const [lan, m] of theirs)
    if (!ours.has(lan)) failures.push(`${fen}: chess.js move ${lan} (${m.san}) is missing from the engine`);
}

let fen = null, engineMoves = [], readBack = [];
for (const line of run.stdout.split('\n')) {
  if (line.startsWith('pos ')) { fen = line.slice(4); engineMoves = []; readBack = []; }
  else if (line.startsWith('m ')) { const [, lan, san] = line.split(' '); engineMoves.push([lan, san]); }
  else if (line.startsWith('x ')) readBack.push(line.slice(2));
  else if (line === 'end') { comparePosition(fen, engineMoves, readBack); fen = null; }
  else if (line.startsWith('error ')) failures.push(`probe: ${line}`);
}

// The sample has to reach the cases that matter.
const minimum = { square: 1, file: 50, rank: 50, ep: 8, promoCaptureCheck: 5, castleCheck: 3, mate: 20 };
for (const [k, n] of Object.entries(minimum))
  if (seen[k] < n) failures.push(`only ${seen[k]} moves of kind ${k} were compared (want ${n})`);
if (positions < 3000) failures.push(`only ${positions} positions were compared`);

console.log(`compared ${moves} moves in ${positions} positions; ` +
  Object.entries(seen).map(([k, n]) => `${k} ${n}`).join(', '));
if (failures.length) {
  for (const f of failures.slice(0, 40)) console.log(`FAIL ${f}`);
  if (failures.length > 40) console.log(`... and ${failures.length - 40} more`);
  console.log(`0 passed, 1 failed`);
  process.exit(1);
}
console.log('1 passed, 0 failed');
