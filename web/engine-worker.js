// The engine's Web Worker. The page posts {variant} once ("threads" on a
// cross-origin isolated page, else "single"), then {line} for each UCI
// command; the worker posts {type: "line", line} for each line the engine
// writes (standard output and standard error), {type: "ready"} when the
// engine has started and {type: "exit", status} or {type: "error", message}
// when it ends. Lines go to the engine's own input buffer, where its command
// loop reads them as from a pipe; nothing here reads or answers UCI.
"use strict";

let engine = null;
const early = [];
const encoder = new TextEncoder();

function give(line) {
  const bytes = encoder.encode(line + "\n");
  engine.ccall("tarnwick_input", null, ["array", "number"], [bytes, bytes.length]);
}

function start(variant) {
  const folder = new URL("engine/" + (variant === "threads" ? "threads" : "single") + "/", self.location.href).href;
  importScripts(folder + "tarnwick.js");
  const program = {
    locateFile: (name) => folder + name,
    // The helpers' workers load the engine's script from here.
    mainScriptUrlOrBlob: folder + "tarnwick.js",
    print: (line) => postMessage({ type: "line", line }),
    printErr: (line) => postMessage({ type: "line", line, error: true }),
    onRuntimeInitialized() {
      engine = program;
      for (const line of early) give(line);
      early.length = 0;
      postMessage({ type: "ready" });
    },
    onExit: (status) => postMessage({ type: "exit", status }),
  };
  self.createTarnwick(program).catch((error) => postMessage({ type: "error", message: String(error && error.message || error) }));
}

onmessage = (event) => {
  const data = event.data || {};
  if (data.variant) start(data.variant);
  else if (typeof data.line === "string") engine ? give(data.line) : early.push(data.line);
};
