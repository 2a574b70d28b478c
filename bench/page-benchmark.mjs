// The page in headless Chromium, timed as a user meets it once it has
// loaded: a year of hours chosen, checked, run and plotted, and a run of
// 10^6 hours with the page's frames timed while it goes on.
//
//   node bench/page-benchmark.mjs [--rounds N] [--hours N]
//
// Needs the site (web/build.sh), Chromium and the browser tests' packages
// (cd tests/web && npm ci). The times are the page's own marks (User
// Timing): from the choice of the files to the findings shown, and from the
// click on a run button to the first drawing of its hours; the worker's
// share (the program, the dump, the reading of its CSV) is shown beside
// them. A round whose output differs from the native program's fails.
import fs from "node:fs";
import path from "node:path";
import {
  chooseFiles, downloader, guard, launch, loadExample, openPage, run, serve,
} from "../tests/web/browser.mjs";
import { dataSet, nativeRun, towerHours } from "../tests/web/fixtures.mjs";

const options = { rounds: 5, hours: 1000000 };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, "");
  if (!(name in options) || i + 1 >= process.argv.length) {
    console.error(`page-benchmark: unknown option ${process.argv[i]}`);
    process.exit(2);
  }
  options[name] = Number(process.argv[i + 1]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0).padStart(6)} ms`;

// The page's marks of the last check and run, in milliseconds, and the
// worker's own times of the run in seconds.
async function marks(page) {
  return page.evaluate(() => {
    const last = (name) => performance.getEntriesByName(`towerflux:${name}`).at(-1);
    const at = (name) => last(name).startTime;
    return { check: at("check-end") - at("check-start"), run: at("plot-drawn") - at("run-start"),
             worker: { ...last("check-end").detail, ...last("run-end").detail,
                       ...last("dump-end").detail } };
  });
}

const server = await serve();
const proxy = await guard(server.origin);
const browser = await launch(proxy);
const download = await downloader(browser);
try {
  const year = dataSet(towerHours(8760));
  const native = nativeRun(year, "1");
  const rows = [];
  for (let round = 0; round < options.rounds; round++) {
    const page = await openPage(browser, server.origin);
    // The engine compiles as the page loads; a first check of the example
    // waits for it, so that the round times the page after its load.
    await loadExample(page);
    await chooseFiles(page, year);
    await run(page, "#run-ascii");
    const got = await download(page, "#download");
    if (!got.bytes.equals(native.files["TOWER.ASC"])) throw new Error("the year's TOWER.ASC differs");
    rows.push(await marks(page));
    await page.close();
  }
  const check = median(rows.map((r) => r.check)), ran = median(rows.map((r) => r.run));
  const program = median(rows.map((r) => r.worker.program * 1000));
  const dump = median(rows.map((r) => (r.worker.dump + r.worker.parse) * 1000));
  console.log(`a year (8760 hours), median of ${options.rounds} rounds, in the page after its load:`);
  const checkItself = median(rows.map((r) => r.worker.check * 1000));
  const verdict = check + ran < 500 ? "ok" : "MISS";
  console.log(`  check, files chosen to findings shown   ${ms(check)}   (the check itself ${ms(checkItself)})`);
  console.log(`  run, click to the hours plotted         ${ms(ran)}   ` +
              `(the program ${ms(program)}, dump and CSV ${ms(dump)})`);
  console.log(`  together                                ${ms(check + ran)}   target 500 ms: ${verdict}`);

  // 10^6 hours: the run's time in the page, and the longest gap between the
  // page's frames while it ran (the page is responsive when it stays short).
  const big = dataSet(towerHours(options.hours));
  const bigNative = nativeRun(big, "2");
  const page = await openPage(browser, server.origin);
  await chooseFiles(page, big);
  await page.evaluate(() => {
    window.frames = { last: performance.now(), longest: 0, count: 0, stop: false };
    const tick = (now) => {
      window.frames.longest = Math.max(window.frames.longest, now - window.frames.last);
      window.frames.last = now;
      window.frames.count++;
      if (!window.frames.stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await run(page, "#run-binary", 600000);
  const frames = await page.evaluate(() => {
    window.frames.stop = true;
    return window.frames;
  });
  const got = await download(page, "#download");
  if (!got.bytes.equals(bigNative.files["TOWER.BIN"])) throw new Error("the TOWER.BIN of 10^6 hours differs");
  const bigMarks = await marks(page);
  const bigWorker = bigMarks.worker;
  console.log(`${options.hours} hours, answer 2, in the page:`);
  const worker = (name) => ms(bigWorker[name] * 1000);
  console.log(`  check                                   ${ms(bigMarks.check)}   (the check itself ${worker("check")})`);
  console.log(`  run, click to the hours plotted         ${ms(bigMarks.run)}   ` +
              `(the program ${worker("program")}, dump ${worker("dump")}, CSV ${worker("parse")})`);
  console.log(`  longest gap between frames meanwhile    ${ms(frames.longest)}   (${frames.count} frames)`);
  await page.close();
  fs.rmSync(path.dirname(year.tower), { recursive: true, force: true });
  fs.rmSync(path.dirname(big.tower), { recursive: true, force: true });
} finally {
  await browser.close();
  proxy.close();
  server.stop();
}
