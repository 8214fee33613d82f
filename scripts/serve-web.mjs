// Serves a folder of static files on 127.0.0.1, as any plain web server
// would: no special headers. Usage: node serve-web.mjs FOLDER [PORT]
// (PORT 0 picks a free one). Prints the page's address when ready.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

export function serve(folder, port = 0) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const name = normalize(path === '/' ? '/index.html' : path);
    if (name.includes('..')) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(join(folder, name));
      response.writeHead(200, {
        'Content-Type': kTypes[extname(name)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await serve(process.argv[2], Number(process.argv[3] || 8080));
  console.log(`serving on http://127.0.0.1:${server.address().port}/`);
}
