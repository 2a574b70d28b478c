// The page's engine against the native program: 10^6 hours through the
// engine module in node (its memory file system, as in the page) against
// build/towerflux on the same data, and a year checked, run and dumped for
// the plot, as the page does once both files are chosen.
//
//   node bench/web-benchmark.mjs [--rounds N] [--hours N] [--native PATH]
//                                [--generator PATH] [--site DIR]
//
// Defaults: 3 rounds, 10^6 hours, build/towerflux, the data generator of
// the test build (build/towerflux-test-generator, made from
// bench/generate-tower.cpp) or of the timing kit, build-web/site (run
// web/build.sh first). Every run of the engine must give the native
// program's bytes (console, output file); the table gives median times and
// the targets: the engine within 3 times the native time at 10^6 hours, a
// year checked, run and dumped within 0.5 s once the module is loaded.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const options = { rounds: 3, hours: 1000000, native: join(repo, 'build/towerflux'), site: join(repo, 'build-web/site') };
const generators = [join(repo, 'build/towerflux-test-generator'), join(repo, 'build-bench/bench/generate-tower')];
options.generator = generators.find((g) => existsSync(g)) ?? generators[0];
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || i + 1 >= process.argv.length) {
    console.error(`web-benchmark: unknown option ${process.argv[i]}`);
    process.exit(2);
  }
  options[name] = typeof options[name] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => (ms / 1000).toFixed(3);
const answerBytes = (answer) => new TextEncoder().encode(`${answer}\r\n`);
const outputName = (answer) => (answer === 1 ? 'TOWER.ASC' : 'TOWER.BIN');
const sameBytes = (a, b) => a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

function generate(hours) {
  const dir = mkdtempSync(join(tmpdir(), 'towerflux-web-bench-'));
  const made = spawnSync(options.generator, ['--hours', String(hours), '--dir', dir], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`the generator failed: ${made.stderr}`);
  return dir;
}

// One native run in dir: its time, console and output file.
function runNative(dir, answer) {
  rmSync(join(dir, outputName(answer)), { force: true });
  const start = performance.now();
  const run = spawnSync(options.native, [], { cwd: dir, input: answerBytes(answer), maxBuffer: 1 << 28 });
  const ms = performance.now() - start;
  if (run.status !== 0) throw new Error(`the native program ended with status ${run.status}`);
  return { ms, stdout: run.stdout, file: readFileSync(join(dir, outputName(answer))) };
}

// The engine as the page's worker takes it, with its module's bytes given
// (node's own fetch cannot load them from a path).
async function loadEngine() {
  globalThis.require = createRequire(import.meta.url);
  globalThis.__dirname = options.site;
  const { default: createTowerfluxEngine } = await import(join(options.site, 'engine.js'));
  return createTowerfluxEngine({ wasmBinary: readFileSync(join(options.site, 'engine.wasm')) });
}

function placeInputs(engine, directory, dir) {
  engine.FS.mkdir(directory);
  for (const name of ['KVBMET.INP', 'TOWER.MET'])
    engine.FS.writeFile(`${directory}/${name}`, readFileSync(join(dir, name)));
}

function runEngine(engine, directory, answer) {
  try {
    engine.FS.unlink(`${directory}/${outputName(answer)}`);
  } catch {
    // none yet
  }
  const start = performance.now();
  const run = engine.runCommand(['towerflux'], { directory, stdin: answerBytes(answer) });
  const ms = performance.now() - start;
  if (run.status !== 0) throw new Error(`the engine's run ended with status ${run.status}`);
  return { ms, stdout: run.stdout, file: engine.FS.readFile(`${directory}/${outputName(answer)}`) };
}

const loadStart = performance.now();
const engine = await loadEngine();
const loadMs = performance.now() - loadStart;

const rows = [];
let failed = false;
const big = generate(options.hours);
placeInputs(engine, '/big', big);
for (const answer of [1, 2]) {
  const native = [], web = [];
  for (let round = 0; round < options.rounds; ++round) {
    const n = runNative(big, answer);
    const w = runEngine(engine, '/big', answer);
    if (!sameBytes(n.stdout, w.stdout) || !sameBytes(n.file, w.file)) {
      console.error(`web-benchmark: answer ${answer}: the engine's bytes differ from the native program's`);
      failed = true;
    }
    native.push(n.ms);
    web.push(w.ms);
  }
  const ratio = median(web) / median(native);
  rows.push([`${options.hours} hours, ${outputName(answer)}`, seconds(median(native)), seconds(median(web)),
             ratio.toFixed(2), ratio <= 3 ? 'ok (at most 3)' : 'MISS (at most 3)']);
}
rmSync(big, { recursive: true, force: true });

// A year: the check's findings and account, the run, the CSV of its hours.
const year = generate(8760);
placeInputs(engine, '/year', year);
const yearTimes = { check: [], run: [], dump: [], all: [] };
for (let round = 0; round < options.rounds; ++round) {
  let start = performance.now();
  const check = engine.runCommand(['towerflux-check'], { directory: '/year' });
  const checkMs = performance.now() - start;
  const run = runEngine(engine, '/year', 2);
  start = performance.now();
  const dump = engine.runCommand(['towerflux-dump', 'TOWER.BIN'], { directory: '/year' });
  const dumpMs = performance.now() - start;
  if (check.status !== 0 || dump.status !== 0 || dump.stdout.length === 0) {
    console.error('web-benchmark: the year did not check, run and dump cleanly');
    failed = true;
  }
  yearTimes.check.push(checkMs);
  yearTimes.run.push(run.ms);
  yearTimes.dump.push(dumpMs);
  yearTimes.all.push(checkMs + run.ms + dumpMs);
}
rmSync(year, { recursive: true, force: true });
const yearAll = median(yearTimes.all);

console.log(`engine: ${options.site}, loaded and compiled in ${seconds(loadMs)} s; native: ${options.native}; ` +
            `node ${process.version}; ${options.rounds} rounds, medians in seconds`);
console.log('| case | native | engine | engine / native | target |');
console.log('|---|---|---|---|---|');
for (const row of rows) console.log(`| ${row.join(' | ')} |`);
console.log(`| a year (8760 hours): check ${seconds(median(yearTimes.check))}, run ${seconds(median(yearTimes.run))}, ` +
            `dump ${seconds(median(yearTimes.dump))} | | ${seconds(yearAll)} | | ` +
            `${yearAll < 500 ? 'ok' : 'MISS'} (under 0.5) |`);
process.exit(failed ? 1 : 0);
