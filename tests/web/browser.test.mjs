// The program in a web page, driven in headless Chromium by puppeteer-core:
// keys typed and taps made on the page, the screen read back from the page's
// xterm.js terminal (window.tarnovikTerminal), rows, colours and its place
// in the window. The site is served on 127.0.0.1 cross-origin isolated (the
// form with threads), not isolated in a browser without service workers (the
// form without), and by a plain static server, where the page's own service
// worker isolates it and keeps it for use offline.
//
// Set by tools/web-test:
//   TARNOVIK_SITE          the site (build/web)
//   TARNOVIK_NATIVE        the native program, whose listing the page's must equal
//   TARNOVIK_NODE_MODULES  where puppeteer-core is installed
//   TARNOVIK_SCREENSHOTS   the folder the pictures of the page go to
//   TARNOVIK_CHROMIUM      the browser (default: chromium on PATH)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { serveSite } from '../../web/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = resolve(root, process.env.TARNOVIK_SITE || 'build/web');
const native = resolve(root, process.env.TARNOVIK_NATIVE || 'build/tarnovik');
const nodeModules = resolve(root, process.env.TARNOVIK_NODE_MODULES || 'build/web-node/node_modules');
const screenshots = process.env.TARNOVIK_SCREENSHOTS ? resolve(root, process.env.TARNOVIK_SCREENSHOTS) : null;
const puppeteer = createRequire(join(nodeModules, 'index.js'))('puppeteer-core');
const texts = JSON.parse(readFileSync(join(root, 'tests/support/texts/expected_texts.json'), 'utf8'));

// The PC's colours 10 and 4 are the terminal's palette entries 10 and 1.
const kLightGreen = 10;
const kRed = 1;
const kTimeStamp = /^\d\d:\d\d:\d\d$/;
const kGroupRow = /^( \d{4})+$/;
const kTitleRows = Object.fromEntries(Object.entries(texts.titleRows).map(([name, row]) => [row, texts[name]]));
const kPrompt = texts.prompt;
const kPhone = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/126.0.0.0 Mobile Safari/537.36';

function findChromium() {
  if (process.env.TARNOVIK_CHROMIUM) return process.env.TARNOVIK_CHROMIUM;
  const found = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
  const path = found.stdout.trim();
  assert.ok(path, 'no chromium on PATH (tools/install-deps --web installs it)');
  return path;
}

// A picture of the page, or of one element of it, into the pictures
// folder, once the terminal's scroll bar has faded (it shows while the
// mouse is over the terminal and for a moment after each scroll).
async function takePicture(page, name, selector = null) {
  if (!screenshots) return;
  mkdirSync(screenshots, { recursive: true });
  await page.mouse.move(0, 0);
  await page.waitForFunction(() => {
    const bar = document.querySelector('#terminal .scrollbar.vertical');
    return !bar || getComputedStyle(bar).opacity === '0';
  }, { timeout: 5000 }).catch(() => {});
  const path = join(screenshots, name);
  if (selector) await (await page.$(selector)).screenshot({ path });
  else await page.screenshot({ path });
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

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

// A page with its errors collected; as in a browser without service workers
// when `serviceWorkers` is false, as on a phone when `phone` is a viewport.
async function newPage({ serviceWorkers = true, phone = null } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  if (!serviceWorkers) {
    await page.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    });
  }
  if (phone) {
    await page.emulate({ viewport: { ...phone, isMobile: true, hasTouch: true }, userAgent: kPhone });
  }
  return { page, errors };
}

// Waits until the page has chosen its form and started the program.
async function waitForStart(page, form, timeout = 30000) {
  await page.waitForFunction(() => window.tarnovikPage?.started && window.tarnovikTerminal, { timeout });
  assert.equal(await page.evaluate(() => window.tarnovikPage.form), form);
}

// A page with the program started, its errors collected.
async function openProgram(server, form, options = {}) {
  const { page, errors } = await newPage({ serviceWorkers: form === 'threads', ...options });
  await page.goto(server.url);
  await waitForStart(page, form);
  if (!options.phone) await page.click('#terminal');
  return { page, errors };
}

