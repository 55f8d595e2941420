// Serves the site on the loopback interface, cross-origin isolated (the two
// headers that give the page SharedArrayBuffer, so the form with threads
// runs), or without isolation with --no-isolation.
//   node web/serve.mjs [--root DIR] [--port N] [--no-isolation]
// Port 0 picks a free one. Prints the address once it listens.
//
// Only files inside the root are served, symbolic links resolved first, and
// only to requests that name this server's own address: a page on another
// site that rebinds its host name to 127.0.0.1 gets nothing (421).
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.map': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

const kAllowed = 'GET, HEAD';

// The Host values a browser sends for this server: the loopback names with
// the port (a browser leaves out only port 80).
function ownHosts(port) {
  const names = ['127.0.0.1', 'localhost', '[::1]'];
  const hosts = new Set(names.map((name) => `${name}:${port}`));
  if (port === 80) for (const name of names) hosts.add(name);
  return hosts;
}

// The file a request path names inside `base` (a real path), or null when
// it names no plain file there: `..` past the root, a NUL, a symbolic link
// that leads out of it, a folder, or a named pipe or device (whose read
// would wait for ever, holding one of the few threads of node's file I/O).
async function fileFor(base, path) {
  if (path.includes('\0')) return null;
  const file = resolve(base, '.' + sep + (path.endsWith('/') ? path + 'index.html' : path));
  if (file !== base && !file.startsWith(base + sep)) return null;
  try {
    const real = await realpath(file);
    if (!real.startsWith(base + sep)) return null;
    return (await stat(real)).isFile() ? real : null;
  } catch {
    return null;
  }
}

// Starts a server for `root`; resolves with it and its address.
export async function serveSite({ root, port = 0, isolated = true }) {
  const base = await realpath(resolve(root));
  if (!(await stat(base)).isDirectory()) {
    throw Object.assign(new Error(`${root} is not a folder`), { code: 'ENOTDIR' });
  }
  let hosts = null;
  const server = createServer(async (request, response) => {
    const headers = { 'Cache-Control': 'no-store', 'X-Content-Type-Options': 'nosniff' };
    if (isolated) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    const answer = (status, body = '', type = 'text/plain; charset=utf-8') => {
      const bytes = typeof body === 'string' ? Buffer.from(body) : body;
      headers['Content-Type'] = type;
      headers['Content-Length'] = bytes.length;
      response.writeHead(status, headers).end(request.method === 'HEAD' ? undefined : bytes);
    };
    if (!hosts.has(String(request.headers.host).toLowerCase())) {
      answer(421, 'This server answers only for its own address.\n');
      return;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      headers.Allow = kAllowed;
      answer(405, `Only ${kAllowed}.\n`);
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      answer(400, 'Bad request.\n');
      return;
    }
    const file = await fileFor(base, path);
    if (file === null) {
      answer(404, 'Not found.\n');
      return;
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      answer(404, 'Not found.\n');
      return;
    }
    answer(200, body, kTypes[extname(file).toLowerCase()] || 'application/octet-stream');
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', fail);
      done();
    });
  });
  const actual = server.address().port;
  hosts = ownHosts(actual);
  return { server, url: `http://127.0.0.1:${actual}/` };
}

// The command line: options and their values, or a line saying what is wrong.
function parseArguments(args) {
  const options = {
    root: join(fileURLToPath(new URL('..', import.meta.url)), 'build', 'web'),
    port: 8000,
    isolated: true,
  };
  for (let i = 0; i < args.length; ++i) {
    const arg = args[i];
    if (arg === '--no-isolation') {
      options.isolated = false;
    } else if (arg === '--root' || arg === '--port') {
      const value = args[++i];
      if (value === undefined) return { error: `${arg} needs a value` };
      if (arg === '--root') {
        options.root = value;
      } else {
        if (!/^\d{1,5}$/.test(value) || Number(value) > 65535) {
          return { error: `--port takes a port number from 0 to 65535, not "${value}"` };
        }
        options.port = Number(value);
      }
    } else {
      return { error: `unknown option "${arg}"` };
    }
  }
  return { options };
}

async function main() {
  const usage = 'usage: node web/serve.mjs [--root DIR] [--port N] [--no-isolation]';
  const { options, error } = parseArguments(process.argv.slice(2));
  if (error) {
    console.error(`serve.mjs: ${error} (${usage})`);
    return 2;
  }
  let site;
  try {
    site = await serveSite(options);
  } catch (failure) {
    if (failure.code === 'EADDRINUSE') {
      console.error(`serve.mjs: port ${options.port} is taken; choose another with ` +
        `WEB_PORT=8001 make serve-web, or node web/serve.mjs --port 8001`);
    } else if (failure.code === 'ENOENT' || failure.code === 'ENOTDIR') {
      console.error(`serve.mjs: there is no site in ${options.root} (make web builds it)`);
    } else if (failure.code === 'EACCES') {
      console.error(`serve.mjs: port ${options.port} may not be used here; choose one above 1023 with --port`);
    } else {
      console.error(`serve.mjs: cannot serve ${options.root} on port ${options.port}: ${failure.message}`);
    }
    return 1;
  }
  console.log(`tarnovik is served at ${site.url}${options.isolated ? '' : ' (without cross-origin isolation)'}`);
  console.log('Press Ctrl+C to stop.');
  return 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const status = await main();
  if (status !== 0) process.exitCode = status;
}
