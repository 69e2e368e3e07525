// The page in a real browser: headless Chromium, driven by playwright-core,
// against the page served by tools/serve-web, once cross-origin isolated
// (the threaded engine) and once not (the one-thread engine). A user's
// moves are clicks on the board; what the page shows afterwards is read
// from the page (the move list, the board's markers and arrows, the engine's
// lines, the graph) and the games are checked with chess.js.
//
//   node --test tests/web/page.test.mjs     (after tools/build-web)
//
// Environment: WEB_PAGE (default build-web/page) the page's folder,
// WEB_TEST_OUTPUT (default build-web/test-output) where the screenshots and
// the figures go, CHROMIUM the browser (default: chromium on PATH).
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { Chess } from "../../web/node_modules/chess.js/dist/esm/chess.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..", "..");
const pageFolder = path.resolve(process.env.WEB_PAGE || path.join(root, "build-web", "page"));
const output = path.resolve(process.env.WEB_TEST_OUTPUT || path.join(root, "build-web", "test-output"));
// The engine's time per move on the page, and the slack a reply may take
// beyond it (a loaded machine, the page's own work).
const MoveTimeMs = 1000;
const ReplySlackMs = 4000;
// How long a check waits for the board to settle after a redraw.
const BoardSettleTries = 40;
const BoardSettleMs = 50;
const BoardSettleTimeout = BoardSettleTries * BoardSettleMs;
// How long a click holds the mouse button down.
const ClickMs = 30;
// Chromium's flags for a machine without network or display.
const ChromiumFlags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
const Desktop = { width: 1280, height: 800 };
const Phone = { width: 390, height: 844 };

fs.mkdirSync(output, { recursive: true });
const figures = {};

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

// Starts tools/serve-web on a free port; gives its address and process.
function serve(isolated) {
  return new Promise((resolve, reject) => {
    const args = [path.join(root, "tools", "serve-web"), "--port", "0", "--folder", pageFolder];
    if (!isolated) args.push("--no-isolation");
    const server = spawn(process.execPath, args, { stdio: ["ignore", "pipe", "inherit"] });
    server.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(d.toString());
      if (m) resolve({ url: m[0], server });
    });
    server.on("exit", (code) => reject(new Error("serve-web ended with " + code)));
  });
}

// Opens the page in a browser context of its own (its own storage) and
// collects its console errors and uncaught exceptions.
async function open(browser, url, viewport = Desktop) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(url).origin });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForSelector("body[data-engine=ready]", { timeout: 20000 });
  return { context, page, errors };
}

