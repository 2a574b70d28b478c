// The page: a plain view over the engine's worker. It keeps the two chosen
// files, asks the worker to check them as soon as both are there and to run
// them on a click, and shows what comes back. Every text that comes from a
// file or from the program is put into the page as text, never as markup.
import { Engine, EngineStopped } from "./engine-client.js";
import {
  failedField, lineBytes, markedColumns, markedPieces, parseFindings, parseRecordFields,
  recordRanges,
} from "./findings.js";
import { Plot, QUANTITIES } from "./plot.js";
import { shortestReal } from "./results.js";

const CONTROL = "KVBMET.INP";
const TOWER = "TOWER.MET";
const ANSWERS = { ascii: "1", binary: "2" };

const $ = (id) => document.getElementById(id);
const engine = new Engine();
const chosen = { [CONTROL]: null, [TOWER]: null };  // Blob (a File, or the example's)
let checked = 0;         // the number of the latest check asked for
let running = false;
let ran = null;          // {files, hours} of the last run that ended
const urls = [];         // object URLs of the downloads on show

function element(tag, { className, text, attributes } = {}, ...children) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  for (const [name, value] of Object.entries(attributes ?? {})) node.setAttribute(name, value);
  node.append(...children);
  return node;
}

function say(id, text, tone = "") {
  const node = $(id);
  node.textContent = text;
  node.dataset.tone = tone;
}

// ---- choosing the files ----

function choose(name, blob, shownName) {
  chosen[name] = blob;
  $(name === CONTROL ? "control-name" : "tower-name").textContent = shownName ?? "";
  updateButtons();
  checkChosen();
}

function bothChosen() {
  return chosen[CONTROL] !== null && chosen[TOWER] !== null;
}

function chosenFiles() {
  return { [CONTROL]: chosen[CONTROL], [TOWER]: chosen[TOWER] };
}

function updateButtons() {
  for (const id of ["run-ascii", "run-binary"]) $(id).disabled = running || !bothChosen();
  $("cancel").disabled = !running;
}

function listenForFiles() {
  for (const [id, name] of [["control-file", CONTROL], ["tower-file", TOWER]]) {
    $(id).addEventListener("change", (event) => {
      const file = event.target.files[0] ?? null;
      choose(name, file, file ? `${file.name}, ${file.size} bytes` : "");
    });
  }
  // Files dropped anywhere on the page go by their names; the browser would
  // otherwise open a dropped file in place of the page.
  const zone = $("drop-zone");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    zone.classList.add("dropping");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) zone.classList.remove("dropping");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    zone.classList.remove("dropping");
    dropFiles([...(event.dataTransfer?.files ?? [])]);
  });
  $("load-example").addEventListener("click", loadExample);
}

export function dropFiles(files) {
  const unknown = [];
  for (const file of files) {
    const name = [CONTROL, TOWER].find((known) => known === file.name.toUpperCase());
    if (name) {
      $(name === CONTROL ? "control-file" : "tower-file").value = "";
      choose(name, file, `${file.name}, ${file.size} bytes (dropped)`);
    } else {
      unknown.push(file.name);
    }
  }
  say("data-status", unknown.length === 0 ? "" :
    `Not taken: ${unknown.join(", ")}. A dropped file must be named KVBMET.INP or TOWER.MET ` +
    "(in any case); a file of another name can be chosen with the inputs above.", "warning");
}

async function loadExample() {
  say("data-status", "Loading the example…");
  try {
    const blobs = await Promise.all([CONTROL, TOWER].map(async (name) => {
      const response = await fetch(`examples/${name}`);
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return response.blob();
    }));
    $("control-file").value = "";
    $("tower-file").value = "";
    chosen[CONTROL] = blobs[0];
    $("control-name").textContent = `the example's ${CONTROL}, ${blobs[0].size} bytes`;
    choose(TOWER, blobs[1], `the example's ${TOWER}, ${blobs[1].size} bytes`);
    say("data-status", "");
  } catch (error) {
    say("data-status", `The example could not be loaded: ${error.message}`, "error");
  }
}

// ---- the check ----

