// Times a whole listing in the browser against the native program, and
// checks that the page lists exactly what the native program lists.
//
//   node tools/web-bench.mjs [DIGITS] [--runs N]      (after make web and make build)
//
// Native: the program's wall time with its output redirected, and the
// engine alone on one thread (the benchmark's --once). Browser, headless
// Chromium: from the Enter that ends the entry to the end time stamp on the
// page's terminal, with threads (cross-origin isolated) and without. DIGITS
// (default 131051) must be 2000 or more, so that the listing scrolls and the
// end time stamp stands on row 23.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveSite } from '../web/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(root, process.env.BUILD_DIR || 'build');
const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 3;
const digits = Number(args[0] || 131051);
if (!Number.isInteger(runs) || runs < 1) {
  console.error('--runs takes a whole number of runs, 1 or more');
  process.exit(2);
}
if (!Number.isInteger(digits) || digits < 2000 || digits > 131051) {
  console.error('DIGITS must be a whole number from 2000 to 131051');
  process.exit(2);
}
const puppeteer = createRequire(join(build, 'web-node', 'node_modules', 'index.js'))('puppeteer-core');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function wallMs(command, commandArgs, input) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, commandArgs, { input, maxBuffer: 1 << 26, encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`${command} failed: ${run.error ?? run.stderr}`);
  return { ms, stdout: run.stdout };
}

// The native program, and the last 21 lines of its groups: what the page's
// rows 1 to 21 show at the end.
const native = join(build, 'tarnovik');
const nativeRuns = [];
let expected;
for (let i = 0; i < runs; ++i) {
  const { ms, stdout } = wallMs(native, [], `x${digits}\r`);
  nativeRuns.push(ms);
  const lines = stdout.split('\r\n');
  const head = lines.indexOf('pi=3.');
  const end = lines.indexOf('', head);
  expected = lines.slice(head + 1, end).slice(-21);
}
const benchmark = join(build, 'bench', 'tarnovik_benchmark');
const oneThread = existsSync(benchmark)
  ? median(Array.from({ length: runs }, () => wallMs(benchmark, ['--once', 'engines', String(digits), '1']).ms))
  : null;

const site = join(build, 'web');
const servers = {
  threads: await serveSite({ root: site, isolated: true }),
  serial: await serveSite({ root: site, isolated: false }),
};
const chromiumArgs = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic'];
if (process.getuid?.() === 0) chromiumArgs.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: process.env.TARNOVIK_CHROMIUM || '/usr/bin/chromium', headless: true, args: chromiumArgs,
});

async function browserRun(form) {
  const page = await browser.newPage();
  // Without the page's service worker, which would make the site cross-origin
  // isolated and so run the form with threads.
  if (form === 'serial') {
    await page.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    });
  }
  await page.goto(servers[form].url);
  await page.waitForFunction(() => window.tarnovikPage?.started && window.tarnovikTerminal, { timeout: 60000 });
  const started = await page.evaluate(() => window.tarnovikPage.form);
  if (started !== form) throw new Error(`the page ran the form ${started}, not ${form}`);
  // Row y of the screen, below what has scrolled into the terminal's scrollback.
  await page.evaluate(() => {
    const buffer = () => window.tarnovikTerminal.buffer.active;
    window.benchRow = (y) => buffer().getLine(buffer().baseY + y - 1).translateToString().trimEnd();
  });
  await page.waitForFunction(() => window.benchRow(23).includes('weiter'), { polling: 20 });
  await page.click('#terminal');
  await page.keyboard.press('x');
  await page.waitForFunction(() => window.benchRow(1).startsWith('how many digits?'), { polling: 20 });
  await page.keyboard.type(String(digits));
  // Timed in the page: from the Enter the terminal sends to the moment the
  // end time stamp has been written to it.
  await page.evaluate(() => {
    const term = window.tarnovikTerminal;
    const line = window.benchRow;
    window.benchEnd = new Promise((done) => {
      term.onData((data) => {
        if (data === '\r') window.benchStart = performance.now();
      });
      const parsed = term.onWriteParsed(() => {
        if (/^\d\d:\d\d:\d\d$/.test(line(23)) && line(22) === '') {
          parsed.dispose();
          done(performance.now() - window.benchStart);
        }
      });
    });
  });
  await page.keyboard.press('Enter');
  const ms = await page.evaluate(() => window.benchEnd);
  const rows = await page.evaluate(() => Array.from({ length: 21 }, (_, y) => window.benchRow(y + 1)));
  await page.close();
  if (JSON.stringify(rows) !== JSON.stringify(expected)) throw new Error(`${form}: the last screen's groups differ from the native listing`);
  return ms;
}

const browserMs = {};
for (const form of ['threads', 'serial']) {
  const times = [];
  for (let i = 0; i < runs; ++i) times.push(await browserRun(form));
  browserMs[form] = median(times);
}
await browser.close();
for (const { server } of Object.values(servers)) server.close();

const nativeMs = median(nativeRuns);
const fmt = (ms) => `${Math.round(ms)} ms`;
console.log(`${digits} digits, medians of ${runs} runs; the last screen's groups equal the native listing in every run.`);
console.log(`native program, output redirected:        ${fmt(nativeMs)}`);
if (oneThread !== null) console.log(`native engine on one thread (benchmark):   ${fmt(oneThread)}`);
console.log(`browser, with threads:                    ${fmt(browserMs.threads)}  (${(browserMs.threads / nativeMs).toFixed(1)} x the native program)`);
console.log(`browser, without threads:                 ${fmt(browserMs.serial)}` +
  (oneThread !== null ? `  (${(browserMs.serial / oneThread).toFixed(1)} x the native engine on one thread)` : ''));