// The 25 rows of the screen as text, blanks at the end cut off (the
// painter draws them).
function readRows(page) {
  return page.evaluate(() => {
    const buffer = window.tarnovikTerminal.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; ++y) rows.push(buffer.getLine(buffer.baseY + y).translateToString().trimEnd());
    return rows;
  });
}

// Every line the terminal holds, its scrollback and its screen.
function readBuffer(page) {
  return page.evaluate(() => {
    const buffer = window.tarnovikTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) lines.push(buffer.getLine(y).translateToString().trimEnd());
    return lines;
  });
}

// Palette indices of one cell (row and column from 1), or null for the default.
function readColours(page, row, column) {
  return page.evaluate((y, x) => {
    const buffer = window.tarnovikTerminal.buffer.active;
    const cell = buffer.getLine(buffer.baseY + y - 1).getCell(x - 1);
    return {
      fg: cell.isFgPalette() ? cell.getFgColor() : null,
      bg: cell.isBgPalette() ? cell.getBgColor() : null,
    };
  }, row, column);
}

// Waits until row `row` (from 1) of the screen reads as `expected` (a
// string or a pattern).
async function waitForRow(page, row, expected, timeout = 60000) {
  const pattern = expected instanceof RegExp ? expected.source : null;
  const text = expected instanceof RegExp ? null : expected;
  try {
    await page.waitForFunction((y, source, exact) => {
      const buffer = window.tarnovikTerminal.buffer.active;
      const line = buffer.getLine(buffer.baseY + y - 1)?.translateToString().trimEnd();
      return source !== null ? new RegExp(source).test(line) : line === exact;
    }, { timeout, polling: 50 }, row, pattern, text);
  } catch (error) {
    const rows = await readRows(page);
    assert.fail(`row ${row} never read ${expected}; the screen:\n${rows.map((r, i) => `${i + 1}: ${r}`).join('\n')}`);
  }
}

const waitForTitle = (page) => waitForRow(page, texts.titleRows.continue, texts.continue);

