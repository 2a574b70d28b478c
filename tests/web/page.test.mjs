// The page in headless Chromium, against the native program's bytes.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  chooseFiles, downloader, guard, launch, loadExample, openPage, run, serve, site,
} from "./browser.mjs";
import { dataSet, example, nativeCheck, nativeRun, repo, towerHours } from "./fixtures.mjs";

const FORMS = [
  { button: "#run-ascii", answer: "1", output: "TOWER.ASC" },
  { button: "#run-binary", answer: "2", output: "TOWER.BIN" },
];

let server, proxy, browser, download;
const requests = [];  // of every page and its worker

before(async () => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no site at ${site}`);
  server = await serve();
  proxy = await guard(server.origin);
  browser = await launch(proxy);
  download = await downloader(browser);
});

after(async () => {
  await browser?.close();
  proxy?.close();
  server?.stop();
});

async function freshPage() {
  return openPage(browser, server.origin, requests);
}

const text = (page, selector) => page.$eval(selector, (node) => node.textContent);

// The findings as the page lists them, in the form of the check's lines.
function findingsOf(page) {
  return page.$$eval("#findings li", (items) => items.map((item) => ({
    line: Number(item.dataset.line), column: Number(item.dataset.column),
    severity: item.dataset.severity, kind: item.dataset.kind,
    message: item.querySelector(".message").textContent,
    marked: item.querySelector("mark")?.textContent ?? null,
    record: item.querySelector(".record")?.textContent ?? null,
  })));
}

function nativeFindings(stderr) {
  return stderr.toString().split("\n").filter(Boolean).map((line) => {
    const [, lineNumber, column, severity, message, kind] =
      /^[^:]+:(\d+):(\d+): (warning|error): (.*?)(?: \[([a-z-]+)\])?$/.exec(line);
    return { line: Number(lineNumber), column: Number(column), severity, kind: kind ?? "", message };
  });
}

// The example with faults a user meets: a blank field, a missing-value code,
// hours left out, and a record the program cannot read.
function faultySet() {
  const lines = fs.readFileSync(example.tower, "latin1").split("\r\n");
  lines[2] = lines[2].slice(0, 14) + " ".repeat(8) + lines[2].slice(22);
  lines[4] = lines[4].slice(0, 6) + " -999.00" + lines[4].slice(14);
  lines[18] = lines[18].slice(0, 6) + "  28x.80" + lines[18].slice(14);
  lines.splice(9, 3);
  return dataSet(lines.join("\r\n"));
}

// The page lists the check's findings of the set as the native check
// writes them, in their order.
async function expectFindingsAsNative(page, set) {
  const expected = nativeFindings(nativeCheck(set).stderr);
  const shown = await findingsOf(page);
  assert.deepEqual(shown.map(({ line, column, severity, kind, message }) =>
    ({ line, column, severity, kind, message })), expected);
  return { expected, shown };
}

async function expectRunAsNative(page, form, set) {
  const expected = nativeRun(set, form.answer);
  assert.equal(await text(page, "#console"), expected.stdout.toString());
  assert.equal(await text(page, "#report"), expected.stderr.toString());
  const got = await download(page, "#download");
  assert.equal(got.name, form.output);
  assert.ok(got.bytes.equals(expected.files[form.output]), `${form.output} differs from the native bytes`);
  return expected;
}

describe("the example", () => {
  for (const form of FORMS) {
    it(`gives the native program's bytes with the answer ${form.answer}`, async () => {
      const page = await freshPage();
      await loadExample(page);
      assert.deepEqual(await findingsOf(page), []);
      await run(page, form.button);
      const expected = await expectRunAsNative(page, form, example);
      const csv = await download(page, "#download-csv");
      assert.ok(csv.bytes.equals(expected.csv), "the CSV differs from the native dump");
      assert.match(await text(page, "#run-status"), /exit status 0/);
      assert.deepEqual(await page.evaluate(() => window.violations), []);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it("shows an hour's intermediates as the check's --hour does, by mouse and by keyboard", async () => {
    const page = await freshPage();
    await loadExample(page);
    await run(page, "#run-ascii");
    // Record 37 of the example is day 183 hour 13, its one hour above 400 W/m².
    await page.focus("#plot");
    await page.keyboard.press("Home");
    for (let k = 0; k < 36; k++) await page.keyboard.press("ArrowRight");
    assert.match(await text(page, "#plot-readout"), /day 183 hour 13, HO 992\.758 W\/m²/);
    await page.keyboard.press("Enter");
    const expected = nativeCheck(example, ["--quiet", "--hour", "183", "13"]).stdout.toString();
    await page.waitForFunction((want) => document.getElementById("hour").textContent === want, {}, expected);
    fs.mkdirSync(path.join(repo, "build-web"), { recursive: true });
    await page.screenshot({ path: path.join(repo, "build-web", "screenshot.png"), fullPage: true });
    // A click at the first record's place shows day 182 hour 1.
    await page.$eval("#plot", (plot) => plot.scrollIntoView());
    const box = await (await page.$("#plot")).boundingBox();
    await page.mouse.click(box.x + 73, box.y + box.height / 2);
    const first = nativeCheck(example, ["--quiet", "--hour", "182", "1"]).stdout.toString();
    await page.waitForFunction((want) => document.getElementById("hour").textContent === want, {}, first);
    await page.select("#quantity", "dthdz");
    assert.match(await text(page, "#plot-readout"), /day 182 hour 1, DTHDZ 0\.025 K\/m/);
    await page.close();
  });
});

