// A reporter for node's test runner that prints only what failed: for each
// failing test its suites and name, where it is, its error message in full
// (the page tests add the page's state to theirs), the values compared when
// the message leaves them out, and the lines of the project's files on the
// way to the failure (a helper's, then the test's). For a test file that
// fails as a whole (one that does not load), the end of what it printed on
// its standard error.
// Nothing when every test passes. tools/run-tests uses it beside the TAP
// reporter:
//
//   node --test --test-reporter=tap --test-reporter-destination=LOG \
//     --test-reporter=tools/test-failures.mjs --test-reporter-destination=stdout FILES
import path from "node:path";
import { inspect } from "node:util";

// The most of a compared value that is printed, and of a file's standard
// error.
const ValueChars = 2000;
const StderrLines = 30;

const indent = (text, by = "    ") => String(text).replace(/\n/g, "\n" + by);
const relative = (file) => (file && file.startsWith("/") ? path.relative(process.cwd(), file) : file);
const short = (text) => (text.length > ValueChars ? text.slice(0, ValueChars) + ` … (${text.length} characters)` : text);
const shown = (value) => short(typeof value === "string" ? value : inspect(value, { depth: 6, breakLength: 120 }));

// The places of the stack in the project (not in node or a package), the
// innermost first.
function places(error) {
  const out = [];
  let last = null;
  for (const line of String((error && error.stack) || "").split("\n")) {
    const m = /(?:^|[\s(])(?:file:\/\/)?(\/[^\s()]+):(\d+):\d+\)?$/.exec(line.trim());
    if (!m || m[1].includes("/node_modules/")) continue;
    const file = relative(m[1]);
    out.push(file === last ? m[2] : `${file}:${m[2]}`);
    last = file;
  }
  return out.slice(0, 6);
}

function describeFailure(data, names, stderr) {
  const { error } = data.details;
  const kind = error && error.failureType;
  const where = data.file ? ` (${relative(data.file)}${data.line ? ":" + data.line : ""})` : "";
  const lines = [`FAILED: ${[...names, data.name].join(" > ")}${where}`];
  if (kind === "cancelledByParent") {
    lines.push("    not run: an earlier failure stopped it");
    return lines.join("\n") + "\n";
  }
  const cause = error && error.cause !== undefined ? error.cause : error;
  const message = cause instanceof Error ? cause.message : shown(cause);
  lines.push("    " + indent(message || String(cause)));
  // A comparison with a message of the test's own (assert.ok's "==" has
  // nothing more to say).
  if (cause && cause.code === "ERR_ASSERTION" && cause.generatedMessage === false && cause.operator !== "==") {
    lines.push("    actual:   " + indent(shown(cause.actual), "      "));
    if (cause.expected !== undefined) lines.push("    expected: " + indent(shown(cause.expected), "      "));
  }
  const at = places(cause);
  if (at.length) lines.push("    at " + at.join(" < "));
  if (data.name === data.file && stderr) {
    lines.push("    its standard error:", ...stderr.trimEnd().split("\n").slice(-StderrLines).map((l) => "      " + l));
  }
  return lines.join("\n") + "\n";
}

export default async function* testFailures(source) {
  // The names of the suites around the test running, file by file (files
  // run side by side).
  const open = new Map();
  const stderr = new Map();
  let failed = 0, notRun = 0;
  for await (const event of source) {
    const data = event.data || {};
    const stack = open.get(data.file) || [];
    open.set(data.file, stack);
    if (event.type === "test:start") {
      stack.length = data.nesting;
      stack.push(data.name);
    } else if (event.type === "test:stderr") {
      stderr.set(data.file, (stderr.get(data.file) || "") + data.message);
    } else if (event.type === "test:fail") {
      const error = data.details && data.details.error;
      // A suite fails when a test in it failed: that test is reported.
      if (error && error.failureType === "subtestsFailed") continue;
      if (error && error.failureType === "cancelledByParent") notRun++;
      else failed++;
      yield describeFailure(data, stack.slice(0, data.nesting), stderr.get(data.file));
    }
  }
  if (failed || notRun) yield `${failed} failed${notRun ? `, ${notRun} not run` : ""}\n`;
}