// Presses a key until the run has ended: the key wait after a report first
// pauses, then drops what was typed ahead.
async function endWithAKey(page) {
  for (let tries = 0; !(await page.evaluate(() => window.tarnovikPage.ended)); ++tries) {
    assert.ok(tries < 50, 'the run did not end');
    await page.keyboard.press('x');
    await pause(200);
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
  await waitForTitle(page);
  await pressCtrl(page, 'Backslash');
  await page.keyboard.press('x');
  await waitForRow(page, 1, kPrompt.trimEnd());
  await page.keyboard.type(String(digits));
  await page.keyboard.press('Enter');
}

// The rows of groups as the native program lists them with its output
// redirected.
const nativeListings = new Map();
function nativeListing(digits) {
  if (nativeListings.has(digits)) return nativeListings.get(digits);
  const run = spawnSync(native, [], { input: `x${digits}\r`, encoding: 'utf8', timeout: 60000 });
  assert.equal(run.status, 0, `${native} did not run: ${run.error ?? run.stderr}`);
  const lines = run.stdout.split('\r\n');
  const head = lines.indexOf(texts.resultHead);
  assert.ok(head > 0, 'no listing in the native output');
  const groups = [];
  for (let i = head + 1; lines[i] !== ''; ++i) groups.push(lines[i]);
  nativeListings.set(digits, groups);
  return groups;
}

// The listing of `digits` digits on a screen that did not scroll: the
// prompt, the start time stamp, an empty row, the head and the groups.
async function assertShortListing(page, digits) {
  const groups = nativeListing(digits);
  await waitForRow(page, 4 + groups.length + 2, kTimeStamp);
  const rows = await readRows(page);
  assert.equal(rows[0], `${kPrompt}${digits}`);
  assert.match(rows[1], kTimeStamp);
  assert.equal(rows[2], '');
  assert.equal(rows[3], texts.resultHead);
  assert.deepEqual(rows.slice(4, 4 + groups.length), groups);
  assert.equal(rows[4 + groups.length], '');
}

// A new run from the ended page, by its button or by Enter.
async function runAgain(page, how) {
  assert.equal(await page.$eval('#again', (button) => button.hidden), false, 'no Run again button');
  const runs = await page.evaluate(() => window.tarnovikPage.runs);
  if (how === 'button') await page.click('#again');
  else await page.keyboard.press('Enter');
  await page.waitForFunction((before) => window.tarnovikPage.runs === before + 1, {}, runs);
  await waitForTitle(page);
  assert.equal(await page.$eval('#again', (button) => button.hidden), true);
  // A cleared terminal: nothing of the run before is left in it.
  assert.deepEqual((await readBuffer(page)).filter((line) => kGroupRow.test(line) || line.startsWith(kPrompt)), []);
}

// Whether the terminal draws a cursor anywhere.
const cursorDrawn = (page) => page.evaluate(() => document.querySelector('#terminal .xterm-cursor') !== null);

describe('tarnovik in the browser, with threads', () => {
  test('the title screen: its rows, light green on red, in the PC palette', async () => {
    const { page, errors } = await openProgram(isolated, 'threads');
    await waitForTitle(page);
    const rows = await readRows(page);
    for (let row = 1; row <= 25; ++row) {
      assert.equal(rows[row - 1], kTitleRows[row] ?? '', `row ${row}`);
    }
    assert.deepEqual(await readColours(page, texts.titleRows.title, 3), { fg: kLightGreen, bg: kRed });
    assert.deepEqual(await readColours(page, 1, 1), { fg: kLightGreen, bg: kRed });
    assert.deepEqual(await readColours(page, 25, 80), { fg: kLightGreen, bg: kRed });
    const theme = await page.evaluate(() => window.tarnovikTerminal.options.theme);
    assert.equal(theme.brightGreen, '#55ff55');
    assert.equal(theme.red, '#aa0000');
    assert.match(await page.$eval('#status', (e) => e.textContent), /with threads/);
    await takePicture(page, 'title-screen-browser.png', '#terminal');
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
    assert.equal(rows[3], texts.resultHead);
    assert.deepEqual(rows.slice(4, 6), texts.sixtyDigitRows);
    assert.equal(rows[6], '');
    assert.deepEqual(rows.slice(8), Array(17).fill(''));
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('Ctrl+C at the entry interrupts it', async () => {
    const { page, errors } = await openProgram(isolated, 'threads');
    await waitForTitle(page);
    await page.keyboard.press('x');
    await waitForRow(page, 1, kPrompt.trimEnd());
    await page.keyboard.type('12');
    await pressCtrl(page, 'c');
    await waitForRow(page, 2, texts.pressAnyKey);
    assert.equal((await readRows(page))[0], `${kPrompt}12${texts.interrupted}`);
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('2000 digits scroll rows 1 to 24 and leave row 25 blank; the terminal keeps every row of the listing', async () => {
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
    const groups = nativeListing(2000);
    assert.deepEqual(rows.slice(0, 21), groups.slice(-21));

    // What the terminal holds, its scrollback and its screen (checked last).
    const lines = await readBuffer(page);

    // The mouse wheel scrolls back through them, and a finger does too.
    const viewportTop = () => page.evaluate(() => window.tarnovikTerminal.buffer.active.viewportY);
    const bottom = await viewportTop();
    assert.ok(bottom > 0, 'nothing to scroll back to');
    const box = await (await page.$('#terminal')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel({ deltaY: -400 });
    await page.waitForFunction((before) => window.tarnovikTerminal.buffer.active.viewportY < before, {}, bottom);
    await page.evaluate(() => window.tarnovikTerminal.scrollToBottom());
    const client = await page.createCDPSession();
    await client.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const x = box.x + box.width / 2;
    await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: box.y + 20 }] });
    for (let step = 1; step <= 8; ++step) {
      await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: box.y + 20 + step * 20 }] });
    }
    await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    assert.ok(await viewportTop() < bottom, 'a drag did not scroll back');
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page itself scrolled');
    await client.send('Emulation.setTouchEmulationEnabled', { enabled: false });

    // After the end: no cursor left on the terminal, and a new run on a
    // cleared terminal at Enter, its old threads stopped.
    await endWithAKey(page);
    assert.equal(await cursorDrawn(page), false, 'a cursor is left on the terminal');
    const workers = page.workers().length;
    assert.ok(workers > 0, 'the form with threads runs no workers');
    await runAgain(page, 'key');
    await askFor(page, 60);
    await assertShortListing(page, 60);
    assert.ok(page.workers().length <= workers, `${page.workers().length} workers after a new run, ${workers} before`);
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();

    // The rows that scrolled off were in the scrollback: every row of groups
    // in order, each once, after the prompt and the head, each once too.
    assert.deepEqual(lines.filter((line) => kGroupRow.test(line)), groups, 'the rows of groups the terminal holds');
    assert.equal(lines.filter((line) => line === `${kPrompt}2000`).length, 1, 'the prompt in the scrollback');
    assert.equal(lines.filter((line) => line === texts.resultHead).length, 1);
    assert.ok(lines.indexOf(`${kPrompt}2000`) < lines.indexOf(texts.resultHead));
  });
});

