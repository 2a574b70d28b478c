// The site served as a user would serve it, headless Chromium, and the steps
// a user takes on the page, for the browser tests and the benchmark.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { example, repo, scratch } from "./fixtures.mjs";

export const site = path.resolve(process.env.TOWERFLUX_SITE ?? path.join(repo, "build-web/site"));
export const chromium = process.env.TOWERFLUX_CHROMIUM ?? "/usr/bin/chromium";

// `python3 -m http.server` on a free port of the loopback address, as the
// README tells a user to serve the site; resolves to {origin, stop}.
// TOWERFLUX_SITE_URL names a server already serving it instead.
export function serve(directory = site) {
  if (process.env.TOWERFLUX_SITE_URL) {
    return Promise.resolve({ origin: new URL(process.env.TOWERFLUX_SITE_URL).origin, stop() {} });
  }
  return new Promise((resolve, reject) => {
    const server = spawn("/usr/bin/python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                              "--directory", directory],
                         { stdio: ["ignore", "pipe", "pipe"] });
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const match = /port (\d+)/.exec(said);
      if (match) resolve({ origin: `http://127.0.0.1:${match[1]}`, stop: () => server.kill() });
    });
    server.stderr.resume();  // one line per request: not wanted
    server.on("exit", (code) => reject(new Error(`the static server ended (${code}): ${said}`)));
  });
}

// A proxy that every request of the browser goes through: it passes those
// for the site's origin on to the site and refuses all others, even for
// another port of this machine, so nothing can leave. It records them all,
// the browser's own background requests among them.
export function guard(origin) {
  const requests = [];
  const proxy = http.createServer((request, answer) => {
    requests.push(request.url);
    let url;
    try {
      url = new URL(request.url);
    } catch {
      url = null;
    }
    if (url?.origin !== origin) {
      answer.writeHead(403).end();
      return;
    }
    const headers = { ...request.headers };
    delete headers["proxy-connection"];
    const upstream = http.request(url, { method: request.method, headers }, (reply) => {
      answer.writeHead(reply.statusCode, reply.headers);
      reply.pipe(answer);
    });
    upstream.on("error", () => answer.writeHead(502).end());
    request.pipe(upstream);
  });
  proxy.on("connect", (request, socket) => {
    requests.push(`CONNECT ${request.url}`);
    socket.destroy();
  });
  return new Promise((resolve) => {
    proxy.listen(0, "127.0.0.1", () => resolve({
      address: `127.0.0.1:${proxy.address().port}`, requests, close: () => proxy.close(),
    }));
  });
}

export async function launch(proxy) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                `--user-data-dir=${scratch("towerflux-chromium-")}`,
                `--proxy-server=http://${proxy.address}`, "--proxy-bypass-list=<-loopback>"];
  // Chromium refuses to start its sandbox as root; only then is it left out.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// A page of the site that records every request it and its worker make
// (into `requests`), every breach of its Content-Security-Policy and every
// uncaught error. The requests are watched, not held: the proxy is the wall.
export async function openPage(browser, origin, requests = []) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 900 });
  page.errors = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => { page.errors.push(error.message); });
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener("securitypolicyviolation", (event) => {
      window.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.body.dataset.ready === "true");
  return page;
}

// Takes a step that chooses these files and waits until the check of them
// has been shown, the fields of its findings marked.
async function checkAfter(page, set, step) {
  const before = await page.evaluate(() => Number(document.body.dataset.asked ?? 0));
  await step();
  const sizes = `${fs.statSync(set.control).size},${fs.statSync(set.tower).size}`;
  await page.waitForFunction((n, want) => {
    const data = document.body.dataset;
    return Number(data.asked ?? 0) > n && data.marked === data.asked && data.checkedSizes === want;
  }, { timeout: 60000 }, before, sizes);
}

export async function chooseFiles(page, set) {
  await checkAfter(page, set, async () => {
    await (await page.$("#control-file")).uploadFile(set.control);
    await (await page.$("#tower-file")).uploadFile(set.tower);
  });
}

export async function loadExample(page) {
  await checkAfter(page, example, () => page.click("#load-example"));
}

// Clicks a run button and waits until that run has ended.
export async function run(page, button, timeout = 120000) {
  const before = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await page.click(button);
  await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, { timeout }, before);
}

// Downloads go to a directory of their own, each file named by Chromium's
// id for it; resolves to {name, bytes} of the download a click starts.
export async function downloader(browser) {
  const directory = scratch("towerflux-downloads-");
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior",
                     { behavior: "allowAndName", downloadPath: directory, eventsEnabled: true });
  const names = new Map();
  session.on("Browser.downloadWillBegin", (event) => names.set(event.guid, event.suggestedFilename));
  return async (page, selector) => {
    const finished = new Promise((resolve, reject) => {
      const listener = (event) => {
        if (event.state === "inProgress") return;
        session.off("Browser.downloadProgress", listener);
        if (event.state === "completed") resolve(event.guid);
        else reject(new Error(`download ${event.state}`));
      };
      session.on("Browser.downloadProgress", listener);
    });
    await page.click(selector);
    const guid = await finished;
    return { name: names.get(guid), bytes: fs.readFileSync(path.join(directory, guid)) };
  };
}
