// The page's game tree under node (the page's own module, as built by
// tools/build-web): PGN read and written, checked against chess.js's own
// PGN reader; bad PGN refused in plain words; the tree kept for a reload
// read back, and a damaged one refused.
//
//   node --test tests/web/tree.test.mjs     (after tools/build-web)
import path from "node:path";
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageFolder = path.resolve(process.env.WEB_PAGE || path.join(here, "..", "..", "build-web", "page"));
const { GameTree, PgnError, parsePgn } = await import(pathToFileURL(path.join(pageFolder, "tree.js")).href);
const { Chess } = await import(pathToFileURL(path.join(pageFolder, "vendor", "chess.js", "chess.js")).href);

// The main line's SAN moves from the root.
function mainline(tree) {
  const out = [];
  for (let n = tree.root; n.children.length; ) out.push((n = n.children[0]).san);
  return out;
}

describe("PGN", () => {
  const games = [
    ["tags, comments, NAGs and a result", '[Event "t"]\n[White "A. Player"]\n\n1. e4 {best} e5 $1 2. Nf3 ; rest of line\nNc6 3. Bb5 a6 1-0',
      ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"], 0],
    ["variations inside variations", "1. e4 e5 2. Nf3 (2. f4 exf4 (2... d5 3. exd5) 3. Nf3) 2... Nc6 *",
      ["e4", "e5", "Nf3", "Nc6"], 5],
    ["move numbers glued to moves, zeros for castling, suffixes",
      "1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5 4.0-0 Nf6!? 5.d3 d6? 6.c3 0-0 *",
      ["e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O", "Nf6", "d3", "d6", "c3", "O-O"], 0],
    ["a FEN tag, Black to move, a promotion", '[SetUp "1"]\n[FEN "8/8/8/8/8/k7/7p/1K6 b - - 0 40"]\n\n40... h1=Q+ 41. Kc2 *',
      ["h1=Q+", "Kc2"], 0],
  ];
  for (const [what, text, moves, extra] of games) {
    test(`${what}: read, written and read back by chess.js`, () => {
      const tree = parsePgn(text);
      assert.deepEqual(mainline(tree), moves);
      assert.equal(tree.nodeCount(), 1 + moves.length + extra);
      const written = tree.toPgn({ result: "*" });
      const game = new Chess();
      game.loadPgn(written);
      assert.deepEqual(game.history(), moves, written);
      // And the page reads its own PGN back to the same tree.
      assert.equal(parsePgn(written).nodeCount(), tree.nodeCount());
    });
  }

  test("a tag's quotes and backslashes are escaped and read back", () => {
    const tree = parsePgn('[White "A \\"B\\" C\\\\D"]\n\n1. e4 *');
    assert.equal(tree.headers.White, 'A "B" C\\D');
    assert.match(tree.toPgn(), /^\[White "A \\"B\\" C\\\\D"\]$/m);
    assert.equal(parsePgn(tree.toPgn()).headers.White, 'A "B" C\\D');
  });

  test("evaluations go out as [%eval] comments and come back", () => {
    const tree = parsePgn("1. e4 e5 2. Nf3 *");
    tree.root.children[0].eval = { cp: 31 };
    tree.root.children[0].children[0].eval = { mate: -3 };
    const written = tree.toPgn({ evals: true });
    assert.match(written, /1\. e4 \{\[%eval 0\.31\]\} 1\.\.\. e5 \{\[%eval #-3\]\} 2\. Nf3 \*/);
    const back = parsePgn(written);
    assert.deepEqual(back.root.children[0].eval, { cp: 31 });
    assert.deepEqual(back.root.children[0].children[0].eval, { mate: -3 });
  });

  for (const [text, message] of [
    ["1. e4 e5 2. Nf3 9 Nc6", /^move 2 \(Black\): "9" is not understood \(after 2\. Nf3; a move number needs a dot/],
    ["1. e4 e5 2. Nc3 Nf3", /^move 2 \(Black\): Nf3 is not a legal move for Black \(after 2\. Nc3\)$/],
    ["1. e4 e5 2. Qxz9", /^move 2: "Qxz9" is not understood \(after 1\.\.\. e5\)$/],
    ["1. e4 (1. d4 d5", /^after 1\.\.\. d5: a variation opened with \( is never closed$/],
    ["1. e4 e5) 2. Nf3", /^after 1\.\.\. e5: a \) closes no variation$/],
    ["1. e4 {no end", /^after 1\. e4: a comment opened with \{ is never closed with \}$/],
    ['[Event "t"\n1. e4', /^line 1: the tag \[Event "t" is not of the form \[Name "value"\]$/],
    ['[FEN "8/8/8/8 w - - 0 1"]\n1. e4', /^the FEN tag is not a position/],
  ]) {
    test(`refused in plain words: ${JSON.stringify(text)}`, () => {
      assert.throws(() => parsePgn(text), (error) => error instanceof PgnError && message.test(error.message));
    });
  }
});

describe("the tree kept for a reload", () => {
  test("reads back with its variations, evaluations and current move", () => {
    const tree = parsePgn("1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *");
    tree.current = tree.root.children[0].children[1].children[0];  // 2. Nf3 after 1... c5
    tree.current.eval = { cp: -12, depth: 9, source: "game" };
    const back = GameTree.fromJSON(JSON.parse(JSON.stringify(tree.toJSON())));
    assert.equal(back.nodeCount(), tree.nodeCount());
    assert.deepEqual(back.path().map((n) => n.san), ["", "e4", "c5", "Nf3"]);
    assert.equal(back.current.eval.cp, -12);
    assert.equal(back.positionCommand(), `position fen ${tree.startFen} moves e2e4 c7c5 g1f3`);
  });

  test("a damaged one is refused, not half read", () => {
    const saved = parsePgn("1. e4 e5 *").toJSON();
    saved.root.c[0].c[0].m = "e7e4";
    assert.throws(() => GameTree.fromJSON(saved), /illegal move e7e4/);
    assert.throws(() => GameTree.fromJSON({ ...saved, fen: "not a position" }));
  });
});
