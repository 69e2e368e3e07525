// The WebAssembly programs under node (tools/tarnwick-node.mjs), in what
// only they do: the "Hash" and "Threads" ranges they offer, the largest
// table they offer is really had, and a value beyond the range is bounded to
// it. (The end-to-end tests and the bench signature run against them in
// tools/run-tests, stage web.)
//
//   node --test tests/web/engine.test.mjs     (after tools/build-web)
import { spawn } from "node:child_process";
import path from "node:path";
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..", "..");
const build = path.resolve(process.env.WEB_BUILD || path.join(root, "build-web"));
const runner = path.join(root, "tools", "tarnwick-node.mjs");
// The largest "Hash" of the WebAssembly programs, in MB.
const MaxHash = 1024;

// Runs the program with the input; gives its output lines and exit status.
function run(variant, input, timeoutMs = 60000) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [runner, path.join(build, variant, "tarnwick.js")], {
      stdio: ["pipe", "pipe", "pipe"],
    });
    let out = "", err = "";
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`${variant}: no exit within ${timeoutMs} ms; output so far:\n${out}\n${err}`));
    }, timeoutMs);
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (err += d));
    child.on("exit", (status) => {
      clearTimeout(timer);
      resolve({ lines: out.split("\n"), err, status });
    });
    child.stdin.end(input);
  });
}

for (const [variant, threads] of [["threads", 8], ["single", 1]]) {
  describe(`the ${variant} build`, () => {
    test(`offers "Hash" up to ${MaxHash} MB and "Threads" up to ${threads}`, async () => {
      const r = await run(variant, "uci\nquit\n");
      assert.equal(r.status, 0);
      assert.ok(r.lines.includes(`option name Hash type spin default 32 min 4 max ${MaxHash}`), r.lines.join("\n"));
      assert.ok(r.lines.some((l) => new RegExp(`^option name Threads type spin default \\d+ min 1 max ${threads}$`).test(l)));
    });

    test("the largest table is had, and a larger value is bounded to it", async () => {
      for (const hash of [MaxHash, 4096]) {
        const r = await run(variant, `setoption name Hash value ${hash}\nposition startpos\ngo depth 6\nisready\nquit\n`);
        assert.equal(r.status, 0, `Hash ${hash}: ${r.err}`);
        assert.ok(r.lines.some((l) => /^bestmove [a-h][1-8][a-h][1-8]/.test(l)), `Hash ${hash}: ${r.lines.join("\n")}`);
        assert.ok(r.lines.includes("readyok"));
      }
    });
  });
}