async function checkChosen() {
  if (!bothChosen()) return;
  const number = ++checked;
  const stale = () => number !== checked;
  document.body.dataset.asked = String(number);
  const files = chosenFiles();
  say("check-status", "Checking…");
  performance.mark("towerflux:check-start");
  $("findings").replaceChildren();
  $("findings-more").replaceChildren();
  $("account").textContent = "";
  try {
    const done = await engine.request({ type: "check", files });
    if (stale()) return;
    const { findings, more, other } = parseFindings(done.report);
    const records = await recordsOf(findings, files);
    if (stale()) return;
    const failed = failedField(done.console);
    const items = showFindings(findings, records, failed, more, other);
    $("account").textContent = done.console;
    const warnings = findings.filter((f) => f.severity === "warning").length + more.length;
    const verdict = done.status === 0 ? "the run would end normally"
      : done.status === 1 && findings.some((f) => f.severity === "error")
        ? "the run would stop with the report shown below"
        : `the check ended with exit status ${done.status}`;
    say("check-status", `Checked: ${findings.length === 0 ? "no findings" :
      `${findings.length} finding${findings.length === 1 ? "" : "s"} shown`}; ${verdict}.`,
        done.status === 0 ? (warnings ? "warning" : "ok") : "error");
    performance.mark("towerflux:check-end", { detail: done.seconds });
    // What was checked, for scripts that drive the page.
    document.body.dataset.checkedSizes = `${files[CONTROL].size},${files[TOWER].size}`;
    document.body.dataset.checked = String(number);
    await markFields(findings, records, files, items, stale);
  } catch (error) {
    if (stale() || error instanceof EngineStopped) return;
    say("check-status", `The check could not be made: ${error.message}`, "error");
    document.body.dataset.checked = String(number);
  }
  if (!stale()) document.body.dataset.marked = String(number);
}

// The records the findings stand in: {file: Map(line -> bytes)}.
async function recordsOf(findings, files) {
  const records = {};
  for (const name of [CONTROL, TOWER]) {
    const lines = findings.filter((f) => f.file === name && f.line > 0).map((f) => f.line);
    if (lines.length > 0) records[name] = lineBytes(new Uint8Array(await files[name].arrayBuffer()), lines);
  }
  return records;
}

// The columns a finding marks: an error's field from the account, the
// field that holds a warning's column once the records have been shown, or
// the column alone.
function columnsOf(finding, failed, fieldsOfLine) {
  if (finding.severity === "error" && failed && finding.file === TOWER) return failed;
  return markedColumns(finding, fieldsOfLine);
}

// The findings are shown at once, each warning marking its column; then the
// check is asked to show the records of the tower data that warnings stand
// in, and each one's whole field is marked. Every such request reads the
// whole tower data again, so a long file gets fewer of them.
async function markFields(findings, records, files, items, stale) {
  const warned = findings.filter((f) => f.file === TOWER && f.line > 0 && f.severity === "warning");
  const size = files[TOWER].size;
  const limit = size <= 1 << 20 ? 8 : size <= 8 << 20 ? 2 : 1;
  for (const [first, last] of recordRanges(warned.map((f) => f.line), { limit })) {
    const done = await engine.request({ type: "check", files,
      args: ["--quiet", "--records", `${first}-${last}`] });
    if (stale()) return;
    const fields = parseRecordFields(done.console);
    for (const finding of warned) {
      if (finding.line < first || finding.line > last) continue;
      const item = findingItem(finding, records[TOWER]?.get(finding.line),
                               columnsOf(finding, null, fields.get(finding.line)));
      items.get(finding).replaceWith(item);
      items.set(finding, item);
    }
  }
}

function findingItem(finding, record, columns) {
  const place = [finding.file];
  if (finding.line > 0) place.push(`line ${finding.line}`);
  if (columns && columns.last > columns.first) place.push(`columns ${columns.first}–${columns.last}`);
  else if (finding.column > 0) place.push(`column ${finding.column}`);
  const item = element("li", { className: `finding ${finding.severity}` },
    element("span", { className: "place", text: place.join(", ") }), " ",
    element("span", { className: "severity", text: finding.severity }), " ",
    element("span", { className: "kind", text: finding.kind ?? "" }), " ",
    element("span", { className: "message", text: finding.message }));
  Object.assign(item.dataset, { file: finding.file, line: finding.line, column: finding.column,
                                severity: finding.severity, kind: finding.kind ?? "" });
  if (record) item.append(recordView(record, columns));
  return item;
}

// Returns the list's items by finding.
function showFindings(findings, records, failed, more, other) {
  const items = new Map(findings.map((finding) => [finding,
    findingItem(finding, records[finding.file]?.get(finding.line), columnsOf(finding, failed, null))]));
  $("findings").replaceChildren(...items.values());
  $("findings-more").replaceChildren(...[...more.map((f) => f.text), ...other]
    .map((text) => element("span", { className: "more-line", text })));
  return items;
}

// The record's text with the marked field, and a line of carets under it
// as the tools draw it.
function recordView(record, columns) {
  const [before, within, after] = markedPieces(record, columns);
  const view = element("pre", { className: "record" },
    element("span", { text: before }),
    element("mark", { text: within }),
    element("span", { text: after }));
  if (columns) {
    view.append("\n", element("span", { className: "carets", attributes: { "aria-hidden": "true" },
      text: " ".repeat([...before].length) + "^".repeat(Math.max(1, [...within].length)) }));
  }
  return view;
}

// ---- the run ----

