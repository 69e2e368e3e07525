// The engine's client: one engine in its Web Worker (engine-worker.js),
// driven over UCI. Replies are matched to the command that asked for them,
// and at most one search runs at a time: a new search stops the one before
// and waits for its best move first.

export class Engine {
  // onLine sees every line the engine writes; onProblem(text) gets what
  // went wrong with the worker or the engine's standard error. boot is the
  // worker the page started before its modules loaded ({worker, early}: its
  // messages so far), if any.
  constructor(variant, { onLine = () => {}, onProblem = () => {}, boot = null } = {}) {
    this.waiters = [];
    this.search = null;
    this.requests = 0;  // searches and option changes asked for
    this.options = new Map();  // the values last set
    this.onLine = onLine;
    this.onProblem = onProblem;
    this.worker = boot ? boot.worker : new Worker("engine-worker.js");
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => onProblem("The engine could not start: " + (event.message || "worker error"));
    if (boot) for (const data of boot.early.splice(0)) this.receive(data);
    else this.worker.postMessage({ variant });
  }

  send(line) {
    this.worker.postMessage({ line });
  }

  receive(data) {
    if (data.type === "error") return this.onProblem("The engine stopped: " + data.message);
    if (data.type === "exit") return data.status !== 0 && this.onProblem(`The engine has ended (status ${data.status}).`);
    if (data.type !== "line") return;
    const line = data.line;
    // The engine's standard error: its messages about itself, shown as they are.
    if (data.error) return this.onProblem("The engine says: " + line);
    this.onLine(line);
    if (line.startsWith("info ") && this.search) this.search.onInfo(parseInfo(line));
    else if (line.startsWith("bestmove") && this.search) {
      const search = this.search;
      this.search = null;
      search.resolve(line.split(/\s+/)[1]);
    } else {
      const i = this.waiters.findIndex((w) => w.test(line));
      if (i >= 0) this.waiters.splice(i, 1)[0].resolve(line);
    }
  }

  // Sends a command and waits for the line that answers it.
  ask(line, test) {
    return new Promise((resolve) => {
      this.waiters.push({ test, resolve });
      this.send(line);
    });
  }

  async start() {
    await this.ask("uci", (l) => l === "uciok");
    await this.ask("isready", (l) => l === "readyok");
  }

  // Searches position (a "position" command) with go; onInfo sees each
  // parsed info line. Gives the best move, or null when it was stopped for
  // another search or an option (the last one asked for runs).
  async go(position, go, onInfo) {
    const mine = ++this.requests;
    await this.stop();
    if (mine !== this.requests || this.search) return null;
    return new Promise((resolve) => {
      this.search = { onInfo, resolve };
      this.send(position);
      this.send(go);
    });
  }

  // Stops the search running, if any, and waits for its best move.
  async stop() {
    const search = this.search;
    if (!search) return;
    if (!search.stopped) {
      search.stopped = new Promise((resolve) => {
        const old = search.resolve;
        search.onInfo = () => {};
        search.resolve = (move) => { old(null); resolve(move); };
      });
      this.send("stop");
    }
    await search.stopped;
  }

  // Sets options ({name: value}) that differ from the values last set,
  // after stopping the search; resolves once the engine has taken them.
  async setOptions(values) {
    const changed = Object.entries(values).filter(([name, value]) => this.options.get(name) !== String(value));
    if (!changed.length) return;
    ++this.requests;
    await this.stop();
    for (const [name, value] of changed) {
      this.options.set(name, String(value));
      this.send(`setoption name ${name} value ${value}`);
    }
    await this.ask("isready", (l) => l === "readyok");
  }
}

// The fields of an "info" line.
export function parseInfo(line) {
  const t = line.split(/\s+/);
  const info = {};
  for (let i = 1; i < t.length; i++) {
    switch (t[i]) {
      case "depth": case "seldepth": case "multipv": case "nodes": case "nps": case "time": case "hashfull":
        info[t[i]] = Number(t[++i]);
        break;
      case "score":
        if (t[i + 1] === "cp") info.cp = Number(t[i + 2]);
        else if (t[i + 1] === "mate") info.mate = Number(t[i + 2]);
        i += 2;
        if (t[i + 1] === "lowerbound" || t[i + 1] === "upperbound") info.bound = t[++i];
        break;
      case "pv":
        info.pv = t.slice(i + 1).filter((m) => m);
        i = t.length;
        break;
      case "currmove": case "currmovenumber": case "string": case "currline":
        i = t.length;  // no score or pv follows
        break;
    }
  }
  return info;
}
