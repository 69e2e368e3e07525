// The tuning data command end to end, through the real match runner: two
// node counts, the two games of one opening each, read back with chess.js.
//
//   node tuning-data.mjs BUILD-DIR MATCH-DIR
//
// BUILD-DIR holds tarnwick and tarnwick-tune-positions; MATCH-DIR is the
// match runner's folder. Every game must be legal; the game with colours
// reversed must be another game, and so must the game of the other node
// count (a search of a fixed node count is the same every time, so games
// that came out alike would give every position twice); positions.txt
// holds labelled positions chess.js accepts, most of them once. Exits
// non-zero with a message on the first fault.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';

const [build, match] = process.argv.slice(2);
if (!build || !match) {
  console.error('usage: node tuning-data.mjs BUILD-DIR MATCH-DIR');
  process.exit(2);
}

function fail(message) {
  console.error(`tuning-data: ${message}`);
  process.exit(1);
}

const here = dirname(fileURLToPath(import.meta.url));
const command = join(here, '..', '..', 'tools', 'make-tuning-data');
const out = mkdtempSync(join(tmpdir(), 'tarnwick-tuning-data-'));
const counts = [1250, 1500];

try {
  execFileSync(command, [build, out, ...counts.map(String)], {
    env: { ...process.env, MATCH: match, GAMES: '2', CONCURRENCY: '2', PER_GAME: '4' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });

  // The moves of every game of a PGN file, by White's name.
  const games = (count) => {
    const text = readFileSync(join(out, `games-${count}.pgn`), 'utf8');
    const result = {};
    for (const pgn of text.split(/(?=\[Event )/).filter((s) => s.trim())) {
      const game = new Chess();
      try {
        // The runner's comments (score, depth, time) go: the moves are what counts.
        game.loadPgn(pgn.replace(/\{[^}]*\}/g, ''));
      } catch (e) {
        fail(`a game at ${count} nodes does not read as legal: ${e.message}`);
      }
      result[game.header().White] = game.history().join(' ');
    }
    if (Object.keys(result).length !== 2) fail(`${count} nodes: expected the two games of one opening`);
    return result;
  };

  const byCount = counts.map(games);
  for (const [i, g] of byCount.entries()) {
    if (g['tarnwick-a'] === g['tarnwick-b']) fail(`${counts[i]} nodes: the colour-reversed game is the same game`);
  }
  for (const side of ['tarnwick-a', 'tarnwick-b']) {
    if (byCount[0][side] === byCount[1][side]) fail(`${side} as White plays the same game at both node counts`);
  }

  const lines = readFileSync(join(out, 'positions.txt'), 'utf8').split('\n').filter((l) => l);
  if (lines.length === 0) fail('no positions written');
  const seen = new Set();
  for (const line of lines) {
    const m = /^(\S+ [wb] \S+ \S+) \[(1\.0|0\.5|0\.0)\]$/.exec(line);
    if (!m) fail(`not a labelled position: ${line}`);
    try {
      new Chess(`${m[1]} 0 1`);
    } catch (e) {
      fail(`chess.js refuses ${line}: ${e.message}`);
    }
    seen.add(m[1]);
  }
  // A game may come back to a position (a repetition), but games played
  // twice over would give every position twice.
  if (seen.size * 2 <= lines.length) fail(`only ${seen.size} distinct positions in ${lines.length}`);
  console.log(`tuning-data: ${lines.length} positions from 4 games, every game its own`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
