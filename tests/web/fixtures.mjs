// Data sets for the browser tests and the benchmark, and the native
// program's answers to compare the page with.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const examples = path.join(repo, "examples");
export const native = path.resolve(process.env.TOWERFLUX_NATIVE_BUILD ?? path.join(repo, "build"));

export function scratch(prefix = "towerflux-page-") {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A tower data file of `hours` hours in the example's format (2I3,7F8.2):
// days 1 to 365 over and over, a diurnal cycle with a lapse between 2 and
// 10 m in the middle of the day, modest winds, so that about a third of the
// hours are unstable and no hour reaches 400 W/m².
export function towerHours(hours) {
  const field = (value) => value.toFixed(2).padStart(8);
  const lines = new Array(hours);
  for (let k = 0; k < hours; k++) {
    const day = (Math.floor(k / 24) % 365) + 1, hour = (k % 24) + 1;
    const season = 10 * Math.sin((2 * Math.PI * (day - 100)) / 365);
    const sun = Math.max(0, Math.sin((Math.PI * (hour - 6)) / 14));
    const T2 = 283 + season + 6 * sun - 2 * (1 - sun);
    const lapse = sun > 0.3 ? 1.6 * sun : -0.6;  // T1 - T2
    const U1 = 1.5 + 0.8 * Math.sin(k / 7.3) ** 2, U2 = U1 * 1.6;
    const values = [T2 + lapse, U1, T2, 1013 - season / 2, U2, T2 - 0.3 * lapse, T2 + 1.5 * lapse];
    lines[k] = `${String(day).padStart(3)}${String(hour).padStart(3)}${values.map(field).join("")}\r\n`;
  }
  return lines.join("");
}

// Writes KVBMET.INP (the example's) and TOWER.MET (given text) into a new
// directory; returns its paths.
export function dataSet(towerText, dir = scratch()) {
  fs.copyFileSync(path.join(examples, "KVBMET.INP"), path.join(dir, "KVBMET.INP"));
  fs.writeFileSync(path.join(dir, "TOWER.MET"), towerText);
  return { dir, control: path.join(dir, "KVBMET.INP"), tower: path.join(dir, "TOWER.MET") };
}

// One native program on copies of the files: {status, stdout, stderr,
// files} with every file it left beside its input.
export function runNative(tool, args, inputs, answer = "") {
  const dir = scratch("towerflux-native-");
  try {
    for (const [name, source] of Object.entries(inputs)) fs.copyFileSync(source, path.join(dir, name));
    const result = spawnSync(path.join(native, tool), args, {
      cwd: dir, input: answer, maxBuffer: 1 << 30,
    });
    if (result.error) throw result.error;
    const files = {};
    for (const name of fs.readdirSync(dir)) {
      if (!(name in inputs)) files[name] = fs.readFileSync(path.join(dir, name));
    }
    return { status: result.status, stdout: result.stdout, stderr: result.stderr, files };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The native run with the answer the page types (the answer and a line end),
// and the dump of its output file.
export function nativeRun(set, answer) {
  const inputs = { "KVBMET.INP": set.control, "TOWER.MET": set.tower };
  const run = runNative("towerflux", [], inputs, `${answer}\n`);
  const name = Object.keys(run.files).find((file) => /^TOWER\.(ASC|BIN)$/.test(file));
  if (name) {
    const dir = scratch("towerflux-dump-");
    fs.writeFileSync(path.join(dir, name), run.files[name]);
    run.csv = runNative("towerflux-dump", [name], { [name]: path.join(dir, name) }).stdout;
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return { ...run, output: name };
}

export function nativeCheck(set, args = []) {
  return runNative("towerflux-check", [...args, "KVBMET.INP", "TOWER.MET"],
                   { "KVBMET.INP": set.control, "TOWER.MET": set.tower });
}

export const example = { control: path.join(examples, "KVBMET.INP"), tower: path.join(examples, "TOWER.MET") };