// Where a square is on the screen ({x, y, width, height}), read in the page
// at one go: the board replaces its squares when it is redrawn (a flip, a
// new size), and an element looked up first and measured afterwards may be
// gone by then.
function squareBox(page, square) {
  return page.evaluate((sq) => {
    const r = document.querySelector(`#board rect[data-square="${sq}"]`).getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, square);
}

// Clicks a square as a user does, on what is under the pointer at the time:
// playwright finds the square (the board replaces its squares when it is
// redrawn), and presses only once the square itself is under the pointer
// (the page may still move: a page scrolled to its end moves when it gets
// shorter), else it looks again. A press as long as a quick user's.
async function clickSquare(page, square) {
  await page.locator(`#board rect[data-square="${square}"]`).click({ delay: ClickMs, timeout: BoardSettleTimeout });
}

// Clicks a piece to pick it up, once, as a user does (also while the board
// still moves the pieces of the last move), and waits until the page marks
// it picked up.
async function pickUp(page, square) {
  await clickSquare(page, square);
  await expectState(page, { selected: (s) => s.includes(square) }, `the piece on ${square} picked up`);
}

// Clicks from and to on the board, as a user does.
async function clickMove(page, from, to) {
  await pickUp(page, from);
  await clickSquare(page, to);
}

// Starts a new game, throwing the old one away when asked, and waits until
// the page shows it (with the engine's first move when it plays White).
async function newGame(page, engineFirst = false) {
  await page.click("#new-game");
  await page.waitForTimeout(50);
  if (await page.evaluate(() => document.getElementById("confirm").open)) await page.click("#confirm-yes");
  await page.waitForFunction((n) => document.querySelectorAll("#moves .move").length === n &&
    !document.getElementById("status").textContent.includes("thinking"), engineFirst ? 1 : 0,
  { timeout: MoveTimeMs + ReplySlackMs });
}

// What the page shows: the main line's moves, the current move, the
// variations, the board's markers and arrows, the engine's lines, the graph.
function pageState(page) {
  return page.evaluate(() => {
    const squares = (cls) => [...document.querySelectorAll(`#board .marker.${cls}`)]
      .map((m) => m.parentNode.getAttribute("data-square")).sort();
    const current = document.querySelector("#moves .move.current .san");
    return {
      mainline: [...document.querySelectorAll("#moves > .move .san")].map((e) => e.textContent),
      moves: document.querySelectorAll("#moves .move").length,
      current: current ? current.textContent : null,
      variations: document.querySelectorAll("#moves .variation").length,
      lastMove: squares("marker-last-move"),
      check: squares("marker-check"),
      selected: squares("marker-selected"),
      dots: squares("marker-dot").length + squares("marker-bevel").length,
      arrows: [...document.querySelectorAll("#board [data-arrow]")].map((a) => a.getAttribute("data-arrow")),
      bestArrows: document.querySelectorAll("#board .arrow-best").length,
      lines: document.querySelectorAll("#lines li[data-depth]").length,
      lineMove: document.querySelector("#lines li[data-move]")?.dataset.move ?? null,
      points: Number(document.getElementById("graph").dataset.points || 0),
      message: document.getElementById("message").textContent,
      status: document.getElementById("status").textContent,
      fen: window.tarnwick.fen,
      dialog: document.getElementById("confirm").open,
      promotion: document.querySelectorAll("#board .promotion-dialog-button-group").length,
      preview: !document.getElementById("preview").hidden,
      bar: document.getElementById("evalbar").dataset.score || "",
      analysisShown: getComputedStyle(document.getElementById("analysis-panel")).display !== "none",
    };
  });
}

// Checks the fields of want against the page (a RegExp matches a string, a
// function of the field and the whole state says yes or no), giving the
// page up to 2 s to get there (the board's animations, the engine's first
// lines).
async function expectState(page, want, what) {
  const check = (got) => {
    for (const [key, value] of Object.entries(want)) {
      if (value instanceof RegExp) assert.match(got[key], value, `${what}: ${key}`);
      else if (typeof value === "function") assert.ok(value(got[key], got), `${what}: ${key} is ${JSON.stringify(got[key])}`);
      else assert.deepEqual(got[key], value, `${what}: ${key}`);
    }
    return got;
  };
  for (let tries = 0; ; tries++) {
    const got = await pageState(page);
    try {
      return check(got);
    } catch (error) {
      if (tries >= BoardSettleTries) {
        error.message += "\npage state: " + JSON.stringify(got);
        throw error;
      }
      await page.waitForTimeout(BoardSettleMs);
    }
  }
}

// Loads a FEN or PGN through the box, throwing the game away if asked;
// returns once the page has said what it did.
async function load(page, text) {
  await page.fill("#paste", text);
  await page.evaluate(() => (document.getElementById("message").textContent = ""));
  await page.click("#load");
  await page.waitForFunction(() => document.getElementById("confirm").open ||
    document.getElementById("message").textContent !== "");
  if (await page.evaluate(() => document.getElementById("confirm").open)) await page.click("#confirm-yes");
  await page.waitForFunction(() => document.getElementById("message").textContent !== "");
}

// Waits until the move list holds n moves; gives the main line.
async function waitForMoves(page, n, timeout) {
  try {
    await page.waitForFunction((k) => document.querySelectorAll("#moves .move").length >= k, n, { timeout });
  } catch (error) {
    throw new Error(`${n} moves not shown within ${timeout} ms: ${JSON.stringify(await pageState(page))}`);
  }
  return (await pageState(page)).mainline;
}

// The game of the SAN moves, by chess.js: throws on an illegal move.
function replay(moves, fen) {
  const game = new Chess(fen);
  for (const m of moves) game.move(m);
  return game;
}

async function npsAfter(page, ms) {
  await page.waitForTimeout(ms);
  return Number(await page.getAttribute("#nps", "data-nps"));
}

async function waitForLines(page, count, depth, timeout = 10000) {
  await page.waitForFunction(([c, d]) => {
    const rows = document.querySelectorAll("#lines li[data-depth]");
    return rows.length >= c && Number(rows[0].dataset.depth) >= d;
  }, [count, depth], { timeout });
}

// No sideways scrolling, and the evaluation bar as tall as the board.
async function checkLayout(page, what) {
  const m = await page.evaluate(() => {
    const board = document.getElementById("board").getBoundingClientRect();
    const bar = document.getElementById("evalbar").getBoundingClientRect();
    // A move of the list or of an engine line is never split over two lines.
    const split = [...document.querySelectorAll("#moves .move, #lines .pv-move")]
      .filter((e) => e.getClientRects().length > 1).map((e) => e.textContent);
    return { scroll: document.documentElement.scrollWidth, width: document.documentElement.clientWidth, board, bar, split };
  });
  assert.ok(m.scroll <= m.width, `${what}: the page is ${m.scroll} px wide in a window ${m.width} px wide inside its scroll bar`);
  assert.ok(Math.abs(m.board.height - m.bar.height) <= 1 && Math.abs(m.board.top - m.bar.top) <= 1,
    `${what}: the board is ${m.board.height} px tall at ${m.board.top}, the bar ${m.bar.height} px at ${m.bar.top}`);
  assert.ok(m.board.right <= m.width, `${what}: the board ends at ${m.board.right} px`);
  assert.deepEqual(m.split, [], `${what}: moves split over two lines`);
  return m;
}

async function shot(page, name, fullPage = false) {
  const file = path.join(output, name);
  await page.screenshot({ path: file, fullPage });
  console.log("web screenshot: " + file);
}

let browser;
before(async () => {
  // With scroll bars as a desktop browser shows them (they take width).
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: ChromiumFlags,
    ignoreDefaultArgs: ["--hide-scrollbars"] });
});
after(async () => {
  if (browser) await browser.close();
  fs.writeFileSync(path.join(output, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  console.log("web figures: " + JSON.stringify(figures));
});

describe("the cross-origin isolated page (threaded engine)", () => {
  let site, context, page, errors;
  before(async () => {
    site = await serve(true);
    ({ context, page, errors } = await open(browser, site.url));
  });
  after(async () => {
    if (context) await context.close();
    if (site) site.server.kill();
  });

  test("loads without a console error and the engine identifies itself", async () => {
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    assert.equal(await page.evaluate(() => window.tarnwick.variant), "threads");
    assert.match(await page.textContent("#engine-name"), /^Velmora 1\.5055 64bit$/);
    assert.equal(await page.isVisible("#threads"), true, "Threads is offered");
    figures.readyokMsIsolated = Math.round(await page.evaluate(() => window.tarnwick.readyokAt));
    assert.deepEqual(errors, []);
  });

  test("Skill Level 0 to 20 is offered with the table of what each level plays like", async () => {
    const levels = await page.$$eval("#skill option", (os) => os.map((o) => Number(o.value)));
    assert.deepEqual(levels, [...Array(21).keys()]);
    // The page's table is the README's.
    const readme = fs.readFileSync(path.join(root, "README.md"), "utf8");
    const rows = [...readme.matchAll(/^\| (\d+) \| (\d+|none) \| (\d+|as MultiPV) \| (\d+) \| ([\d.]+%) \|$/gm)]
      .map((m) => m.slice(1, 6));
    assert.equal(rows.length, 21, "the README's table of levels");
    await page.click("#levels-box summary");
    const shown = await page.$$eval("#levels tbody tr", (trs) => trs.map((tr) =>
      [...tr.cells].slice(0, 5).map((td) => td.textContent)));
    assert.deepEqual(shown, rows);
    await page.click("#levels-box summary");
  });

  test("at level 0 the engine answers 1.e4 with a legal move in the time set, and its move is marked", async () => {
    await page.selectOption("#skill", "0");
    await page.selectOption("#limit", `movetime ${MoveTimeMs}`);
    await newGame(page);
    const start = Date.now();
    await clickMove(page, "e2", "e4");
    const moves = await waitForMoves(page, 2, MoveTimeMs + ReplySlackMs);
    figures.replyMs = Date.now() - start;
    assert.equal(moves[0], "e4");
    const game = replay(moves);
    const last = game.history({ verbose: true })[1];
    await expectState(page, { lastMove: [last.from, last.to].sort(), current: last.san, status: "Your move (White)." },
      "the engine's reply");
    await page.selectOption("#skill", "20");
  });

  test("a bad FEN shows its message, and play goes on from the same game", async () => {
    const before = await pageState(page);
    await page.fill("#paste", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - zero 1");
    await page.click("#load");
    assert.match(await page.textContent("#message"), /Not loaded, bad FEN/);
    assert.equal(await page.getAttribute("#message", "class"), "error");
    await expectState(page, { mainline: before.mainline, dialog: false }, "after a bad FEN");
    assert.equal(await page.inputValue("#mode"), "play");
    // An illegal move on the board: a message, the game unchanged.
    await clickMove(page, "e4", "e6");
    await expectState(page, { message: /Illegal move: e4-e6/, mainline: before.mainline }, "after an illegal move");
    // A legal move: the engine answers.
    await expectState(page, { analysisShown: false }, "play mode shows no engine lines");
    const game = replay(before.mainline);
    const next = game.moves({ verbose: true }).find((m) => m.piece === "n") || game.moves({ verbose: true })[0];
    await clickMove(page, next.from, next.to);
    replay(await waitForMoves(page, before.mainline.length + 2, MoveTimeMs + ReplySlackMs));
    assert.deepEqual(errors, []);
  });

  test("analysis of the start position reaches depth 12 within 10 s, with an arrow for its move", async () => {
    await page.selectOption("#mode", "analyse");
    await newGame(page);
    await page.selectOption("#threads", "1");
    const start = Date.now();
    await waitForLines(page, 1, 12);
    figures.depth12Ms = Date.now() - start;
    assert.match(await page.textContent("#lines li .line-score"), /^[+-]?\d+\.\d\d$|^#-?\d+$/);
    assert.match(await page.textContent("#lines li .line-moves"), /^1\. (e4|d4|Nf3|c4|Nc3|e3|d3|g3|b3|c3) /);
    assert.match(await page.textContent("#nps"), /^\d+(\.\d)? [kM] nodes\/s$/);
    await expectState(page, { arrows: (a, state) => a.includes(state.lineMove), bestArrows: 1, points: 1,
      bar: /^[+-]?\d+\.\d$|^#-?\d+$/ }, "the analysis");
  });

  test("MultiPV 3 shows three lines and three arrows; screenshots at 1280 and 390 px", async () => {
    await page.selectOption("#multipv", "3");
    await waitForLines(page, 3, 6);
    await page.waitForTimeout(300);
    await expectState(page, { arrows: (a) => a.length >= 2 && a.length <= 3, bestArrows: 1 }, "three lines");
    await checkLayout(page, "1280 px");
    await shot(page, "desktop-analysis-arrows.png");
    await page.setViewportSize(Phone);
    await page.waitForTimeout(300);
    await checkLayout(page, "390 px");
    await shot(page, "phone-analysis-arrows.png", true);
    for (const width of [360, 2560]) {
      await page.setViewportSize({ width, height: width > 1000 ? 1440 : 740 });
      await page.waitForTimeout(300);
      await checkLayout(page, `${width} px`);
    }
    await page.setViewportSize(Desktop);
    await page.selectOption("#multipv", "1");
  });

  test("4 threads search, their nodes per second a figure of the output", async () => {
    await page.selectOption("#threads", "1");
    const one = await npsAfter(page, 4000);
    await page.selectOption("#threads", "4");
    const four = await npsAfter(page, 4000);
    figures.npsOneThread = one;
    figures.npsFourThreads = four;
    assert.ok(one > 0, "nodes per second at one thread");
    assert.ok(four > 0, "nodes per second at four threads");
    await page.selectOption("#threads", "1");
    assert.deepEqual(errors, []);
    // How much four threads gain depends on the processors free at the
    // time (about 2.5 times on four idle ones, less than one thread on a
    // machine busy with other work): the ratio is a figure, not a test. The
    // helpers' search itself is tested under node (the threaded build's
    // end-to-end tests).
  });
});

describe("the page without isolation (one-thread engine)", () => {
  let site, context, page, errors;
  before(async () => {
    site = await serve(false);
    ({ context, page, errors } = await open(browser, site.url));
  });
  after(async () => {
    if (context) await context.close();
    if (site) site.server.kill();
  });

  test("loads the one-thread engine, offers no Threads, and answers 1.e4", async () => {
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    assert.equal(await page.evaluate(() => window.tarnwick.variant), "single");
    assert.match(await page.textContent("#engine-name"), /^Velmora 1\.5055 64bit$/);
    assert.equal(await page.isVisible("#threads"), false);
    figures.readyokMsNotIsolated = Math.round(await page.evaluate(() => window.tarnwick.readyokAt));
    await page.selectOption("#limit", "depth 4");
    await clickMove(page, "e2", "e4");
    replay(await waitForMoves(page, 2, MoveTimeMs + ReplySlackMs));
  });

  test("as Black the engine opens; take back; the board and the bar flip", async () => {
    await page.selectOption("#side-select", "b");
    await newGame(page, true);
    const first = (await pageState(page)).mainline;
    const reply = replay(first).moves({ verbose: true })[0];
    await clickMove(page, reply.from, reply.to);
    replay(await waitForMoves(page, 3, MoveTimeMs + ReplySlackMs));
    // Take back undoes the engine's move and the user's.
    await page.click("#takeback");
    await page.waitForFunction(() => document.querySelectorAll("#moves .move").length === 1);
    assert.equal(await page.textContent("#status"), "Your move (Black).");
    // Black at the bottom, and the bar's white part at the top; then White.
    const rank = async () => (await squareBox(page, "a1")).y;
    assert.equal(await page.evaluate(() => document.getElementById("evalbar").classList.contains("flipped")), true);
    const blackBelow = await rank();
    await page.click("#flip");
    // The board turns after the animations queued before it: wait for a1 to
    // move down (the assertion below says so when it does not).
    await page.waitForFunction((y) => document.querySelector('#board rect[data-square="a1"]').getBoundingClientRect().y > y,
      blackBelow, { timeout: BoardSettleTimeout }).catch(() => {});
    assert.ok((await rank()) > blackBelow, "a1 goes to the bottom");
    assert.equal(await page.evaluate(() => document.getElementById("evalbar").classList.contains("flipped")), false);
    await page.selectOption("#side-select", "w");
    assert.deepEqual(errors, []);
  });

  // A table of what a user does and what the page must show afterwards, in
  // order, in analysis mode (the engine never moves by itself).
  const Steps = [
    ["analyse mode, a new game", async (p) => {
      await p.selectOption("#mode", "analyse");
      await newGame(p);
    }, { mainline: [], current: null, lastMove: [], status: "Analysing: White to move." }],
    ["click e2, then e4", (p) => clickMove(p, "e2", "e4"), { mainline: ["e4"], current: "e4", lastMove: ["e2", "e4"] }],
    ["click the knight on g8: its two moves are dotted", (p) => pickUp(p, "g8"),
      { selected: ["g8"], dots: 2 }],
    ["click f6", (p) => clickSquare(p, "f6"), { mainline: ["e4", "Nf6"], current: "Nf6", selected: [], dots: 0 }],
    ["press ← twice", async (p) => { await p.keyboard.press("ArrowLeft"); await p.keyboard.press("ArrowLeft"); },
      { current: null, lastMove: [], fen: /^rnbqkbnr\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/RNBQKBNR w/ }],
    ["press →", (p) => p.keyboard.press("ArrowRight"), { current: "e4" }],
    ["play 1...d5 there: a variation, the game kept", (p) => clickMove(p, "d7", "d5"),
      { mainline: ["e4", "Nf6"], variations: 1, moves: 3, current: "d5" }],
    ["play 2.exd5 in the variation", (p) => clickMove(p, "e4", "d5"), { mainline: ["e4", "Nf6"], moves: 4, current: "exd5" }],
    ["click 1...Nf6 in the move list", (p) => p.click("#moves > .move:nth-of-type(2)"), { current: "Nf6" }],
    ["press Home, then End", async (p) => { await p.keyboard.press("Home"); await p.keyboard.press("End"); },
      { current: "Nf6" }],
    ["load a PGN with a check", (p) => load(p, "1. e4 f5 2. Qh5+ *"),
      { mainline: ["e4", "f5", "Qh5+"], current: "Qh5+", check: ["e8"], message: "Loaded." }],
    ["a PGN with bad syntax", (p) => load(p, "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 9 Nf6 *"),
      { mainline: ["e4", "f5", "Qh5+"], message: /^Not loaded, bad PGN: move 4: "9" is not understood/ }],
    ["a PGN with an illegal move", (p) => load(p, "1. e4 e5 2. Nf3 Nf3 *"),
      { mainline: ["e4", "f5", "Qh5+"], message: /^Not loaded, bad PGN: move 2 \(Black\): Nf3 is not a legal move for Black/ }],
    ["load a position with a pawn about to promote", (p) => load(p, "8/P6k/8/8/8/8/8/K7 w - - 0 1"),
      { mainline: [], current: null }],
    ["move the pawn to a8: the promotion dialog", (p) => clickMove(p, "a7", "a8"), { promotion: 4, mainline: [] }],
    ["choose the knight", (p) => p.click('#board .promotion-dialog-button-group[data-piece="wn"]'),
      { promotion: 0, mainline: ["a8=N"], current: "a8=N", fen: /^N7\/7k\// }],
  ];

  test("a table of user actions and what the page shows after each", async () => {
    for (const [what, act, want] of Steps) {
      await act(page);
      await expectState(page, want, what);
    }
    assert.deepEqual(errors, []);
  });

  test("clicking an engine line plays its first move; clicking a move in it shows the line", async () => {
    await load(page, "1. e4 e5 2. Nf3 Nc6 *");
    await waitForLines(page, 1, 8);
    // The line and the arrows at one moment: the engine's best line may
    // change at any time.
    const state = await pageState(page);
    assert.ok(state.arrows.includes(state.lineMove), `an arrow for the line's move: ${JSON.stringify(state)}`);
    // A move of the line: the board shows the position after it.
    const third = page.locator("#lines li .pv-move").nth(2);
    await third.click();
    const preview = await expectState(page, { preview: true, mainline: ["e4", "e5", "Nf3", "Nc6"] }, "the preview");
    assert.notEqual(preview.fen, state.fen);
    await page.keyboard.press("Escape");
    await expectState(page, { preview: false, fen: state.fen }, "back from the preview");
    await waitForLines(page, 1, 4);
    // The line's move and the click at once: the engine's best line may
    // change at any moment.
    const first = await page.evaluate(() => {
      const li = document.querySelector("#lines li");
      li.querySelector(".line-play").click();
      return li.dataset.move;
    });
    const game = replay(["e4", "e5", "Nf3", "Nc6"]);
    const san = game.move({ from: first.slice(0, 2), to: first.slice(2, 4), promotion: first[4] }).san;
    await expectState(page, { mainline: ["e4", "e5", "Nf3", "Nc6", san], current: san }, "the line's move played");
  });

  test("Copy FEN and Copy PGN; the PGN reads back in chess.js; Save PGN downloads it", async () => {
    await page.click("#prev");  // a variation: 3. h3
    await clickMove(page, "h2", "h3");
    await expectState(page, { current: "h3", variations: 1 }, "3. h3 played");
    // The page says "copied" once the clipboard holds the text.
    await page.click("#copy-fen");
    await expectState(page, { message: "FEN copied." }, "Copy FEN");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), (await pageState(page)).fen);
    await page.click("#copy-pgn");
    await expectState(page, { message: "PGN copied." }, "Copy PGN");
    const pgn = await page.evaluate(() => navigator.clipboard.readText());
    const game = new Chess();
    game.loadPgn(pgn);
    const state = await pageState(page);
    assert.deepEqual(game.history(), state.mainline);
    assert.match(pgn, /\(3\. h3\)/, "the variation is in the PGN");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-pgn")]);
    const saved = fs.readFileSync(await download.path(), "utf8");
    assert.equal(saved, pgn);
    assert.match(download.suggestedFilename(), /^tarnwick-\d{4}-\d\d-\d\d\.pgn$/);
  });

  test("a reload finds the game, the current move and the settings", async () => {
    const before = await pageState(page);
    await page.reload();
    await page.waitForSelector("body[data-engine=ready]", { timeout: 20000 });
    await expectState(page, { mainline: before.mainline, current: before.current, moves: before.moves, fen: before.fen },
      "after the reload");
    assert.equal(await page.inputValue("#mode"), "analyse");
    // "New game" asks first; keeping the game keeps it.
    await page.click("#new-game");
    await expectState(page, { dialog: true }, "New game asks");
    await page.click("#confirm-no");
    await expectState(page, { dialog: false, mainline: before.mainline }, "the game kept");
    await newGame(page);
    await expectState(page, { mainline: [], moves: 0 }, "a new game");
  });

  test("a 20-move PGN analysed as a whole: 21 points on the graph, a click on it goes to the move", async () => {
    const plies = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 *";
    await load(page, plies);
    await page.selectOption("#game-limit", "depth 8");
    const start = Date.now();
    await page.click("#analyse-game");
    // The progress bar shows while the positions are analysed one by one.
    assert.equal(await page.isVisible("#game-progress"), true, "the progress bar");
    await page.waitForFunction(() => document.body.dataset.gameAnalysis === "done", null, { timeout: 60000 });
    figures.gameAnalysisMs = Date.now() - start;
    await expectState(page, { points: 21, message: /^The game is analysed: 21 positions/ }, "the analysed game");
    assert.equal(await page.isVisible("#game-progress"), false);
    assert.ok(await page.locator("#graph .y-label").count() >= 3 && await page.locator("#graph .x-label").count() >= 2,
      "the graph has axes");
    // A click on the graph's middle (its plot runs from 34 px to 10 px
    // before its right end) goes to the 10th half-move.
    const box = await page.locator("#graph").boundingBox();
    await page.mouse.click(box.x + 34 + (box.width - 44) / 2, box.y + box.height / 2);
    await expectState(page, { current: "Be7" }, "clicked on the graph");
    assert.equal(await page.getAttribute("#graph", "data-current"), "10");
    await page.waitForTimeout(500);  // the board's pieces go back to the 10th half-move
    await shot(page, "analysed-game-graph.png", true);
    const pgn = await page.evaluate(async () => {
      document.getElementById("copy-pgn").click();
      await new Promise((r) => setTimeout(r, 100));
      return window.tarnwick.copied;
    });
    assert.match(pgn, /\{\[%eval -?\d+\.\d\d\]\}/, "the saved PGN carries the evaluations");
  });

  test("the whole-game analysis marks the blunder of Legal's mate", async () => {
    await load(page, "1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0");
    await page.click("#analyse-game");
    await page.waitForFunction(() => document.body.dataset.gameAnalysis === "done"
      && document.getElementById("graph").dataset.points === "14", null, { timeout: 60000 });
    const marks = await page.$$eval("#moves .move", (els) => els.filter((e) => e.querySelector(".judgement"))
      .map((e) => e.querySelector(".san").textContent + e.querySelector(".judgement").textContent));
    assert.ok(marks.some((m) => /^Bxd1\?\??$/.test(m)), `marks: ${marks.join(" ")}`);
    assert.match(await page.textContent("#result"), /^Checkmate: White wins/);
    assert.deepEqual(errors, []);
  });

  test("bad input is refused in plain words, and the game stays", async () => {
    await load(page, '[Event "t"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *');
    assert.equal(await page.textContent("#message"), "Loaded.");
    for (const [text, message] of [
      ["1. e4 e5 2. Qh5 Ke7 3. Qxe5+ Kf6 4. Qxz9", /^Not loaded, bad PGN: move 3 \(Black\): Kf6 is not a legal move/],
      ["1. e4 e5 2. Nf3 {a comment that never ends", /^Not loaded, bad PGN: after 2\. Nf3: a comment opened with \{ is never closed/],
      ["4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", /Not loaded, illegal position: the side not to move is in check/],
      ["4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", /Not loaded, illegal position: more than 8 Black pawns/],
      ["4k3/8/8/8/8/8/8/4K3 w - -", /Not loaded, bad FEN/],
    ]) {
      await load(page, text);
      assert.match(await page.textContent("#message"), message, text);
      await expectState(page, { mainline: ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"], dialog: false }, text);
    }
    assert.deepEqual(errors, []);
  });

  // The result, by the page's rules, when a loaded game has ended.
  test("the result of a finished game is shown", async () => {
    for (const [text, result] of [
      ["rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", /^Checkmate: Black wins/],
      ["7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", /^Stalemate/],
      ["8/8/4k3/8/8/3BK3/8/8 w - - 0 1", /insufficient material/],
      ["4k3/8/8/8/8/8/8/R3K3 w - - 100 80", /50-move rule/],
      ["1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 *", /threefold repetition/],
    ]) {
      await load(page, text);
      assert.equal(await page.textContent("#message"), "Loaded.", text);
      assert.match(await page.textContent("#result"), result, text);
    }
    assert.deepEqual(errors, []);
  });
});
