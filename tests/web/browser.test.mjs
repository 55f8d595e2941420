// The program in a web page, driven in headless Chromium by puppeteer-core:
// keys typed into the page, the screen read back from the page's xterm.js
// terminal (window.tarnovikTerminal), rows and colours. The site is served
// on 127.0.0.1, cross-origin isolated (the form with threads) and not (the
// form without).
//
// Set by tools/web-test:
//   TARNOVIK_SITE          the site (build/web)
//   TARNOVIK_NATIVE        the native program, whose listing the page's must equal
//   TARNOVIK_NODE_MODULES  where puppeteer-core is installed
//   TARNOVIK_SCREENSHOTS   the folder the pictures of the page go to
//   TARNOVIK_CHROMIUM      the browser (default: chromium on PATH)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveSite } from '../../web/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = resolve(root, process.env.TARNOVIK_SITE || 'build/web');
const native = resolve(root, process.env.TARNOVIK_NATIVE || 'build/tarnovik');
const nodeModules = resolve(root, process.env.TARNOVIK_NODE_MODULES || 'build/web-node/node_modules');
const screenshots = process.env.TARNOVIK_SCREENSHOTS ? resolve(root, process.env.TARNOVIK_SCREENSHOTS) : null;
const screenshot = screenshots ? join(screenshots, 'title-screen-browser.png') : null;
const puppeteer = createRequire(join(nodeModules, 'index.js'))('puppeteer-core');

// The PC's colours 10 and 4 are the terminal's palette entries 10 and 1.
const kLightGreen = 10;
const kRed = 1;
const kTimeStamp = /^\d\d:\d\d:\d\d$/;
const kTitleRows = {
  9: '  Pi-Berechnung nach Euler (1707 - 1783)',
  11: '    (Pi^2)/8 = 1/1^2 + 1/3^2 + 1/5^2 + 1/7^2 + ...',
  19: '              Programming by Orvil Tamrock Wendelgruber',
  23: '              ... weiter mit beliebiger Taste',
};
const kPrompt = 'how many digits? ';

function findChromium() {
  if (process.env.TARNOVIK_CHROMIUM) return process.env.TARNOVIK_CHROMIUM;
  const found = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
  const path = found.stdout.trim();
  assert.ok(path, 'no chromium on PATH (tools/install-deps --web installs it)');
  return path;
}

let browser;
let isolated;
let plain;

before(async () => {
  isolated = await serveSite({ root: site, isolated: true });
  plain = await serveSite({ root: site, isolated: false });
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic'];
  // Chromium's sandbox will not start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  await browser?.close();
  isolated?.server.close();
  plain?.server.close();
});

// A page with the program started, its errors collected.
async function openProgram(server, form) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.tarnovikPage && window.tarnovikTerminal);
  assert.equal(await page.evaluate(() => window.tarnovikPage.form), form);
  await page.click('#terminal');
  return { page, errors };
}

// The 25 rows as text, blanks at the end cut off (the painter draws them).
function readRows(page) {
  return page.evaluate(() => {
    const buffer = window.tarnovikTerminal.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; ++y) rows.push(buffer.getLine(buffer.viewportY + y).translateToString().trimEnd());
    return rows;
  });
}

// Palette indices of one cell (row and column from 1), or null for the default.
function readColours(page, row, column) {
  return page.evaluate((y, x) => {
    const buffer = window.tarnovikTerminal.buffer.active;
    const cell = buffer.getLine(buffer.viewportY + y - 1).getCell(x - 1);
    return {
      fg: cell.isFgPalette() ? cell.getFgColor() : null,
      bg: cell.isBgPalette() ? cell.getBgColor() : null,
    };
  }, row, column);
}

// Waits until row `row` (from 1) reads as `expected` (a string or a pattern).
async function waitForRow(page, row, expected, timeout = 60000) {
  const pattern = expected instanceof RegExp ? expected.source : null;
  const text = expected instanceof RegExp ? null : expected;
  try {
    await page.waitForFunction((y, source, exact) => {
      const buffer = window.tarnovikTerminal.buffer.active;
      const line = buffer.getLine(buffer.viewportY + y - 1).translateToString().trimEnd();
      return source !== null ? new RegExp(source).test(line) : line === exact;
    }, { timeout, polling: 50 }, row, pattern, text);
  } catch (error) {
    const rows = await readRows(page);
    assert.fail(`row ${row} never read ${expected}; the screen:\n${rows.map((r, i) => `${i + 1}: ${r}`).join('\n')}`);
  }
}