async function run(form) {
  if (!bothChosen() || running) return;
  running = true;
  updateButtons();
  const files = chosenFiles();
  clearRun();
  const answer = ANSWERS[form];
  say("run-status", `Running with the answer ${answer} (${form === "ascii" ? "ASCII" : "binary"})…`);
  const started = performance.now();
  performance.mark("towerflux:run-start");
  try {
    const done = await engine.request({ type: "run", files, answer }, showProgress);
    performance.mark("towerflux:run-end", { detail: done.seconds });
    $("console").textContent = done.console;
    $("report").textContent = done.report;
    const [output] = Object.keys(done.files);
    const ended = `The run ended with exit status ${done.status} after ` +
      `${((performance.now() - started) / 1000).toFixed(2)} s`;
    const tone = done.status === 0 ? "ok" : "error";
    if (!output) {
      showProgress(1, 1);
      say("run-status", `${ended}; it wrote no output file.`, tone);
      return;
    }
    const file = new Blob([done.files[output]], { type: "application/octet-stream" });
    addDownload("download", output, file, output);
    // The hours for the plot and the CSV come from the dump of the output
    // file, which takes a while of its own on a long run.
    showProgress(null, 1);
    say("run-status", `${ended}; it wrote ${output}. Reading its hours…`, tone);
    const dumped = await engine.request({ type: "dump", files: { [output]: file } });
    performance.mark("towerflux:dump-end", { detail: dumped.seconds });
    showProgress(1, 1);
    addDownload("download-csv", "TOWER.csv", new Blob([dumped.csv], { type: "text/csv" }),
                "the results as CSV");
    ran = { files, hours: dumped.hours };
    plot.setHours(dumped.hours);
    say("run-status", `${ended}; it wrote ${output}, ${dumped.hours.count} hours` +
      `${dumped.report ? ` (the dump: ${dumped.report.trim()})` : ""}.`, tone);
  } catch (error) {
    showProgress(0, 1);
    say("run-status", error instanceof EngineStopped ? "The run was stopped; nothing was kept."
      : `The run could not be made: ${error.message}`, "error");
    if (error instanceof EngineStopped) checkChosen();
  } finally {
    running = false;
    updateButtons();
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
  }
}

function clearRun() {
  showProgress(0, 1);
  $("console").textContent = "";
  $("report").textContent = "";
  $("hour").textContent = "";
  $("plot-readout").textContent = "";
  for (const url of urls.splice(0)) URL.revokeObjectURL(url);
  $("downloads").replaceChildren();
  ran = null;
  plot.setHours({ count: 0, columns: {} });
}

// A value of null shows a bar that tells only that work goes on.
function showProgress(done, total) {
  const progress = $("progress");
  progress.max = total;
  if (done === null) {
    progress.removeAttribute("value");
    $("progress-text").textContent = "";
    return;
  }
  progress.value = done;
  $("progress-text").textContent = total > 0 ? `${Math.floor((100 * done) / total)} %` : "";
}

function addDownload(id, name, blob, what) {
  const url = URL.createObjectURL(blob);
  urls.push(url);
  const box = $("downloads");
  if (box.childElementCount > 0) box.append(" · ");
  box.append(element("a", { text: `Download ${what} (${blob.size} bytes)`,
                            attributes: { id, href: url, download: name } }));
}

// ---- the plot and its hours ----

const plot = new Plot($("plot"), { onCursor: showCursor, onPick: showHour });

function showCursor(index, quantity) {
  const columns = ran?.hours?.columns;
  if (!columns) return;
  const { name, unit } = QUANTITIES[quantity];
  $("plot-readout").textContent = `record ${index + 1}: day ${columns.day[index]} hour ` +
    `${columns.hour[index]}, ${name} ${shortestReal(columns[quantity][index])} ${unit}`;
}

let hourAsked = 0;
async function showHour(index) {
  const columns = ran?.hours?.columns;
  if (!columns) return;
  const number = ++hourAsked;
  const day = columns.day[index], hour = columns.hour[index];
  $("hour").textContent = `Computing day ${day} hour ${hour}…`;
  try {
    const done = await engine.request({ type: "check", files: ran.files,
      args: ["--quiet", "--hour", String(day), String(hour)] });
    if (number === hourAsked) $("hour").textContent = done.console || done.report;
  } catch (error) {
    if (number === hourAsked && !(error instanceof EngineStopped)) {
      $("hour").textContent = `The hour could not be shown: ${error.message}`;
    }
  }
}

function listenForRuns() {
  $("run-ascii").addEventListener("click", () => run("ascii"));
  $("run-binary").addEventListener("click", () => run("binary"));
  $("cancel").addEventListener("click", () => engine.stop());
  $("quantity").addEventListener("change", (event) => plot.setQuantity(event.target.value));
  $("zoom-in").addEventListener("click", () => plot.zoom(2));
  $("zoom-out").addEventListener("click", () => plot.zoom(0.5));
  $("zoom-all").addEventListener("click", () => plot.showAll());
}

listenForFiles();
listenForRuns();
updateButtons();
engine.start();
plot.setQuantity($("quantity").value);
document.body.dataset.ready = "true";
