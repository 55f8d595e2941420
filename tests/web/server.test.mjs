// The development server (web/serve.mjs): what it serves, to whom, with
// which headers, and what its command line says when it cannot serve.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serveSite } from '../../web/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const serveScript = join(root, 'web', 'serve.mjs');
const kSecret = 'not for the web';

// A site folder beside a folder that must stay unseen, with links from the
// one into the other.
let scratch;
let site;
let servers;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'tarnovik-serve-'));
  site = join(scratch, 'site');
  const outside = join(scratch, 'outside');
  mkdirSync(join(site, 'sub'), { recursive: true });
  mkdirSync(outside);
  writeFileSync(join(site, 'index.html'), '<!DOCTYPE html><title>site</title>');
  writeFileSync(join(site, 'page.js'), 'console.log("page");');
  writeFileSync(join(site, 'app.webmanifest'), '{"name": "site"}');
  writeFileSync(join(site, 'program.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(site, 'sub', 'index.html'), '<!DOCTYPE html><title>sub</title>');
  writeFileSync(join(scratch, 'secret.txt'), kSecret);
  writeFileSync(join(outside, 'secret.txt'), kSecret);
  symlinkSync(join(site, 'page.js'), join(site, 'inside-link.js'));
  symlinkSync(join(scratch, 'secret.txt'), join(site, 'outside-link.txt'));
  symlinkSync(outside, join(site, 'outside-folder'));
  symlinkSync('../../secret.txt', join(site, 'sub', 'relative-link.txt'));
  assert.equal(spawnSync('mkfifo', [join(site, 'pipe.txt')]).status, 0, 'mkfifo failed');
  servers = {
    isolated: await serveSite({ root: site, isolated: true }),
    plain: await serveSite({ root: site, isolated: false }),
  };
});