describe("the controls", () => {
  it("each have a name and are reached with the Tab key", async () => {
    const page = await freshPage();
    await loadExample(page);
    await run(page, "#run-ascii");
    const controls = await page.$$("input, button, select, progress, canvas, a[href], pre");
    const unnamed = [];
    for (const control of controls) {
      if (!(await control.evaluate((e) => e.checkVisibility()))) continue;  // an empty output
      const node = await page.accessibility.snapshot({ root: control, interestingOnly: false });
      if (!node?.name?.trim()) unnamed.push(await control.evaluate((e) => e.outerHTML.slice(0, 80)));
    }
    assert.deepEqual(unnamed, []);
    const reached = new Set();
    for (let k = 0; k < 40; k++) {
      await page.keyboard.press("Tab");
      reached.add(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ["control-file", "tower-file", "load-example", "run-ascii", "run-binary", "download",
                      "download-csv", "quantity", "zoom-in", "zoom-out", "zoom-all", "plot", "console"]) {
      assert.ok(reached.has(id), `${id} is not reached by Tab: ${[...reached]}`);
    }
    await page.close();
  });
});

describe("choosing the files", () => {
  it("takes dropped files by their names in any case, and refuses others", async () => {
    const page = await freshPage();
    const files = [["kvbmet.inp", example.control], ["Tower.Met", example.tower], ["notes.txt", example.tower]]
      .map(([name, file]) => [name, fs.readFileSync(file, "latin1")]);
    const before = await page.evaluate(() => Number(document.body.dataset.asked ?? 0));
    await page.evaluate((dropped) => {
      const transfer = new DataTransfer();
      for (const [name, content] of dropped) transfer.items.add(new File([content], name));
      document.getElementById("drop-zone").dispatchEvent(
        new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, files);
    await page.waitForFunction((n) => Number(document.body.dataset.asked ?? 0) > n &&
      document.body.dataset.marked === document.body.dataset.asked, {}, before);
    assert.match(await text(page, "#control-name"), /^kvbmet\.inp, 51 bytes/);
    assert.match(await text(page, "#tower-name"), /^Tower\.Met, 4608 bytes/);
    assert.match(await text(page, "#data-status"), /Not taken: notes\.txt/);
    assert.match(await text(page, "#check-status"), /no findings; the run would end normally/);
    await run(page, "#run-binary");
    await expectRunAsNative(page, FORMS[1], example);
    await page.close();
  });
});

describe("a faulty data set", () => {
  it("shows the check's findings at their lines with the field marked, then the report", async () => {
    const set = faultySet();
    const page = await freshPage();
    await chooseFiles(page, set);
    const { shown } = await expectFindingsAsNative(page, set);
    const byKind = Object.fromEntries(shown.map((finding) => [finding.kind || finding.severity, finding]));
    assert.equal(byKind["empty-field"].line, 3);
    assert.equal(byKind["empty-field"].marked, " ".repeat(8));
    assert.equal(byKind["missing-value"].marked, " -999.00");
    assert.equal(byKind.gap.line, 10);
    assert.equal(byKind.error.line, 16);
    assert.equal(byKind.error.marked, "  28x.80");
    assert.match(byKind.error.record, /^182 19  28x\.80/);
    await run(page, "#run-binary");
    await expectRunAsNative(page, FORMS[1], set);
    assert.match(await text(page, "#run-status"), /exit status 1/);
    // The page goes on working with the next data.
    await loadExample(page);
    assert.deepEqual(await findingsOf(page), []);
    await run(page, "#run-ascii");
    await expectRunAsNative(page, FORMS[0], example);
    await page.close();
  });

  it("shows markup in a data file as characters", async () => {
    const markup = '<img src="x" id="planted"><script>window.planted = 1</script><b>bold</b>';
    const lines = fs.readFileSync(example.tower, "latin1").split("\r\n");
    lines[1] = `182  2${markup}`;
    const set = dataSet(lines.join("\r\n"));
    const page = await freshPage();
    page.on("dialog", (dialog) => { page.errors.push(`dialog ${dialog.message()}`); dialog.dismiss(); });
    await chooseFiles(page, set);
    const shown = await findingsOf(page);
    assert.ok(shown.some((finding) => finding.record?.includes(markup)), JSON.stringify(shown));
    await run(page, "#run-ascii");
    await expectRunAsNative(page, FORMS[0], set);
    assert.equal(await page.$("#planted"), null);
    assert.equal(await page.$("main b, main script"), null);
    assert.equal(await page.evaluate(() => window.planted), undefined);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe("runs one after another", () => {
  it("gives the native bytes on the second and the tenth run in the same page", async () => {
    const page = await freshPage();
    await loadExample(page);
    for (let k = 1; k <= 10; k++) {
      const form = FORMS[k % 2];
      await run(page, form.button);
      if (k === 1 || k === 2 || k === 10) await expectRunAsNative(page, form, example);
      else assert.match(await text(page, "#run-status"), /exit status 0/);
    }
    await page.close();
  });
});

describe("a long run", () => {
  let set;
  before(() => { set = dataSet(towerHours(100000)); });

  it("shows its progress and the page answers clicks while it runs", async () => {
    const page = await freshPage();
    await chooseFiles(page, set);
    await page.evaluate(() => {
      // What the page showed while the run went on, as the user would see it.
      window.seen = { progress: [], clicks: [], ended: null };
      new MutationObserver(() => {
        const bar = document.getElementById("progress");
        window.seen.progress.push([bar.value, bar.max]);
      }).observe(document.getElementById("progress"), { attributes: true });
      new MutationObserver(() => { window.seen.ended ??= performance.now(); })
        .observe(document.body, { attributes: true, attributeFilter: ["data-runs"] });
      document.getElementById("quantity").addEventListener("click", () => {
        window.seen.clicks.push(performance.now());
      });
    });
    const ran = run(page, "#run-ascii");
    await page.waitForFunction(() => window.seen.progress.some(([value, max]) => value > 0 && value < max),
                               { polling: "mutation" });
    await page.click("#quantity");
    await page.keyboard.press("Escape");
    await ran;
    const seen = await page.evaluate(() => window.seen);
    assert.ok(seen.clicks.length > 0 && seen.clicks[0] < seen.ended, JSON.stringify(seen.clicks));
    const steps = seen.progress.filter(([value, max]) => value > 0 && value < max);
    assert.ok(steps.length >= 2, `progress shown ${steps.length} times`);
    await expectRunAsNative(page, FORMS[0], set);
    await page.close();
  });

  it("can be stopped, keeping nothing of it, and the next run works", async () => {
    const page = await freshPage();
    await chooseFiles(page, set);
    const ran = run(page, "#run-ascii");
    await page.waitForFunction(() => document.getElementById("progress").value > 0, { polling: "raf" });
    await page.click("#cancel");
    await ran;
    assert.match(await text(page, "#run-status"), /stopped/);
    assert.equal(await page.$("#download"), null);
    await run(page, "#run-binary");
    await expectRunAsNative(page, FORMS[1], set);
    await page.close();
  });
});

describe("a broken control file", () => {
  it("shows its finding and the program's report", async () => {
    const set = dataSet(fs.readFileSync(example.tower, "latin1"));
    fs.writeFileSync(set.control, "0.10  2.0  10.0  20.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2\r\n");
    const page = await freshPage();
    await chooseFiles(page, set);
    const { expected } = await expectFindingsAsNative(page, set);
    assert.equal(expected.length > 0 && expected.at(-1).severity, "error");
    await run(page, "#run-ascii");
    await expectRunAsNative(page, FORMS[0], set);
    await page.close();
  });
});

describe("requests", () => {
  it("never leave the page's own origin, and the page says so", async () => {
    const page = await freshPage();
    assert.match(await text(page, "#privacy"), /stay on this computer/);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    assert.match(policy, /default-src 'self'/);
    assert.doesNotMatch(policy, /https?:|\*|blob:|data:|'unsafe-inline'/);
    await page.close();
    // Every request of every page so far, and of its worker: the worker's
    // own loads are among them.
    const offsite = requests.filter((url) => !url.startsWith(`${server.origin}/`) &&
                                             !url.startsWith("blob:"));
    assert.deepEqual(offsite, []);
    assert.ok(requests.some((url) => url.endsWith("/engine.wasm")), requests.join("\n"));
    // Had one been missed, it would have met the proxy, which refuses a
    // request for any other origin, even one on this machine.
    const probe = await browser.newPage();
    const elsewhere = "http://127.0.0.2:8080/elsewhere";
    assert.equal((await probe.goto(elsewhere)).status(), 403);
    assert.ok(proxy.requests.includes(elsewhere));
    await probe.close();
  });
});