describe('tarnovik in the browser, without cross-origin isolation', () => {
  test('the form without threads lists 1000 digits exactly as the native program, and runs again', async () => {
    const { page, errors } = await openProgram(plain, 'serial');
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    assert.match(await page.$eval('#status', (e) => e.textContent), /without threads/);
    await askFor(page, 1000);
    await waitForRow(page, 23, kTimeStamp);
    const rows = await readRows(page);
    // 1000 digits fill rows 1 to 23 and do not scroll.
    assert.equal(rows[0], `${kPrompt}1000`);
    assert.match(rows[1], kTimeStamp);
    assert.equal(rows[3], texts.resultHead);
    assert.deepEqual(rows.slice(4, 21), nativeListing(1000));
    assert.equal(rows[21], '');
    assert.equal(rows[24], '');
    await endWithAKey(page);
    assert.equal(await cursorDrawn(page), false, 'a cursor is left on the terminal');
    await runAgain(page, 'button');
    await askFor(page, 60);
    await assertShortListing(page, 60);
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a count pasted with its Enter shows the start time stamp before the evaluation', async () => {
    const { page, errors } = await openProgram(plain, 'serial');
    await waitForTitle(page);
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
        const row = term.buffer.active.getLine(term.buffer.active.baseY + 1).translateToString();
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
    await waitForTitle(page);
    await page.keyboard.press('x');
    await waitForRow(page, 1, kPrompt.trimEnd());
    await page.evaluate((text) => window.tarnovikTerminal.paste(text), '1'.repeat(20000));
    await waitForRow(page, 4, '1'.repeat(255 - 63 - 160));
    await pressCtrl(page, 'c');
    await waitForRow(page, 5, texts.pressAnyKey);
    const rows = await readRows(page);
    assert.equal(rows[0], kPrompt + '1'.repeat(63));
    assert.equal(rows[1], '1'.repeat(80));
    assert.equal(rows[2], '1'.repeat(80));
    assert.equal(rows[3], '1'.repeat(32) + texts.interrupted);
    await endWithAKey(page);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// Where the terminal lies in the window: its box, the font size, and each
// of its 25 rows of 80 cells as drawn.
function measure(page) {
  return page.evaluate(() => {
    const term = window.tarnovikTerminal;
    const rect = (box) => ({ left: box.left, top: box.top, right: box.right, bottom: box.bottom });
    const rows = [...term.element.querySelectorAll('.xterm-rows > div')].map((row) => {
      const range = document.createRange();
      range.selectNodeContents(row);
      return { cells: row.textContent.length, ...rect(range.getBoundingClientRect()) };
    });
    return {
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
      cols: term.cols,
      rows: term.rows,
      fontSize: term.options.fontSize,
      box: rect(document.getElementById('terminal').getBoundingClientRect()),
      screen: rect(term.element.querySelector('.xterm-screen').getBoundingClientRect()),
      drawn: rows,
      scrolled: [window.scrollX, window.scrollY],
    };
  });
}

const inside = (box, width, height) => box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height;

// The terminal lies whole inside a window of `width` by `height`, centred
// across it, with all its cells drawn; resolves with its measures.
async function assertFits(page, width, height, t) {
  // The page fits again a frame after the window changes.
  await page.waitForFunction((w, h) => {
    const box = document.getElementById('terminal').getBoundingClientRect();
    return document.documentElement.clientWidth === w && document.documentElement.clientHeight === h &&
      box.left >= 0 && box.top >= 0 && box.right <= w && box.bottom <= h;
  }, { timeout: 5000 }, width, height).catch(() => {});
  await pause(100);
  const m = await measure(page);
  const where = `at ${width}x${height}: ${JSON.stringify(m.box)}`;
  assert.deepEqual([m.width, m.height], [width, height]);
  assert.deepEqual([m.cols, m.rows], [80, 25]);
  assert.ok(inside(m.box, width, height), `the terminal's box leaves the window ${where}`);
  assert.ok(inside(m.screen, width, height), `its cells leave the window ${where}`);
  assert.equal(m.drawn.length, 25);
  m.drawn.forEach((row, i) => {
    assert.equal(row.cells, 80, `row ${i + 1} draws ${row.cells} cells ${where}`);
    assert.ok(inside(row, width, height), `row ${i + 1} leaves the window ${where}: ${JSON.stringify(row)}`);
    // Nothing of a row is cut off by the screen's edge.
    assert.ok(row.right <= m.screen.right + 1 && row.left >= m.screen.left - 1, `row ${i + 1} is cut ${where}: ${JSON.stringify([row, m.screen, m.fontSize])}`);
  });
  assert.ok(Math.abs(m.box.left - (width - m.box.right)) <= 2, `not centred across ${where}`);
  assert.deepEqual(m.scrolled, [0, 0]);
  t.diagnostic(`${width}x${height}: font ${m.fontSize} px, terminal box ` +
    `${Math.round(m.box.left)},${Math.round(m.box.top)} to ${Math.round(m.box.right)},${Math.round(m.box.bottom)}`);
  return m;
}

describe('the page on every screen', () => {
  test('windows of 844x390, 480x360, 700x500 and 1280x800: the terminal fits each, the font follows the room', async (t) => {
    const { page, errors } = await newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(isolated.url);
    await waitForStart(page, 'threads');
    await waitForTitle(page);
    const sizes = [];
    for (const [width, height] of [[1280, 800], [700, 500], [480, 360], [844, 390]]) {
      await page.setViewport({ width, height });
      sizes.push((await assertFits(page, width, height, t)).fontSize);
    }
    assert.ok(sizes[0] > sizes[1] && sizes[1] > sizes[2], `font sizes ${sizes}`);
    assert.equal(await page.$eval('#touch', (hint) => getComputedStyle(hint).display), 'none',
      'the hint for touch screens shows without one');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('phones at 320x568 and 390x844, turned to 844x390: the terminal fits, clear of a notch; taps, the phone keyboard\'s Enter and Backspace', async (t) => {
    const { page, errors } = await newPage({ phone: { width: 320, height: 568 } });
    await page.goto(isolated.url);
    await waitForStart(page, 'threads');
    await waitForTitle(page);
    await assertFits(page, 320, 568, t);
    await page.emulate({ viewport: { width: 390, height: 844, isMobile: true, hasTouch: true }, userAgent: kPhone });
    await assertFits(page, 390, 844, t);
    const hint = await page.$eval('#touch', (element) => [getComputedStyle(element).display, element.textContent]);
    assert.equal(hint[0], 'block', 'no hint for the touch screen');
    assert.match(hint[1], /[Tt]ap/);
    await takePicture(page, 'title-screen-phone.png');

    // Rounded corners and a notch, as the phone gives the page their insets:
    // the terminal keeps clear of them.
    const client = await page.createCDPSession();
    const insets = { top: 47, right: 24, bottom: 34, left: 24 };
    await client.send('Emulation.setSafeAreaInsetsOverride', { insets });
    // The padding moves the box at once, the refit that follows shrinks it:
    // wait for both.
    await page.waitForFunction((i) => {
      const r = document.getElementById('terminal').getBoundingClientRect();
      return r.left >= i.left && r.right <= 390 - i.right && r.top >= i.top && r.bottom <= 844 - i.bottom;
    }, { timeout: 5000 }, insets).catch(() => {});
    const { box } = await measure(page);
    assert.ok(box.left >= insets.left && box.right <= 390 - insets.right && box.top >= insets.top &&
      box.bottom <= 844 - insets.bottom, `the terminal lies under the insets: ${JSON.stringify(box)}`);
    await client.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });

    // What reaches the program, as the terminal hands it on.
    await page.evaluate(() => {
      window.sentKeys = [];
      window.tarnovikTerminal.onData((data) => window.sentKeys.push(data));
    });
    const sent = () => page.evaluate(() => window.sentKeys.splice(0));
    const tapTerminal = async () => {
      const box = await (await page.$('#terminal')).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    // A tap ends the title's key wait, and gives the terminal the focus.
    await tapTerminal();
    await waitForRow(page, 1, kPrompt.trimEnd());
    assert.equal(await page.evaluate(() => document.activeElement === window.tarnovikTerminal.textarea), true);
    assert.equal((await sent()).length, 1);
    // At the entry a tap only focuses.
    await tapTerminal();
    await pause(300);
    assert.deepEqual(await sent(), []);
    assert.equal((await readRows(page))[0], kPrompt.trimEnd());

    // A phone keyboard: text as input, Backspace and Enter as input events
    // behind a key without a code (229).
    await client.send('Input.insertText', { text: '600' });
    const phoneKey = async (inputType) => {
      const key = { type: 'keyDown', windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229, key: 'Unidentified' };
      await client.send('Input.dispatchKeyEvent', key);
      await page.evaluate((type) => {
        const textarea = window.tarnovikTerminal.textarea;
        if (textarea.dispatchEvent(new InputEvent('beforeinput', { inputType: type, cancelable: true, bubbles: true }))) {
          textarea.dispatchEvent(new InputEvent('input', { inputType: type, bubbles: true }));
        }
      }, inputType);
      await client.send('Input.dispatchKeyEvent', { ...key, type: 'keyUp' });
      await pause(50);
    };
    await waitForRow(page, 1, `${kPrompt}600`);
    await phoneKey('deleteContentBackward');
    await waitForRow(page, 1, `${kPrompt}60`);
    await phoneKey('insertLineBreak');
    assert.deepEqual(await sent(), ['600', '\x7f', '\r']);
    await assertShortListing(page, 60);
    assert.deepEqual((await readRows(page)).slice(4, 6), texts.sixtyDigitRows);

    // Turned on its side, the terminal fits again.
    await page.emulate({ viewport: { width: 844, height: 390, isMobile: true, hasTouch: true }, userAgent: kPhone });
    await assertFits(page, 844, 390, t);

    // A tap ends the final wait; a tap on the button runs again.
    await tapTerminal();
    await page.waitForFunction(() => window.tarnovikPage.ended);
    const again = await (await page.$('#again')).boundingBox();
    await page.touchscreen.tap(again.x + again.width / 2, again.y + again.height / 2);
    await page.waitForFunction(() => window.tarnovikPage.runs === 2);
    await waitForTitle(page);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

// A static server that sends no headers of its own, Python's, serving
// `folder` on a free port.
async function startStaticServer(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0', '--directory', folder],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const url = await new Promise((found, failed) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const port = /port (\d+)/.exec(seen);
      if (port) found(`http://127.0.0.1:${port[1]}/`);
    });
    server.once('exit', (code) => failed(new Error(`python3 -m http.server ended (${code})`)));
  });
  server.stderr.resume();
  const stop = () => new Promise((done) => {
    if (server.exitCode !== null || server.signalCode !== null) done();
    else {
      server.once('exit', done);
      server.kill();
    }
  });
  return { url, stop };
}

// Counts the loads of the page's own document.
function countLoads(page) {
  const loads = [];
  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame()) loads.push(frame.url());
  });
  return loads;
}

describe('a static host without headers, then offline', () => {
  // The host serves two copies of the site, each in a folder of its own: the
  // page's, which a test changes, and a neighbour's, a build of its own.
  let hostRoot;
  let copy;
  let host;
  let siteUrl;
  let page;
  let errors;
  before(async () => {
    hostRoot = mkdtempSync(join(tmpdir(), 'tarnovik-host-'));
    copy = join(hostRoot, 'tarnovik');
    cpSync(site, copy, { recursive: true });
    cpSync(site, join(hostRoot, 'neighbour'), { recursive: true });
    appendFileSync(join(hostRoot, 'neighbour', 'page.css'), '\n/* the neighbour */\n');
    host = await startStaticServer(hostRoot);
    siteUrl = new URL('tarnovik/', host.url).href;
  });
  after(async () => {
    await page?.close();
    await host?.stop();
    if (hostRoot) rmSync(hostRoot, { recursive: true, force: true });
  });

  test('the service worker isolates the page, served from a folder, after one reload: the form with threads lists 1000 digits exactly', async () => {
    ({ page, errors } = await newPage());
    const loads = countLoads(page);
    await page.goto(siteUrl);
    await waitForStart(page, 'threads');
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    assert.equal(loads.length, 2, `loads: ${loads}`);
    assert.match(await page.$eval('#status', (e) => e.textContent), /with threads/);
    await page.click('#terminal');
    await askFor(page, 1000);
    await waitForRow(page, 23, kTimeStamp);
    assert.deepEqual((await readRows(page)).slice(4, 21), nativeListing(1000));
    await endWithAKey(page);
    assert.deepEqual(errors, []);
  });

  test('the page can be installed as an app: its manifest, icons and theme', async () => {
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { errors: manifestErrors, data } = await client.send('Page.getAppManifest');
    assert.deepEqual(manifestErrors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.theme_color, '#aa0000');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (src) => {
        const image = await createImageBitmap(await (await fetch(src)).blob());
        return `${image.width}x${image.height}`;
      }, icon.src);
      assert.equal(size, icon.sizes, icon.src);
    }
  });

  // The names of the caches, and what the page's build holds of `file`.
  const readCaches = (file) => page.evaluate(async (path) => {
    const names = await caches.keys();
    const kept = await (await caches.open(window.tarnovikPage.build)).match(path);
    return { names, text: kept ? await kept.text() : null };
  }, file);

  test('a new build on the host replaces the one kept for use offline', async () => {
    await page.waitForFunction(() => window.tarnovikPage.build, { timeout: 30000 });
    const first = await page.evaluate(() => window.tarnovikPage.build);
    assert.deepEqual((await readCaches('page.css')).names, [first]);
    // Its time a minute ahead, so that no revalidation takes it for the old.
    appendFileSync(join(copy, 'page.css'), '\n/* the next build */\n');
    const later = new Date(Date.now() + 60000);
    utimesSync(join(copy, 'page.css'), later, later);
    await Promise.all([page.waitForNavigation(), page.evaluate(() => location.reload())]);
    await waitForStart(page, 'threads');
    await page.waitForFunction((old) => window.tarnovikPage.build && window.tarnovikPage.build !== old,
      { timeout: 30000 }, first);
    const second = await page.evaluate(() => window.tarnovikPage.build);
    const kept = await readCaches('page.css');
    assert.deepEqual(kept.names, [second], 'the build before is still kept');
    assert.match(kept.text, /the next build/);
    await waitForTitle(page);
  });

  test('the site in another folder of the host, next in the same tab, is isolated too and keeps a build of its own, leaving this one\'s', async () => {
    const ours = await page.evaluate(() => window.tarnovikPage.build);
    const loads = countLoads(page);
    await page.goto(new URL('neighbour/', host.url).href);
    await waitForStart(page, 'threads');
    assert.equal(loads.length, 2, `loads: ${loads}`);
    await page.waitForFunction(() => window.tarnovikPage.build, { timeout: 30000 });
    const theirs = await page.evaluate(() => window.tarnovikPage.build);
    assert.notEqual(theirs, ours);
    await page.goto(siteUrl);
    await waitForStart(page, 'threads');
    await page.waitForFunction((build) => window.tarnovikPage.build === build, { timeout: 30000 }, ours);
    const kept = await readCaches('page.css');
    assert.deepEqual([...kept.names].sort(), [ours, theirs].sort());
    assert.doesNotMatch(kept.text, /the neighbour/);
    await waitForTitle(page);
  });

  test('after the first visit the page works offline: the title screen, and 100 digits', async () => {
    await page.waitForFunction(() => window.tarnovikPage.offline, { timeout: 30000 });
    // Every file of the site is kept, the service worker's own script aside
    // (the browser keeps that).
    const kept = await page.evaluate(async () => {
      const folder = new URL('./', location.href).href;
      const requests = await (await caches.open(window.tarnovikPage.build)).keys();
      return requests.map((request) => request.url.slice(folder.length));
    });
    for (const file of readdirSync(copy).filter((name) => name !== 'sw.js')) {
      assert.ok(kept.includes(file), `${file} is not kept for use offline`);
    }
    await host.stop();
    await page.setOfflineMode(true);
    // Reloaded as a reader would (the tool's own reload passes the service
    // worker by).
    await Promise.all([page.waitForNavigation(), page.evaluate(() => location.reload())]);
    await waitForStart(page, 'threads');
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    await waitForTitle(page);
    await page.click('#terminal');
    await askFor(page, 100);
    await assertShortListing(page, 100);
    await endWithAKey(page);
    // The offline reload itself logs the failed fetches of the network.
    assert.deepEqual(errors.filter((error) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(error)), []);
    await page.setOfflineMode(false);
  });
});

