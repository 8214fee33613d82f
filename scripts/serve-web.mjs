// Serves a folder of static files, as any plain web server would: no special
// headers. Only files inside the folder are served (no path, link or
// encoding leads out of it); a request that is not a well-formed path gets
// 400 and the server goes on.
//
//   node serve-web.mjs FOLDER [PORT] [--host ADDRESS] [--base /PATH/]
//
// PORT 0 picks a free one (default 8080). The server listens on 127.0.0.1
// unless --host names another address; --base serves the folder under that
// path instead of the root, as a sub-folder of a larger site would. Prints
// the page's address when ready.
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, sep } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// The file a request path names inside `root` (a real path), or a status.
async function Resolve(root, base, rawPath) {
  if (!rawPath.startsWith(base)) return 404;
  let path;
  try {
    path = decodeURIComponent(rawPath.slice(base.length));
  } catch {
    return 400;
  }
  if (path.includes('\0') || path.includes('\\')) return 400;
  const parts = path.split('/').filter((part) => part !== '');
  if (parts.some((part) => part === '..' || part === '.')) return 400;
  if (path === '' || path.endsWith('/')) parts.push('index.html');
  let file;
  try {
    file = await realpath(join(root, ...parts));
  } catch {
    return 404;
  }
  // A link inside the folder may point out of it.
  if (!file.startsWith(root + sep)) return 404;
  const info = await stat(file).catch(() => null);
  if (!info || !info.isFile()) return 404;
  return file;
}

export async function serve(folder, port = 0, { host = '127.0.0.1', base = '/' } = {}) {
  const root = await realpath(folder);
  const prefix = base.endsWith('/') ? base : base + '/';
  const server = createServer(async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      const url = (request.url || '').split('?')[0].split('#')[0];
      if (!url.startsWith('/')) {
        response.writeHead(400).end();
        return;
      }
      // The folder itself without its slash: where relative addresses work.
      if (url === prefix.slice(0, -1) && prefix !== '/') {
        response.writeHead(301, { Location: prefix }).end();
        return;
      }
      const file = await Resolve(root, prefix, url);
      if (typeof file === 'number') {
        response.writeHead(file).end();
        return;
      }
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    }
  });
  // What the HTTP parser cannot read is answered, and the server goes on.
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

function Arguments(argv) {
  const options = {};
  const positional = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--host' || argv[i] === '--base') options[argv[i].slice(2)] = argv[++i];
    else positional.push(argv[i]);
  }
  if (positional.length < 1 || positional.length > 2 || Object.values(options).includes(undefined)) {
    console.error('usage: node serve-web.mjs FOLDER [PORT] [--host ADDRESS] [--base /PATH/]');
    process.exit(64);
  }
  return { folder: positional[0], port: Number(positional[1] ?? 8080), options };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const { folder, port, options } = Arguments(process.argv.slice(2));
  const server = await serve(folder, port, options);
  const { address, port: bound } = server.address();
  const shown = address.includes(':') ? `[${address}]` : address;
  console.log(`serving on http://${shown}:${bound}${options.base ? (options.base.endsWith('/') ? options.base : options.base + '/') : '/'}`);
}
