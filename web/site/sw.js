// The site's service worker. It gives the site's own responses the two
// headers of cross-origin isolation, so that the form with threads runs on
// a host that sends none, and it keeps every file of the site in a cache, so
// that the page works offline after one visit.
//
// Requests go to the network first (a new build is seen at once); the cache
// answers when the network does not. The cache holds one build whole: it is
// filled at install and again whenever the page asks (once a visit), under a
// name made of the site's address and a hash of every file, and the caches
// of this site's other builds are deleted once the new one is complete. A
// site elsewhere on the same host (another folder) keeps its own.
'use strict';

const kFiles = [
  './',
  'index.html',
  'page.css',
  'tarnovik.js',
  'manifest.webmanifest',
  'icon-192.png',
  'icon-512.png',
  'xterm.js',
  'xterm.css',
  'tarnovik-threads.js',
  'tarnovik-threads.wasm',
  'tarnovik-threads.worker.js',
  'tarnovik-serial.js',
  'tarnovik-serial.wasm',
];
const kScope = new URL('./', self.location.href).href;
const kPrefix = `tarnovik ${kScope} `;
// Put last: the cache holds the whole build.
const kComplete = new URL('complete', kScope).href;

function isolated(response) {
  // Redirects and responses without a body pass as they are.
  if (response.type === 'opaqueredirect' || [101, 204, 205, 304].includes(response.status)) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// The complete caches of builds, the newest first.
async function completeCaches() {
  const names = (await caches.keys()).filter((name) => name.startsWith(kPrefix)).reverse();
  const complete = [];
  for (const name of names) {
    const cache = await caches.open(name);
    if (await cache.match(kComplete)) complete.push({ name, cache });
  }
  return complete;
}

// Fetches every file of the site (revalidated) and keeps them as one build.
// Resolves with the build's cache name. One file at a time, each read
// whole before the next is asked for. Called through refreshInTurn only.
async function refresh() {
  const files = [];
  for (const file of kFiles) {
    const url = new URL(file, kScope).href;
    const response = await fetch(url, { cache: 'no-cache' });
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    const { status, statusText, headers } = response;
    files.push({ file, url, body: await response.arrayBuffer(), status, statusText, headers });
  }
  const encoder = new TextEncoder();
  const parts = files.flatMap(({ file, body }) => [encoder.encode(`${file} ${body.byteLength}\n`), new Uint8Array(body)]);
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await new Blob(parts).arrayBuffer()));
  const name = kPrefix + Array.from(digest.slice(0, 8), (byte) => byte.toString(16).padStart(2, '0')).join('');
  const cache = await caches.open(name);
  if (!(await cache.match(kComplete))) {
    for (const { url, body, status, statusText, headers } of files) {
      await cache.put(url, new Response(body, { status, statusText, headers }));
    }
    await cache.put(kComplete, new Response(name));
  }
  for (const other of await caches.keys()) {
    if (other.startsWith(kPrefix) && other !== name) await caches.delete(other);
  }
  return name;
}

// Refreshes one after another: two at once (the install's and a page's, or
// two pages') could each delete the cache the other is filling.
let refreshing = Promise.resolve();
function refreshInTurn() {
  const next = refreshing.then(() => refresh());
  refreshing = next.catch(() => {});
  return next;
}

async function fromCache(request) {
  // The cache holds one response a file, whatever the host's Vary names.
  for (const { cache } of await completeCaches()) {
    const found = await cache.match(request, { ignoreSearch: true, ignoreVary: true });
    if (found) return found;
  }
  return null;
}

self.addEventListener('install', (event) => {
  event.waitUntil(refreshInTurn().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('message', (event) => {
  if (event.data?.type !== 'refresh') return;
  const reply = (message) => event.source?.postMessage(message);
  // Offline, the build kept before still serves.
  const kept = (error) => completeCaches().then(([newest]) => {
    if (!newest) throw error;
    return newest.name;
  });
  event.waitUntil(refreshInTurn().catch(kept).then(
    (build) => reply({ type: 'cached', build }),
    (error) => reply({ type: 'not-cached', reason: String(error) })));
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || !request.url.startsWith(kScope)) return;
  event.respondWith((async () => {
    try {
      return isolated(await fetch(request));
    } catch (offline) {
      const cached = await fromCache(request);
      if (cached) return isolated(cached);
      throw offline;
    }
  })());
});
