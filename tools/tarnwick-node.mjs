#!/usr/bin/env node
// Runs the WebAssembly program under node as a console program, so that
// anything that starts the native tarnwick (a GUI, the end-to-end tests, the
// benchmark) can start this one instead:
//
//   node tools/tarnwick-node.mjs build-web/threads/tarnwick.js [bench ...]
//
// Standard input goes to the engine's input buffer as it arrives (its end
// ends the engine's input), the engine's output to standard output and
// standard error, and its exit status is the process's. The host's folders
// are mounted into the program's file system, so option values and
// arguments that name files (the book, the benchmark's positions, the
// search log) mean the same files as for the native program, relative to
// the working folder.
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const require = createRequire(import.meta.url);
// Bytes handed to the engine per call (they are copied through its stack).
const ChunkBytes = 65536;
// Top-level folders of the host that are not mounted.
const NotMounted = new Set(["dev", "proc", "sys"]);

const [modulePath, ...args] = process.argv.slice(2);
if (!modulePath) {
  process.stderr.write("usage: tarnwick-node.mjs MODULE.js [arguments]\n");
  process.exit(2);
}
const createTarnwick = require(path.resolve(modulePath));

// Mounts the host's top-level folders at the same places and starts in the
// working folder.
function mountHost(module) {
  const FS = module.FS;
  const NODEFS = FS.filesystems.NODEFS;
  for (const name of fs.readdirSync("/")) {
    if (NotMounted.has(name)) continue;
    let stat;
    try {
      stat = fs.statSync("/" + name);
    } catch {
      continue;
    }
    if (!stat.isDirectory()) continue;
    const at = "/" + name;
    try {
      if (!FS.analyzePath(at).exists) FS.mkdir(at);
      FS.mount(NODEFS, { root: at }, at);
    } catch {
      // A folder the program keeps for itself (its /tmp, /home) stays.
    }
  }
  try {
    FS.chdir(process.cwd());
  } catch {
    // The working folder is not reachable: the program's own stays.
  }
}

const early = [];
let engine = null;
let inputEnded = false;

// Hands bytes to the engine, in pieces.
function give(bytes) {
  for (let at = 0; at < bytes.length; at += ChunkBytes) {
    const piece = bytes.subarray(at, Math.min(bytes.length, at + ChunkBytes));
    engine.ccall("tarnwick_input", null, ["array", "number"], [piece, piece.length]);
  }
}

process.stdin.on("data", (chunk) => (engine ? give(chunk) : early.push(chunk)));
process.stdin.on("end", () => {
  inputEnded = true;
  if (engine) engine.ccall("tarnwick_end_input", null, [], []);
});
process.stdin.on("error", () => process.stdin.emit("end"));

// The engine's standard output and error byte for byte (not as text lines,
// which would lose NUL and bytes that are not UTF-8), written out at each
// newline and when the program ends.
function byteSink(stream) {
  const bytes = [];
  return {
    put(b) {
      bytes.push(b & 255);
      if (b === 10) this.flush();
    },
    flush() {
      const data = Buffer.from(bytes);
      bytes.length = 0;
      for (let at = 0; at < data.length; ) {
        try {
          at += fs.writeSync(stream.fd, data, at);
        } catch (error) {
          if (error.code !== "EAGAIN") throw error;  // a full pipe: try again
        }
      }
    },
  };
}
const out = byteSink(process.stdout), err = byteSink(process.stderr);
process.on("exit", () => (out.flush(), err.flush()));

const program = {
  arguments: args,
  // Read here: the module's own loader would fetch() a path.
  wasmBinary: fs.readFileSync(path.resolve(modulePath).replace(/\.js$/, ".wasm")),
  preRun: [
    (module) => {
      module.FS.init(null, (b) => out.put(b), (b) => err.put(b));
      mountHost(module);
    },
  ],
  onRuntimeInitialized() {
    engine = program;
    for (const chunk of early) give(chunk);
    early.length = 0;
    if (inputEnded) engine.ccall("tarnwick_end_input", null, [], []);
  },
  onExit: (status) => process.exit(status),
};
createTarnwick(program).catch((error) => {
  process.stderr.write(`tarnwick-node: ${error && error.message ? error.message : error}\n`);
  process.exit(1);
});
