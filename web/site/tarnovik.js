// The page around tarnovik: an 80 by 25 xterm.js terminal in the PC's
// colours, and the program compiled to WebAssembly behind it. With
// cross-origin isolation (SharedArrayBuffer) the form with threads runs,
// otherwise the one without. The terminal is window.tarnovikTerminal.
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

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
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
  term.open(document.getElementById('terminal'));
  term.focus();

  const status = document.getElementById('status');
  const threads = self.crossOriginIsolated === true;
  const form = threads ? 'threads' : 'serial';
  window.tarnovikPage = { form, ended: false };

  // The PC's speaker: a short square-wave beep, no more than one at a time
  // (a long paste into a full entry line rings for every character).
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

  // Keys as the bytes a terminal sends: xterm.js gives them as a string of
  // characters, which a terminal would send as UTF-8.
  const encoder = new TextEncoder();
  let pushKeys = null;   // set once the program is there
  const typedAhead = [];  // bytes typed before that, or waiting to be taken
  let wakeKeyWait = null;

  term.onData((data) => {
    const bytes = encoder.encode(data);
    if (pushKeys) {
      pushKeys(bytes);
      return;
    }
    for (const byte of bytes) typedAhead.push(byte);  // a paste may be long
    if (wakeKeyWait) wakeKeyWait();
  });

  function ended() {
    window.tarnovikPage.ended = true;
    term.options.disableStdin = true;
    term.options.cursorBlink = false;
    status.textContent = 'The program has ended. Reload the page to run it again.';
  }

  const callbacks = {
    tarnovikWrite(bytes) {
      term.write(bytes);
    },
    print(text) {
      console.log(text);
    },
    printErr(text) {
      console.error(text);
    },
    onAbort(what) {
      status.textContent = 'The program has stopped: ' + what;
    },
  };

  if (threads) {
    let page = null;
    Object.assign(callbacks, {
      tarnovikAttach(port) {
        page = port;
        pushKeys = port.push;
        if (typedAhead.length) port.push(Uint8Array.from(typedAhead.splice(0)));
      },
      tarnovikOutputReady() {
        page.take();
      },
      tarnovikEnded() {
        page.take();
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
            wakeKeyWait = null;
            if (timer !== null) clearTimeout(timer);
            resolve(Uint8Array.from(typedAhead.splice(0, capacity)));
          };
          if (typedAhead.length || timeoutMs === 0) {
            answer();
            return;
          }
          wakeKeyWait = answer;
          if (timeoutMs > 0) timer = setTimeout(answer, timeoutMs);
        });
      },
      tarnovikDiscardKeys() {
        typedAhead.length = 0;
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

  const script = document.createElement('script');
  script.src = 'tarnovik-' + form + '.js';
  script.onload = () => {
    const create = threads ? self.createTarnovikThreads : self.createTarnovikSerial;
    create(callbacks).then(() => {
      if (window.tarnovikPage.ended) return;
      status.textContent = threads
        ? 'Running with threads.'
        : 'Running without threads: this page is not cross-origin isolated.';
    }, (error) => {
      status.textContent = 'The program could not start: ' + error;
    });
  };
  script.onerror = () => {
    status.textContent = 'The program could not be loaded.';
  };
  document.body.appendChild(script);
})();
