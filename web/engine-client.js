// The page's side of the engine's worker: one request at a time, each
// answered by a promise; a run can be stopped, which ends the worker, and
// the next request starts a fresh one.

export class Engine {
  constructor(url = new URL("./worker.js", import.meta.url)) {
    this.url = url;
    this.worker = null;
    this.pending = new Map();  // id -> {resolve, reject, onProgress}
    this.nextId = 1;
  }

  // {type: "check", files, args} or {type: "run", files, answer}; resolves
  // to the worker's "done" message.
  request(message, onProgress = null) {
    const worker = this.start();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress });
      worker.postMessage({ ...message, id });
    });
  }

  // Ends whatever the worker is doing: every pending request is refused.
  stop() {
    if (this.worker === null) return;
    this.worker.terminate();
    this.worker = null;
    const pending = [...this.pending.values()];
    this.pending.clear();
    for (const { reject } of pending) reject(new EngineStopped());
  }

  start() {
    if (this.worker !== null) return this.worker;
    const worker = new Worker(this.url, { type: "module" });
    worker.addEventListener("message", (event) => this.answer(event.data));
    worker.addEventListener("error", (event) => {
      // A worker that cannot load (its script or the module) fails every
      // request it holds; the next request tries a fresh one.
      event.preventDefault();
      this.fail(`the engine could not start: ${event.message ?? "its script did not load"}`);
    });
    this.worker = worker;
    return worker;
  }

  answer(message) {
    const waiting = this.pending.get(message.id);
    if (!waiting) return;
    if (message.type === "progress") {
      waiting.onProgress?.(message.done, message.total);
      return;
    }
    this.pending.delete(message.id);
    if (message.type === "done") waiting.resolve(message);
    else waiting.reject(new Error(message.message));
  }

  fail(text) {
    const pending = [...this.pending.values()];
    this.pending.clear();
    this.worker?.terminate();
    this.worker = null;
    for (const { reject } of pending) reject(new Error(text));
  }
}

export class EngineStopped extends Error {
  constructor() {
    super("stopped");
    this.name = "EngineStopped";
  }
}
