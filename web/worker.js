// The engine's worker: the program, its check and the dump of its output,
// one WebAssembly module called again and again, one request at a time.
//
// In:  {type: "check", id, files, args}   towerflux-check [args] on the files
//      {type: "run", id, files, answer}   towerflux with the answer typed at
//                                         its question
//      {type: "dump", id, files}          towerflux-dump of the one output
//                                         file given
// Out: {type: "progress", id, done, total}  bytes of TOWER.MET read so far
//      {type: "done", id, status, console, report, files, seconds}, and for
//        a dump csv (its bytes) and hours ({count, columns}, results.js)
//      {type: "failed", id, message}       the engine itself broke
//
// files maps a file name to a Blob or the bytes; the program sees them under
// those names in a directory of their own, which goes when the call ends, so
// no file of one call is ever seen by the next.
import createEngine from "./engine.js";
import { parseCsv } from "./results.js";

const utf8 = new TextDecoder("utf-8");

// The run under way, whose reads of TOWER.MET tell its progress:
// {path, total, posted, step, report}, or null.
let watched = null;

async function startEngine() {
  const module = await createEngine();
  // The program reads TOWER.MET in blocks from start to end, so the place
  // of its last read tells how far the run has come; the run itself stays
  // one call, as it must to give the program's bytes.
  module.onFileRead = (path, position) => {
    if (watched === null || path !== watched.path) return;
    if (position - watched.posted >= watched.step || position === watched.total) {
      watched.posted = position;
      watched.report(position, watched.total);
    }
  };
  return module;
}

// The module is made as soon as the worker starts, so that the page's first
// request does not wait for the WebAssembly to compile.
let engine = startEngine();
engine.catch(() => {});  // told to the request that meets it
let jobs = 0;

// One command on the files in a directory of its own; its standard input
// is the answer's bytes, a pipe and not a terminal, as when an answer is
// piped to the native program. Returns {status, stdout, stderr, files},
// files holding what the command left beside its input.
function call(module, args, files, answer = new Uint8Array(0), onProgress = null) {
  const FS = module.FS;
  const dir = `/job/${++jobs}`;
  if (!FS.analyzePath("/job").exists) FS.mkdir("/job");
  FS.mkdir(dir);
  try {
    for (const [name, bytes] of files) FS.writeFile(`${dir}/${name}`, bytes);
    const tower = files.get("TOWER.MET");
    watched = onProgress && tower
      ? { path: `${dir}/TOWER.MET`, total: tower.length, posted: 0,
          step: Math.max(1024, Math.floor(tower.length / 200)), report: onProgress }
      : null;
    const outcome = module.runCommand(args, { stdin: answer, directory: dir });
    const left = {};
    for (const name of FS.readdir(dir)) {
      if (name === "." || name === ".." || files.has(name)) continue;
      left[name] = FS.readFile(`${dir}/${name}`);
    }
    return { ...outcome, files: left };
  } finally {
    watched = null;
    FS.chdir("/");
    for (const name of FS.readdir(dir)) {
      if (name !== "." && name !== "..") FS.unlink(`${dir}/${name}`);
    }
    FS.rmdir(dir);
  }
}

async function bytesOf(files) {
  const named = new Map();
  for (const [name, value] of Object.entries(files ?? {})) {
    named.set(name, value instanceof Blob ? new Uint8Array(await value.arrayBuffer()) : value);
  }
  return named;
}

async function handle(message) {
  engine ??= startEngine();
  const module = await engine.catch((error) => {
    engine = null;  // the next request tries again
    throw error;
  });
  const files = await bytesOf(message.files);
  if (message.type === "check") {
    const started = performance.now();
    const got = call(module, ["towerflux-check", ...(message.args ?? [])], files);
    return { status: got.status, console: utf8.decode(got.stdout), report: utf8.decode(got.stderr),
             files: got.files, seconds: { check: (performance.now() - started) / 1000 } };
  }
  if (message.type === "run") {
    const answer = new TextEncoder().encode(`${message.answer}\n`);
    const progress = (done, total) => postMessage({ type: "progress", id: message.id, done, total });
    const started = performance.now();
    const got = call(module, ["towerflux"], files, answer, progress);
    return { status: got.status, console: utf8.decode(got.stdout), report: utf8.decode(got.stderr),
             files: got.files, seconds: { program: (performance.now() - started) / 1000 } };
  }
  if (message.type === "dump") {
    // The output file as the program left it; the records before a break
    // in its layout are still given.
    const [name] = files.keys();
    const started = performance.now();
    const got = call(module, ["towerflux-dump", name], files);
    const dumped = performance.now();
    const hours = parseCsv(got.stdout);
    return { status: got.status, console: "", report: utf8.decode(got.stderr), files: {},
             csv: got.stdout, hours,
             seconds: { dump: (dumped - started) / 1000, parse: (performance.now() - dumped) / 1000 } };
  }
  throw new Error(`unknown request ${message.type}`);
}

function transferables(reply) {
  const list = Object.values(reply.files ?? {}).map((bytes) => bytes.buffer);
  if (reply.csv) list.push(reply.csv.buffer);
  if (reply.hours) list.push(...Object.values(reply.hours.columns).map((column) => column.buffer));
  return list;
}

// Requests are taken strictly one after the other: the module has one
// memory and one current directory.
let queue = Promise.resolve();
addEventListener("message", (event) => {
  const message = event.data;
  queue = queue.then(async () => {
    try {
      const reply = await handle(message);
      postMessage({ type: "done", id: message.id, ...reply }, transferables(reply));
    } catch (error) {
      // A module that threw out of a call may be left broken: the next
      // request gets a fresh one.
      engine = null;
      postMessage({ type: "failed", id: message.id, message: String(error?.message ?? error) });
    }
  });
});