// Presses a key until the run has ended: the key wait after a report first
// pauses, then drops what was typed ahead.
async function endWithAKey(page) {
  for (let tries = 0; !(await page.evaluate(() => window.tarnovikPage.ended)); ++tries) {
    assert.ok(tries < 50, 'the run did not end');
    await page.keyboard.press('x');
    await new Promise((done) => setTimeout(done, 200));
  }
  assert.match(await page.$eval('#status', (e) => e.textContent), /ended/);
}

async function pressCtrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// From the title screen to the listing of `digits` digits. Ctrl+\ is
// Ctrl+Break, which the title's key wait ignores: were it taken as the key,
// the x would land in the entry line.
async function askFor(page, digits) {
  await waitForRow(page, 23, kTitleRows[23]);
  await pressCtrl(page, 'Backslash');
  await page.keyboard.press('x');
  await waitForRow(page, 1, kPrompt.trimEnd());
  await page.keyboard.type(String(digits));
  await page.keyboard.press('Enter');
}

// The groups as the native program lists them with its output redirected.
function nativeListing(digits) {
  const run = spawnSync(native, [], { input: `x${digits}\r`, encoding: 'utf8', timeout: 60000 });
  assert.equal(run.status, 0, `${native} did not run: ${run.error ?? run.stderr}`);
  const lines = run.stdout.split('\r\n');
  const head = lines.indexOf('pi=3.');
  assert.ok(head > 0, 'no listing in the native output');
  const groups = [];
  for (let i = head + 1; lines[i] !== ''; ++i) groups.push(lines[i]);
  return groups;
}

