// The page's engine, one module for every command: each command run again
// and again in the same module gives the native program's bytes every time
// (standard output, standard error, exit status, the files it leaves),
// whatever ran before it, a report, a refused command line or a read of
// standard input to its end among them.
//
//   node --test tests/web/engine-calls.test.mjs
//
// Wants build-web/site (web/build.sh) and the native build/ (the tests
// preset); TOWERFLUX_WEB_SITE and TOWERFLUX_NATIVE_DIR name others.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.TOWERFLUX_WEB_SITE ?? join(repo, 'build-web/site');
const native = process.env.TOWERFLUX_NATIVE_DIR ?? join(repo, 'build');

const example = {
  'KVBMET.INP': readFileSync(join(repo, 'examples/KVBMET.INP')),
  'TOWER.MET': readFileSync(join(repo, 'examples/TOWER.MET')),
};
// The example with its second record's first value left empty and its
// fourth record cut short: findings for the check, values read as 0.
const faultyTower = (() => {
  const lines = example['TOWER.MET'].toString('latin1').split('\n');
  lines[1] = lines[1].slice(0, 6) + ' '.repeat(8) + lines[1].slice(14);
  lines[3] = lines[3].slice(0, 20);
  return Buffer.from(lines.join('\n'), 'latin1');
})();

const bytes = (text) => Buffer.from(text, 'latin1');

// Each case: the command line, the files before, standard input.
const cases = [
  { name: 'run, answer 1', command: ['towerflux'], files: example, stdin: bytes('1\r\n') },
  { name: 'run, answer 2', command: ['towerflux'], files: example, stdin: bytes('2\r\n') },
  { name: 'run, refused answer', command: ['towerflux'], files: example, stdin: bytes('3\r\n') },
  { name: 'run, no answer', command: ['towerflux'], files: example, stdin: bytes('') },
  { name: 'run, no tower data', command: ['towerflux'], files: { 'KVBMET.INP': example['KVBMET.INP'] },
    stdin: bytes('1\r\n') },
  { name: 'check', command: ['towerflux-check'], files: example },
  { name: 'check, faulty data', command: ['towerflux-check', '--strict'],
    files: { ...example, 'TOWER.MET': faultyTower } },
  { name: 'check, an hour', command: ['towerflux-check', '--hour', '183', '13', '--quiet'], files: example },
  { name: 'check, tower data on standard input', command: ['towerflux-check', 'KVBMET.INP', '-'],
    files: { 'KVBMET.INP': example['KVBMET.INP'] }, stdin: example['TOWER.MET'] },
  { name: 'check, refused command line', command: ['towerflux-check', '--records'], files: example },
  { name: 'dump of an empty standard input', command: ['towerflux-dump', '-'], files: {} },
];

function listFiles(dir) {
  const files = {};
  for (const name of readdirSync(dir).sort()) files[name] = readFileSync(join(dir, name)).toString('latin1');
  return files;
}

// The native program or tool in a fresh directory.
function runNative(c) {
  const scratch = mkdtempSync(join(tmpdir(), 'towerflux-engine-calls-'));
  const dir = join(scratch, 'run');
  mkdirSync(dir);
  for (const [name, content] of Object.entries(c.files)) writeFileSync(join(dir, name), content);
  // Standard input from a file, as the page gives it.
  writeFileSync(join(scratch, 'stdin'), c.stdin ?? Buffer.alloc(0));
  const input = openSync(join(scratch, 'stdin'), 'r');
  const run = spawnSync(join(native, c.command[0]), c.command.slice(1),
                        { cwd: dir, stdio: [input, 'pipe', 'pipe'] });
  closeSync(input);
  const outcome = { status: run.status, stdout: run.stdout.toString('latin1'),
                    stderr: run.stderr.toString('latin1'), files: listFiles(dir) };
  rmSync(scratch, { recursive: true, force: true });
  return outcome;
}

let directories = 0;
function runEngine(engine, c) {
  const dir = `/run-${++directories}`;
  engine.FS.mkdir(dir);
  for (const [name, content] of Object.entries(c.files)) engine.FS.writeFile(`${dir}/${name}`, content);
  const run = engine.runCommand(c.command, { directory: dir, stdin: c.stdin });
  const files = {};
  for (const name of engine.FS.readdir(dir).filter((n) => n !== '.' && n !== '..').sort())
    files[name] = Buffer.from(engine.FS.readFile(`${dir}/${name}`)).toString('latin1');
  return { status: run.status, stdout: Buffer.from(run.stdout).toString('latin1'),
           stderr: Buffer.from(run.stderr).toString('latin1'), files };
}

async function loadEngine() {
  globalThis.require = createRequire(import.meta.url);
  globalThis.__dirname = site;
  const { default: createTowerfluxEngine } = await import(join(site, 'engine.js'));
  return createTowerfluxEngine({ wasmBinary: readFileSync(join(site, 'engine.wasm')) });
}

test('every command gives the native bytes on its first, second and tenth call in one module', async () => {
  const engine = await loadEngine();
  const expected = cases.map(runNative);
  assert.equal(expected[0].status, 0);
  assert.equal(expected[2].status, 1);  // F6505
  assert.equal(expected[6].status, 1);  // findings, --strict
  for (let round = 1; round <= 10; ++round) {
    // Each round in another order, so that every case follows others.
    const order = cases.map((_, i) => (i * (round + 2)) % cases.length);
    if (new Set(order).size !== cases.length) order.splice(0, order.length, ...cases.keys());
    for (const i of order)
      assert.deepEqual(runEngine(engine, cases[i]), expected[i], `${cases[i].name}, round ${round}`);
  }
});

test('standard input and output are a pipe unless the caller says a terminal', async () => {
  const engine = await loadEngine();
  engine.FS.mkdir('/console');
  for (const [name, content] of Object.entries(example)) engine.FS.writeFile(`/console/${name}`, content);
  // A console answer longer than a terminal line: from a pipe the program
  // reads its first value; from a terminal the line does not fit.
  const long = bytes(`1${' '.repeat(3000)}\r\n`);
  const piped = engine.runCommand(['towerflux'], { directory: '/console', stdin: long });
  assert.equal(piped.status, 0);
  engine.FS.unlink('/console/TOWER.ASC');
  const typed = engine.runCommand(['towerflux'], { directory: '/console', stdin: long, terminal: true });
  assert.match(Buffer.from(typed.stderr).toString('latin1'), /F6407/);
});
