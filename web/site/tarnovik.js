// The page around tarnovik: an 80 by 25 xterm.js terminal in the PC's
// colours, and the program compiled to WebAssembly behind it. With
// cross-origin isolation (SharedArrayBuffer) the form with threads runs,
// otherwise the one without; the site's service worker (sw.js) isolates the
// page where the host does not, and keeps the site for use offline. The
// terminal is window.tarnovikTerminal; window.tarnovikPage says which form
// runs and whether the run has ended.
'use strict';

(function () {
  // The PC's 16 text colours, in the terminal's ANSI order: the program's
  // light green (PC colour 10) is brightGreen, its red (PC colour 4) red.
  const kTheme = {
    foreground: '#aaaaaa',
    background: '#000000',
    cursor: '#aaaaaa',
    cursorAccent: '#000000',
    black: '#000000',
    red: '#aa0000',
    green: '#00aa00',
    yellow: '#aa5500',
    blue: '#0000aa',
    magenta: '#aa00aa',
    cyan: '#00aaaa',
    white: '#aaaaaa',
    brightBlack: '#555555',
    brightRed: '#ff5555',
    brightGreen: '#55ff55',
    brightYellow: '#ffff55',
    brightBlue: '#5555ff',
    brightMagenta: '#ff55ff',
    brightCyan: '#55ffff',
    brightWhite: '#ffffff',
  };
  const kCols = 80;
  const kRows = 25;
  // The longest listing, 131051 digits, is 2185 rows of groups.
  const kScrollback = 3000;
  // The byte a tap sends at a key wait: a blank ends it as any key does,
  // and were it to reach the entry it would only place a blank there.
  const kTapKey = ' ';
  // The reload is once a session for each folder of a host: a copy of the
  // site in another folder is a site of its own.
  const kReloadedKey = 'tarnovik-isolation-reload ' + new URL('./', location.href).pathname;
  const kSmallestFont = 2;

  const term = new Terminal({
    cols: kCols,
    rows: kRows,
    scrollback: kScrollback,
    theme: kTheme,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    customGlyphs: true,
    cursorBlink: true,
    cursorStyle: 'underline',
  });
  window.tarnovikTerminal = term;
  const box = document.getElementById('terminal');
  term.open(box);
  term.focus();
  // The 80 by 25 cells, inside the box's padding.
  const screen = box.querySelector('.xterm-screen');

  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const page = { form: null, started: false, ended: false, runs: 0, offline: false, build: null };
  window.tarnovikPage = page;

  // ---- The terminal fits the window: 80 by 25 cells, the font sized to the
  // room there is (the cells never change, the font does).
  function roomFor(element) {
    const style = getComputedStyle(element);
    return parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  }

  // A row of the terminal's width, laid out as the terminal lays out its
  // rows, unseen.
  const probe = document.createElement('span');
  probe.setAttribute('aria-hidden', 'true');
  Object.assign(probe.style, {
    position: 'absolute',
    left: '0',
    top: '0',
    visibility: 'hidden',
    whiteSpace: 'pre',
    fontKerning: 'none',
    fontFamily: term.options.fontFamily,
  });
  probe.textContent = ' '.repeat(kCols);
  document.body.appendChild(probe);

  const main = document.getElementById('page');
  function fit() {
    const others = main.getBoundingClientRect().height - box.getBoundingClientRect().height;
    const roomWidth = document.documentElement.clientWidth - roomFor(main);
    const roomHeight = document.documentElement.clientHeight - others;
    // The cells scale with the font; the box around them (its padding, the
    // scroll bar) keeps its size. Cell sizes are rounded to whole device
    // pixels, so the estimate is checked and, where it does not fit, made
    // smaller a step at a time.
    const scale = () => {
      const cells = screen.getBoundingClientRect();
      const outer = box.getBoundingClientRect();
      return Math.min((roomWidth - (outer.width - cells.width)) / cells.width,
        (roomHeight - (outer.height - cells.height)) / cells.height);
    };
    for (let tries = 0; tries < 3; ++tries) {
      const size = term.options.fontSize;
      const next = Math.max(kSmallestFont, Math.floor(size * scale() * 4) / 4);
      if (next === size) break;
      term.options.fontSize = next;
    }
    // Where a row of glyphs comes out wider than the rounded cells, its
    // last column would be cut off: a smaller size then.
    const rows = term.element.querySelector('.xterm-rows');
    const cut = () => {
      probe.style.fontSize = term.options.fontSize + 'px';
      probe.style.letterSpacing = rows ? getComputedStyle(rows).letterSpacing : 'normal';
      return probe.getBoundingClientRect().width > screen.getBoundingClientRect().width + 0.25;
    };
    while ((scale() < 1 || cut()) && term.options.fontSize > kSmallestFont) {
      term.options.fontSize = Math.max(kSmallestFont, term.options.fontSize - 0.25);
    }
  }

  let fitPending = false;
  function fitSoon() {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      fit();
    });
  }
  window.addEventListener('resize', fitSoon);
  window.addEventListener('orientationchange', fitSoon);
  new ResizeObserver(fitSoon).observe(document.getElementById('bar'));
  fit();
  if (document.fonts) document.fonts.ready.then(fitSoon);

  // ---- What the program shows of the cursor: it hides it at the key waits
  // and while it prints, and shows it at the entry.
  let cursorShown = true;
  const watchCursor = (shown) => (params) => {
    if (params.includes(25)) cursorShown = shown;
    return false;  // the terminal still does what the sequence says
  };
  term.parser.registerCsiHandler({ prefix: '?', final: 'h' }, watchCursor(true));
  term.parser.registerCsiHandler({ prefix: '?', final: 'l' }, watchCursor(false));

  // ---- The PC's speaker: a short square-wave beep, no more than one at a
  // time (a long paste into a full entry line rings for every character).
  let audio = null;
  let lastBeep = -Infinity;
  term.onBell(() => {
    const now = performance.now();
    if (now - lastBeep < 150) return;
    lastBeep = now;
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      gain.gain.value = 0.05;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.1);
    } catch (e) {
      // No sound where the browser allows none.
    }
  });

  // ---- Keys as the bytes a terminal sends: xterm.js gives them as a
  // string of characters, which a terminal would send as UTF-8. They go to
  // the run of the moment.
  const encoder = new TextEncoder();
  let run = null;
  term.onData((data) => {
    if (run) run.type(encoder.encode(data));
  });

  // Phone keyboards send Enter and Backspace as input events rather than as
  // keys, which the terminal would lose (or take as a line feed).
  term.textarea.addEventListener('beforeinput', (event) => {
    const key = { insertLineBreak: '\r', insertParagraph: '\r', deleteContentBackward: '\x7f' }[event.inputType];
    if (key === undefined || !event.cancelable) return;
    event.preventDefault();
    term.input(key);
  });

  // A tap on the terminal gives it the focus, which brings up a phone's
  // keyboard; at a key wait (no cursor shown) it is also the key. A drag
  // (scrolling back through the listing) is no tap.
  let touchStart = null;
  box.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    touchStart = { x: event.clientX, y: event.clientY, time: event.timeStamp };
  });
  box.addEventListener('pointercancel', () => {
    touchStart = null;
  });
  box.addEventListener('pointerup', (event) => {
    const start = touchStart;
    touchStart = null;
    if (!start) return;
    const moved = Math.hypot(event.clientX - start.x, event.clientY - start.y);
    if (moved > 12 || event.timeStamp - start.time > 800) return;
    term.focus();
    if (run && run.started && !page.ended && !cursorShown) term.input(kTapKey);
  });

  // Dragging a finger over the terminal scrolls its lines.
  let dragY = null;
  let dragRest = 0;
  box.addEventListener('touchstart', (event) => {
    dragY = event.touches.length === 1 ? event.touches[0].clientY : null;
    dragRest = 0;
  }, { passive: true });
  box.addEventListener('touchmove', (event) => {
    if (dragY === null || event.touches.length !== 1) return;
    const y = event.touches[0].clientY;
    const rowHeight = screen.getBoundingClientRect().height / kRows;
    dragRest += dragY - y;
    dragY = y;
    const lines = Math.trunc(dragRest / rowHeight);
    if (lines !== 0) {
      dragRest -= lines * rowHeight;
      term.scrollLines(lines);
    }
    if (event.cancelable) event.preventDefault();
  }, { passive: false });

  // ---- The status line.
  function describeForm() {
    if (page.form === 'threads') return 'with threads';
    return 'without threads (this page is not cross-origin isolated: slower, the same digits)';
  }

  function showStatus() {
    let text;
    if (!run) text = 'Loading …';
    else if (page.ended) text = `The run has ended (${describeForm()}). Run it again with Enter or the button.`;
    else if (run.failed) text = run.failed;
    else if (!run.started) text = 'Loading …';
    else text = `Running ${describeForm()}.`;
    if (page.offline && !run?.failed) text += ' Ready for use offline.';
    statusLine.textContent = text;
    againButton.hidden = !page.ended;
  }

  // ---- The program: each form's script and compiled module are fetched
  // once; every run is a new instance of it on a cleared terminal. Nothing
  // is fetched again for a new run, so it runs offline too, and never mixes
  // files of two builds.
  const programs = {};

  function fetchOk(url) {
    return fetch(url).then((response) => {
      if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
      return response;
    });
  }

  function loadProgram(form) {
    if (programs[form]) return programs[form];
    const name = 'tarnovik-' + form;
    const script = fetchOk(name + '.js').then((response) => response.blob());
    const worker = form === 'threads'
      ? fetchOk(name + '.worker.js').then((response) => response.blob()).then((blob) => URL.createObjectURL(blob))
      : Promise.resolve(null);
    const wasm = fetchOk(name + '.wasm').then((response) =>
      (response.headers.get('Content-Type') || '').startsWith('application/wasm')
        ? WebAssembly.compileStreaming(response)
        : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
    const loaded = script.then((source) => new Promise((done, failed) => {
      const element = document.createElement('script');
      element.src = URL.createObjectURL(source);
      element.onload = () => done(source);
      element.onerror = () => failed(new Error(`${name}.js did not load`));
      document.body.appendChild(element);
    }));
    programs[form] = Promise.all([loaded, wasm, worker]).then(([source, module, workerUrl]) => ({
      create: form === 'threads' ? self.createTarnovikThreads : self.createTarnovikSerial,
      source,
      module,
      workerUrl,
    }));
    programs[form].catch(() => {
      delete programs[form];  // a later run tries again
    });
    return programs[form];
  }

  // The callbacks of one run; each does nothing once the run is no longer
  // the page's.
  function startRun(form) {
    const mine = {
      started: false,
      failed: null,
      typedAhead: [],  // bytes typed before the program takes them
      pushKeys: null,  // the form with threads: hands bytes to the program
      wakeKeyWait: null,  // the form without: resumes a key wait
      instance: null,
      type(bytes) {
        if (this.pushKeys) {
          this.pushKeys(bytes);
          return;
        }
        for (const byte of bytes) this.typedAhead.push(byte);  // a paste may be long
        if (this.wakeKeyWait) this.wakeKeyWait();
      },
    };
    const current = () => run === mine;
    run = mine;
    page.started = false;
    page.ended = false;
    page.runs += 1;
    cursorShown = true;
    term.reset();
    term.options.disableStdin = false;
    term.options.cursorBlink = true;
    term.focus();
    showStatus();

    const ended = () => {
      if (!current()) return;
      page.ended = true;
      // The program leaves the cursor shown at its end, as on a terminal;
      // on the page there is nothing more to type into.
      term.write('\x1b[?25l');
      term.options.disableStdin = true;
      term.options.cursorBlink = false;
      showStatus();
      againButton.focus({ preventScroll: true });
    };

    const callbacks = {
      tarnovikWrite(bytes) {
        if (current()) term.write(bytes);
      },
      print(text) {
        console.log(text);
      },
      printErr(text) {
        console.error(text);
      },
      onAbort(what) {
        if (!current()) return;
        mine.failed = 'The program has stopped: ' + what;
        showStatus();
      },
    };

    if (form === 'threads') {
      let port = null;
      Object.assign(callbacks, {
        tarnovikAttach(attached) {
          port = attached;
          if (!current()) return;
          mine.pushKeys = attached.push;
          if (mine.typedAhead.length) attached.push(Uint8Array.from(mine.typedAhead.splice(0)));
        },
        tarnovikOutputReady() {
          port.take();
        },
        tarnovikEnded() {
          port.take();
          ended();
        },
      });
    } else {
      Object.assign(callbacks, {
        // Waits at most timeoutMs (all along when negative) for typed bytes.
        tarnovikWaitKeys(timeoutMs, capacity) {
          return new Promise((resolve) => {
            let timer = null;
            const answer = () => {
              mine.wakeKeyWait = null;
              if (timer !== null) clearTimeout(timer);
              resolve(Uint8Array.from(mine.typedAhead.splice(0, capacity)));
            };
            if (mine.typedAhead.length || timeoutMs === 0) {
              answer();
              return;
            }
            mine.wakeKeyWait = answer;
            if (timeoutMs > 0) timer = setTimeout(answer, timeoutMs);
          });
        },
        tarnovikDiscardKeys() {
          mine.typedAhead.length = 0;
        },
        // Resolves two frames after the terminal has parsed all it was given
        // (it parses later, in a task of its own, and may not have done so
        // within two frames); after a tenth of a second at most, as a hidden
        // page draws no frames.
        tarnovikLetPageShow() {
          return new Promise((done) => {
            setTimeout(done, 100);
            term.write('', () => requestAnimationFrame(() => requestAnimationFrame(done)));
          });
        },
        tarnovikEnded() {
          ended();
        },
      });
    }

    const cannotStart = (error) => {
      if (!current()) return;
      mine.failed = 'The program could not start: ' + error;
      showStatus();
    };

    loadProgram(form).then((program) => {
      if (!current()) return null;
      Object.assign(callbacks, {
        // The module compiled once serves every run, and the threads load
        // the very script the page has. (The factory's promise never settles
        // when this fails, so the failure is shown here.)
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(program.module, imports).then(
            (instance) => receive(instance, program.module), cannotStart);
          return {};
        },
        mainScriptUrlOrBlob: program.source,
        locateFile(path) {
          if (program.workerUrl && path.endsWith('.worker.js')) return program.workerUrl;
          return new URL(path, document.baseURI).href;
        },
      });
      return program.create(callbacks);
    }).then((instance) => {
      if (!instance) return;
      mine.instance = instance;
      if (!current()) {
        dropInstance(instance);
        return;
      }
      mine.started = true;
      page.started = true;
      showStatus();
    }, cannotStart);
  }

  // The form with threads keeps its workers (and its memory) until they
  // are stopped; the form without is suspended for good and simply let go.
  function dropInstance(instance) {
    const threads = instance?.PThread;
    if (!threads) return;
    for (const worker of [...threads.runningWorkers, ...threads.unusedWorkers]) worker.terminate();
    threads.runningWorkers.length = 0;
    threads.unusedWorkers.length = 0;
  }

  function runAgain() {
    if (!page.ended) return;
    const old = run;
    startRun(page.form);
    if (old?.instance) dropInstance(old.instance);
  }
  againButton.addEventListener('click', runAgain);
  document.addEventListener('keydown', (event) => {
    if (page.ended && event.key === 'Enter' && !event.repeat && document.activeElement !== againButton) {
      event.preventDefault();
      runAgain();
    }
  });

  // ---- Isolation and the cache. Where the host sends no isolation headers,
  // the service worker adds them to the responses of the next load: once it
  // is ready, the page loads again, once a session at most, so that a
  // browser that still does not isolate the page never reloads in a loop.
  function reloadedAlready() {
    try {
      if (sessionStorage.getItem(kReloadedKey)) return true;
      sessionStorage.setItem(kReloadedKey, '1');
      return false;
    } catch {
      return true;  // no storage: no way to tell, so no reload
    }
  }

  async function choose() {
    const isolated = self.crossOriginIsolated === true;
    const form = isolated ? 'threads' : 'serial';  // what this load can run
    const workers = 'serviceWorker' in navigator && window.isSecureContext;
    if (!workers) return form;
    navigator.serviceWorker.addEventListener('message', (event) => {
      if (event.data?.type !== 'cached') return;
      page.offline = true;
      page.build = event.data.build;
      showStatus();
    });
    try {
      await navigator.serviceWorker.register('sw.js');
    } catch (error) {
      console.warn('The service worker did not register:', error);
      return form;
    }
    if (isolated || reloadedAlready()) {
      navigator.serviceWorker.ready.then((ready) => ready.active?.postMessage({ type: 'refresh' }));
      return form;
    }
    statusLine.textContent = 'Setting up threads: the page loads once more …';
    const ready = await Promise.race([
      navigator.serviceWorker.ready,
      new Promise((resolve) => setTimeout(() => resolve(null), 15000)),
    ]);
    if (!ready) return form;
    location.reload();
    return null;
  }

  if (location.protocol === 'file:') {
    // A browser fetches nothing for a page opened as a file.
    statusLine.textContent =
      'The program cannot run from a file: serve this folder (python3 -m http.server, for one) and open its address.';
    return;
  }
  choose().then((form) => {
    if (!form) return;
    page.form = form;
    startRun(form);
  });
})();