describe('where the page cannot be isolated', () => {
  test('a service worker that cannot isolate the page costs one reload, not a loop: the form without threads runs', async () => {
    const server = await serveSite({ root: site, isolated: false });
    const { page, errors } = await newPage();
    try {
      // The page's requests pass its service worker by, so no load is ever
      // isolated.
      const client = await page.createCDPSession();
      await client.send('Network.enable');
      await client.send('Network.setBypassServiceWorker', { bypass: true });
      const loads = countLoads(page);
      await page.goto(server.url);
      await waitForStart(page, 'serial');
      await waitForTitle(page);
      await pause(1000);
      assert.equal(loads.length, 2, `loads: ${loads}`);
      assert.match(await page.$eval('#status', (e) => e.textContent), /without threads/);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
      server.server.close();
    }
  });

  test('a program that cannot be instantiated: the page says it could not start', async () => {
    const { page } = await newPage({ serviceWorkers: false });
    await page.evaluateOnNewDocument(() => {
      WebAssembly.instantiate = () => Promise.reject(new Error('no room for its memory'));
    });
    await page.goto(plain.url);
    await page.waitForFunction(() => /could not start.*no room for its memory/.test(document.getElementById('status').textContent));
    assert.equal(await page.evaluate(() => window.tarnovikPage.started), false);
    await page.close();
  });

  test('opened as a file, the page says to serve its folder', async () => {
    const { page } = await newPage();
    await page.goto(pathToFileURL(join(site, 'index.html')).href);
    await page.waitForFunction(() => /serve this folder/.test(document.getElementById('status').textContent));
    await page.close();
  });
});