describe('tarnovik in the browser, with threads', () => {
  test('the title screen: its rows, light green on red, in the PC palette', async () => {
    const { page, errors } = await openProgram(isolated, 'threads');
    await waitForRow(page, 23, kTitleRows[23]);
    const rows = await readRows(page);
    for (let row = 1; row <= 25; ++row) {
      assert.equal(rows[row - 1], kTitleRows[row] ?? '', `row ${row}`);
    }
    assert.deepEqual(await readColours(page, 9, 3), { fg: kLightGreen, bg: kRed });
    assert.deepEqual(await readColours(page, 1, 1), { fg: kLightGreen, bg: kRed });
    assert.deepEqual(await readColours(page, 25, 80), { fg: kLightGreen, bg: kRed });
    const theme = await page.evaluate(() => window.tarnovikTerminal.options.theme);
    assert.equal(theme.brightGreen, '#55ff55');
    assert.equal(theme.red, '#aa0000');
    if (screenshot) {
      mkdirSync(dirname(screenshot), { recursive: true });
      const terminal = await page.$('#terminal');
      await terminal.screenshot({ path: screenshot });
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a key, then 60 and Enter give the 60-digit listing; a key ends the run', async () => {
    const { page, errors } = await openProgram(isolated, 'threads');
    await askFor(page, 60);
    await waitForRow(page, 8, kTimeStamp);
    const rows = await readRows(page);
    assert.equal(rows[0], `${kPrompt}60`);
    assert.match(rows[1], kTimeStamp);
    assert.equal(rows[2], '');
    assert.equal(rows[3], 'pi=3.');
    assert.equal(rows[4], ' 1415 9265 3589 7932 3846 2643 3832 7950 2884 1971 6939 9375 1058 2097 4944');
    assert.equal(rows[5], ' 5923');
    assert.equal(rows[6], '');
    assert.deepEqual(rows.slice(8), Array(17).fill(''));
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Ctrl+C at the entry interrupts it', async () => {
    const { page, errors } = await openProgram(isolated, 'threads');
    await waitForRow(page, 23, kTitleRows[23]);
    await page.keyboard.press('x');
    await waitForRow(page, 1, kPrompt.trimEnd());
    await page.keyboard.type('12');
    await pressCtrl(page, 'c');
    await waitForRow(page, 2, 'Beliebige Taste zum Fortsetzen drücken');
    assert.equal((await readRows(page))[0], `${kPrompt}12*Unterbrochen*`);
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('2000 digits scroll rows 1 to 24 and leave row 25 blank', async () => {
    const { page, errors } = await openProgram(isolated, 'threads');
    await askFor(page, 2000);
    await waitForRow(page, 23, kTimeStamp);
    const rows = await readRows(page);
    // 501 groups: 33 full lines and one of 6, an empty row, the time stamp.
    assert.equal(rows[20].split(' ').length - 1, 6);
    for (let row = 1; row <= 20; ++row) assert.equal(rows[row - 1].length, 75, `row ${row}`);
    assert.equal(rows[21], '');
    assert.equal(rows[23], '');
    assert.equal(rows[24], '');
    assert.deepEqual(await readColours(page, 25, 1), { fg: kLightGreen, bg: kRed });
    assert.deepEqual(await readColours(page, 25, 80), { fg: kLightGreen, bg: kRed });
    assert.equal(await page.evaluate(() => window.tarnovikTerminal.buffer.active.length), 25);
    const groups = nativeListing(2000);
    assert.deepEqual(rows.slice(0, 21), groups.slice(-21));
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('tarnovik in the browser, without cross-origin isolation', () => {
  test('the form without threads lists 1000 digits exactly as the native program', async () => {
    const { page, errors } = await openProgram(plain, 'serial');
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    await askFor(page, 1000);
    await waitForRow(page, 23, kTimeStamp);
    const rows = await readRows(page);
    // 1000 digits fill rows 1 to 23 and do not scroll.
    assert.equal(rows[0], `${kPrompt}1000`);
    assert.match(rows[1], kTimeStamp);
    assert.equal(rows[3], 'pi=3.');
    assert.deepEqual(rows.slice(4, 21), nativeListing(1000));
    assert.equal(rows[21], '');
    assert.equal(rows[24], '');
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a count pasted with its Enter shows the start time stamp before the evaluation', async () => {
    const { page, errors } = await openProgram(plain, 'serial');
    await waitForRow(page, 23, kTitleRows[23]);
    await page.keyboard.press('x');
    await waitForRow(page, 1, kPrompt.trimEnd());
    // The groups are written once the evaluation is over, which holds the
    // page up: by then the terminal must have drawn the time stamp (row 2).
    await page.evaluate(() => {
      const term = window.tarnovikTerminal;
      const decoder = new TextDecoder();
      const write = term.write.bind(term);
      let stampDrawn = false;
      window.stampDrawnBeforeListing = null;
      term.onRender(() => {
        const row = term.buffer.active.getLine(term.buffer.active.viewportY + 1).translateToString();
        if (/^\d\d:\d\d:\d\d/.test(row)) stampDrawn = true;
      });
      term.write = (data, callback) => {
        const text = typeof data === 'string' ? data : decoder.decode(data);
        if (window.stampDrawnBeforeListing === null && / \d{4} \d{4} \d{4}/.test(text)) {
          window.stampDrawnBeforeListing = stampDrawn;
        }
        write(data, callback);
      };
    });
    await page.evaluate(() => window.tarnovikTerminal.paste('131055\r'));
    await waitForRow(page, 23, kTimeStamp);
    assert.equal(await page.evaluate(() => window.stampDrawnBeforeListing), true,
      'the listing came before the page had shown the start time stamp');
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a long paste at the entry keeps 255 characters and the page alive', async () => {
    const { page, errors } = await openProgram(plain, 'serial');
    await waitForRow(page, 23, kTitleRows[23]);
    await page.keyboard.press('x');
    await waitForRow(page, 1, kPrompt.trimEnd());
    await page.evaluate((text) => window.tarnovikTerminal.paste(text), '1'.repeat(20000));
    await waitForRow(page, 4, '1'.repeat(255 - 63 - 160));
    await pressCtrl(page, 'c');
    await waitForRow(page, 5, 'Beliebige Taste zum Fortsetzen drücken');
    const rows = await readRows(page);
    assert.equal(rows[0], kPrompt + '1'.repeat(63));
    assert.equal(rows[1], '1'.repeat(80));
    assert.equal(rows[2], '1'.repeat(80));
    assert.equal(rows[3], '1'.repeat(32) + '*Unterbrochen*');
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
