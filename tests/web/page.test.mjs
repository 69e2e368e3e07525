// The page in a real browser: headless Chromium, driven by playwright-core,
// against the page served by tools/serve-web, once cross-origin isolated
// (the threaded engine) and once not (the one-thread engine). A user's
// moves are clicks on the board; the engine's replies are checked with
// chess.js.
//
//   node --test tests/web/page.test.mjs     (after tools/build-web)
//
// Environment: WEB_PAGE (default build-web/page) the page's folder,
// WEB_TEST_OUTPUT (default build-web/test-output) where the screenshot and
// the figures go, CHROMIUM the browser (default: chromium on PATH).
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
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
// How long a click waits for the board to settle after a redraw.
const BoardSettleTries = 40;
const BoardSettleMs = 50;
// Chromium's flags for a machine without network or display.
const ChromiumFlags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];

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

// Opens the page and collects its console errors and uncaught exceptions.
async function open(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForSelector("body[data-engine=ready]", { timeout: 20000 });
  return { page, errors };
}

// Clicks from and to on the board, as a user does.
async function clickMove(page, from, to) {
  for (const square of [from, to]) {
    // The board is redrawn after a new game or a flip: wait for the square.
    const locator = page.locator(`#board rect[data-square="${square}"]`);
    let box = null;
    for (let tries = 0; !box && tries < BoardSettleTries; tries++) {
      if (tries) await page.waitForTimeout(BoardSettleMs);
      await locator.waitFor({ state: "visible" });
      box = await locator.boundingBox();
    }
    assert.ok(box, `square ${square} on the board`);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
}

async function sanMoves(page) {
  return page.$$eval("#moves .san", (els) => els.map((e) => e.textContent));
}

// Waits until the move list holds n moves; gives them.
async function waitForMoves(page, n, timeout) {
  await page.waitForFunction((k) => document.querySelectorAll("#moves .san").length >= k, n, { timeout });
  return sanMoves(page);
}

// The game of the SAN moves, by chess.js: throws on an illegal move.
function replay(moves) {
  const game = new Chess();
  for (const m of moves) game.move(m);
  return game;
}

async function npsAfter(page, ms) {
  await page.waitForTimeout(ms);
  return Number(await page.textContent("#nps"));
}

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: ChromiumFlags });
});
after(async () => {
  if (browser) await browser.close();
  fs.writeFileSync(path.join(output, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  console.log("web figures: " + JSON.stringify(figures));
});

describe("the cross-origin isolated page (threaded engine)", () => {
  let site, page, errors;
  before(async () => {
    site = await serve(true);
    ({ page, errors } = await open(browser, site.url));
  });
  after(() => site && site.server.kill());

  test("loads without a console error and the engine identifies itself", async () => {
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    assert.equal(await page.evaluate(() => window.tarnwick.variant), "threads");
    assert.match(await page.textContent("#engine-name"), /^Velmora 1\.5055 64bit$/);
    assert.equal(await page.isVisible("#threads"), true, "Threads is offered");
    figures.readyokMsIsolated = Math.round(await page.evaluate(() => window.tarnwick.readyokAt));
    assert.deepEqual(errors, []);
  });

  test("after 1.e4 the engine answers with a legal move in the time set", async () => {
    await page.selectOption("#level", `movetime ${MoveTimeMs}`);
    await page.click("#new-white");
    await page.waitForTimeout(BoardSettleMs * 10);  // the board turns and redraws
    const start = Date.now();
    await clickMove(page, "e2", "e4");
    const moves = await waitForMoves(page, 2, MoveTimeMs + ReplySlackMs);
    figures.replyMs = Date.now() - start;
    assert.equal(moves[0], "e4");
    replay(moves);
    assert.equal(await page.textContent("#last-engine-move"), moves[1]);
  });

  test("a bad FEN shows its message, and play goes on from the same game", async () => {
    const before = await sanMoves(page);
    await page.fill("#paste", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - zero 1");
    await page.click("#load");
    assert.match(await page.textContent("#message"), /Not loaded, bad FEN/);
    assert.equal(await page.getAttribute("#message", "class"), "error");
    assert.deepEqual(await sanMoves(page), before);
    assert.equal(await page.inputValue("#mode"), "play");
    // An illegal move on the board: a message, the game unchanged.
    await clickMove(page, "e4", "e6");
    assert.match(await page.textContent("#message"), /Illegal move: e4-e6/);
    assert.deepEqual(await sanMoves(page), before);
    // A legal move: the engine answers.
    const game = replay(before);
    const next = game.moves({ verbose: true }).find((m) => m.piece === "n") || game.moves({ verbose: true })[0];
    await clickMove(page, next.from, next.to);
    const moves = await waitForMoves(page, before.length + 2, MoveTimeMs + ReplySlackMs);
    replay(moves);
    const shot = path.join(output, "game-in-progress.png");
    await page.screenshot({ path: shot });
    console.log("web screenshot: " + shot);
    assert.deepEqual(errors, []);
  });

  test("analysis of the start position reaches depth 12 within 10 s", async () => {
    await page.click("#new-white");
    await page.selectOption("#threads", "1");
    const start = Date.now();
    await page.selectOption("#mode", "analyse");
    await page.waitForFunction(() => {
      const li = document.querySelector("#lines li");
      return li && Number(li.dataset.depth) >= 12;
    }, null, { timeout: 10000 });
    figures.depth12Ms = Date.now() - start;
    assert.match(await page.textContent("#lines li .line-score"), /^[+-]?\d+\.\d\d$|^#-?\d+$/);
    assert.match(await page.textContent("#lines li .line-moves"), /^1\. (e4|d4|Nf3|c4|Nc3|e3|d3|g3|b3|c3) /);
    assert.ok(Number(await page.getAttribute("#graph", "data-points")) >= 1);
  });

  test("MultiPV 3 shows three lines", async () => {
    await page.selectOption("#multipv", "3");
    await page.waitForFunction(() => document.querySelectorAll("#lines li[data-depth]").length === 3, null,
      { timeout: 10000 });
    await page.selectOption("#multipv", "1");
  });

  test("4 threads search at least 2.5 times the nodes per second of one", async (t) => {
    await page.selectOption("#threads", "1");
    const one = await npsAfter(page, 4000);
    await page.selectOption("#threads", "4");
    const four = await npsAfter(page, 4000);
    figures.npsOneThread = one;
    figures.npsFourThreads = four;
    assert.ok(one > 0, "nodes per second at one thread");
    await page.selectOption("#mode", "play");
    assert.deepEqual(errors, []);
    // Four threads gain that much only on four processors of their own.
    if (os.availableParallelism() < 4) return t.skip(`${os.availableParallelism()} processors: measured only`);
    assert.ok(four >= 2.5 * one, `4 threads: ${four} nodes/s, one thread: ${one}`);
  });
});

describe("the page without isolation (one-thread engine)", () => {
  let site, page, errors;
  before(async () => {
    site = await serve(false);
    ({ page, errors } = await open(browser, site.url));
  });
  after(() => site && site.server.kill());

  test("loads the one-thread engine, offers no Threads, and answers 1.e4", async () => {
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    assert.equal(await page.evaluate(() => window.tarnwick.variant), "single");
    assert.match(await page.textContent("#engine-name"), /^Velmora 1\.5055 64bit$/);
    assert.equal(await page.isVisible("#threads"), false);
    figures.readyokMsNotIsolated = Math.round(await page.evaluate(() => window.tarnwick.readyokAt));
    await page.selectOption("#level", `movetime ${MoveTimeMs}`);
    await clickMove(page, "e2", "e4");
    replay(await waitForMoves(page, 2, MoveTimeMs + ReplySlackMs));
  });

  test("as Black the engine opens; take back and flip", async () => {
    await page.click("#new-black");
    const first = await waitForMoves(page, 1, MoveTimeMs + ReplySlackMs);
    replay(first);
    const game = replay(first);
    const reply = game.moves({ verbose: true })[0];
    await clickMove(page, reply.from, reply.to);
    const moves = await waitForMoves(page, 3, MoveTimeMs + ReplySlackMs);
    replay(moves);
    // Take back undoes the engine's move and the user's.
    await page.click("#takeback");
    await page.waitForFunction(() => document.querySelectorAll("#moves .san").length === 1);
    assert.equal(await page.textContent("#status"), "Your move (Black).");
    // Black at the bottom, then White after a flip.
    const rank = async () => (await page.locator('#board rect[data-square="a1"]').boundingBox()).y;
    const blackBelow = await rank();
    await page.click("#flip");
    await page.waitForTimeout(BoardSettleMs * 10);
    assert.ok((await rank()) > blackBelow, "a1 goes to the bottom");
    assert.deepEqual(errors, []);
  });

  test("a pasted PGN is analysed, and stopping for the next position works", async () => {
    await page.fill("#paste", '[Event "t"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *');
    await page.click("#load");
    assert.equal(await page.textContent("#message"), "Loaded.");
    await page.waitForFunction(() => Number((document.querySelector("#lines li") || {}).dataset?.depth) >= 8,
      null, { timeout: 10000 });
    assert.deepEqual(await sanMoves(page), ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"]);
    // Taking back restarts the analysis (the engine stops the old one).
    await page.click("#takeback");
    await page.waitForFunction(() => {
      const m = document.querySelector("#lines li .line-moves");
      return m && m.textContent.startsWith("3... ");
    }, null, { timeout: 10000 });
    for (const [text, message] of [
      ["1. e4 e5 2. Qh5 Ke7 3. Qxe5+ Kf6 4. Qxz9", /Not loaded, bad PGN/],
      ["4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", /Not loaded, illegal position: the side not to move is in check/],
      ["4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", /Not loaded, illegal position: more than 8 Black pawns/],
      ["4k3/8/8/8/8/8/8/4K3 w - -", /Not loaded, bad FEN/],
    ]) {
      await page.fill("#paste", text);
      await page.click("#load");
      assert.match(await page.textContent("#message"), message, text);
      assert.equal((await sanMoves(page)).length, 5, text);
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
      await page.fill("#paste", text);
      await page.click("#load");
      assert.equal(await page.textContent("#message"), "Loaded.", text);
      assert.match(await page.textContent("#result"), result, text);
    }
    assert.deepEqual(errors, []);
  });
});