after(() => {
  for (const { server } of Object.values(servers ?? {})) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const portOf = (server) => new URL(server.url).port;

// One request with the path and headers exactly as given.
function fetchRaw(server, path, { method = 'GET', host } = {}) {
  const port = portOf(server);
  return new Promise((done, fail) => {
    const outgoing = request({
      host: '127.0.0.1', port, method, path,
      headers: { Host: host ?? `127.0.0.1:${port}` },
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    outgoing.on('error', fail);
    outgoing.end();
  });
}

// A request of HTTP/1.0 without a Host header, written by hand.
async function fetchWithoutHost(server) {
  const socket = connect(Number(portOf(server)), '127.0.0.1');
  await once(socket, 'connect');
  socket.end('GET / HTTP/1.0\r\n\r\n');
  const chunks = [];
  for await (const chunk of socket) chunks.push(chunk);
  return Buffer.concat(chunks).toString('latin1');
}

describe('the development server serves only its own folder', () => {
  const refused = [403, 404];
  const cases = [
    // path as sent, the status (or those allowed), the content type for 200
    ['/', 200, 'text/html; charset=utf-8'],
    ['/page.js', 200, 'text/javascript; charset=utf-8'],
    ['/app.webmanifest', 200, 'application/manifest+json'],
    ['/program.wasm', 200, 'application/wasm'],
    ['/sub/', 200, 'text/html; charset=utf-8'],
    ['/inside-link.js', 200, 'text/javascript; charset=utf-8'],
    ['/outside-link.txt', refused],
    ['/outside-folder/secret.txt', refused],
    ['/sub/relative-link.txt', refused],
    ['/../secret.txt', refused],
    ['/sub/../../secret.txt', refused],
    ['/%2e%2e/secret.txt', refused],
    ['/..%2fsecret.txt', refused],
    ['/sub/..%2f..%2fsecret.txt', refused],
    ['/%2e%2e%2f%2e%2e%2fsecret.txt', refused],
    ['/page.js%00.html', refused],
    ['/pipe.txt', 404],
    ['/%E0%A4%A', 400],
    ['/missing.js', 404],
    ['/sub', 404],
  ];
  for (const [path, status, type] of cases) {
    const allowed = [status].flat();
    test(`GET ${path}: ${allowed.join(' or ')}`, { timeout: 10000 }, async () => {
      const response = await fetchRaw(servers.isolated, path);
      assert.ok(allowed.includes(response.status), `${response.status}`);
      assert.ok(!response.body.toString().includes(kSecret), 'the file outside the folder was served');
      if (type) assert.equal(response.headers['content-type'], type);
    });
  }
});

describe('the development server answers only for its own address', () => {
  test('the loopback names with its port are answered; any other Host gets 421', async () => {
    const port = portOf(servers.isolated);
    const hosts = [
      [`127.0.0.1:${port}`, 200],
      [`localhost:${port}`, 200],
      [`LOCALHOST:${port}`, 200],
      [`[::1]:${port}`, 200],
      [`attacker.example:${port}`, 421],
      ['attacker.example', 421],
      ['127.0.0.1', 421],
      [`127.0.0.1:${Number(port) + 1}`, 421],
      [`127.0.0.1.attacker.example:${port}`, 421],
      [`localhost:${port}@attacker.example`, 421],
    ];
    for (const [host, status] of hosts) {
      const response = await fetchRaw(servers.isolated, '/', { host });
      assert.equal(response.status, status, `Host: ${host}`);
      if (status !== 200) assert.ok(!response.body.toString().includes('<title>'), `Host: ${host} got the page`);
    }
    assert.match(await fetchWithoutHost(servers.isolated), /^HTTP\/1\.[01] 421 /);
  });
});

describe('the development server\'s headers', () => {
  test('every response has its Content-Length and nosniff, and those of an isolated server COOP and COEP', async () => {
    const requests = [
      ['GET', '/', 200], ['HEAD', '/page.js', 200], ['GET', '/missing.js', 404], ['GET', '/%E0%A4%A', 400],
      ['POST', '/', 405], ['PUT', '/page.js', 405], ['DELETE', '/', 405], ['OPTIONS', '/', 405],
    ];
    for (const [name, server] of Object.entries(servers)) {
      for (const [method, path, status] of requests) {
        const what = `${method} ${path} (${name})`;
        const response = await fetchRaw(server, path, { method });
        assert.equal(response.status, status, what);
        assert.equal(response.headers['x-content-type-options'], 'nosniff', what);
        assert.ok(response.headers['content-length'] !== undefined, `${what}: no Content-Length`);
        if (method !== 'HEAD') assert.equal(Number(response.headers['content-length']), response.body.length, what);
        const isolation = [response.headers['cross-origin-opener-policy'], response.headers['cross-origin-embedder-policy']];
        assert.deepEqual(isolation, name === 'isolated' ? ['same-origin', 'require-corp'] : [undefined, undefined], what);
        if (status === 405) assert.equal(response.headers.allow, 'GET, HEAD', what);
      }
    }
    // HEAD gives the length of what GET sends, and no body.
    const head = await fetchRaw(servers.isolated, '/page.js', { method: 'HEAD' });
    const get = await fetchRaw(servers.isolated, '/page.js');
    assert.equal(head.body.length, 0);
    assert.equal(Number(head.headers['content-length']), get.body.length);
  });
});

// Runs `node web/serve.mjs` with `args`; resolves with its exit status and
// output, or, when it starts serving, with the address it names (and the
// process, still running).
function runServer(args) {
  const child = spawn(process.execPath, [serveScript, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return new Promise((done) => {
    child.stdout.on('data', () => {
      const url = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(stdout);
      if (url) done({ child, port: Number(url[1]), stdout });
    });
    child.on('exit', (code) => done({ code, stdout, stderr }));
  });
}

// What a failure of the command line must look like: one line saying what
// is wrong, no stack trace, a non-zero status.
function assertOneLine(result, pattern) {
  assert.notEqual(result.code, 0, 'it exited with status 0');
  assert.equal(result.code === undefined, false, 'it went on serving');
  const lines = result.stderr.trimEnd().split('\n');
  assert.equal(lines.length, 1, `more than one line:\n${result.stderr}`);
  assert.match(lines[0], pattern);
  assert.doesNotMatch(result.stderr, /\n\s+at |Error:/);
}

describe('the development server\'s command line', () => {
  test('a port that is taken: one line naming WEB_PORT and --port, and a non-zero exit', async () => {
    const first = await runServer(['--root', site, '--port', '0']);
    try {
      assert.ok(first.port > 0, `no address: ${first.stdout}`);
      const second = await runServer(['--root', site, '--port', String(first.port)]);
      second.child?.kill();
      assertOneLine(second, new RegExp(`port ${first.port} is taken.*WEB_PORT=.*make serve-web.*--port`));
    } finally {
      first.child?.kill();
    }
  });

  test('a wrong option: one line saying which, and a non-zero exit', async () => {
    const wrong = [
      [['--port', 'eighty'], /--port .*"eighty"/],
      [['--port', '65536'], /--port .*"65536"/],
      [['--port', '-1'], /--port .*"-1"/],
      [['--port'], /--port needs a value/],
      [['--root'], /--root needs a value/],
      [['--colour'], /unknown option "--colour"/],
      [['--root', join(scratch, 'no-such-site')], /no site in/],
      [['--root', join(site, 'index.html')], /no site in/],
    ];
    for (const [args, pattern] of wrong) {
      const result = await runServer(args);
      result.child?.kill();
      assertOneLine(result, pattern);
    }
  });
});
