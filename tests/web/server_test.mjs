// The page's server against hostile requests: malformed paths get 400 and
// the server keeps serving; nothing outside the folder is reachable by dots,
// encodings or links; it listens on 127.0.0.1 unless told otherwise.
//
//   node server_test.mjs
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from '../../scripts/serve-web.mjs';

// One raw request, as written: the status code of the answer, or null when
// the server closed without one.
function Status(port, requestText) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(requestText));
    let answer = '';
    socket.on('data', (data) => { answer += data; });
    socket.on('end', () => {
      const match = /^HTTP\/1\.1 (\d{3})/.exec(answer);
      resolve(match ? { status: Number(match[1]), body: answer.split('\r\n\r\n').slice(1).join('\r\n\r\n') } : null);
    });
    socket.on('error', reject);
  });
}

const Get = (port, path) => Status(port, `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

const scratch = mkdtempSync(join(tmpdir(), 'astrion-serve-'));
const folder = join(scratch, 'page');
mkdirSync(join(folder, 'sub'), { recursive: true });
writeFileSync(join(folder, 'index.html'), 'the page');
writeFileSync(join(folder, 'sub', 'file.js'), 'inner');
writeFileSync(join(scratch, 'secret.txt'), 'secret');
symlinkSync(join(scratch, 'secret.txt'), join(folder, 'link.txt'));

let failures = 0;
async function Step(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    ++failures;
    console.log(`FAIL ${name}\n${error.stack || error}`);
  }
}

const server = await serve(folder, 0);
const { port, address } = server.address();
try {
  await Step('listens on 127.0.0.1 by default', async () => assert.equal(address, '127.0.0.1'));

  await Step('every hostile request is answered, and the server goes on', async () => {
    const cases = [
      ['/%E0%A4%A', 400], ['/%', 400], ['/%00index.html', 400], ['/../secret.txt', 400],
      ['/%2e%2e/secret.txt', 400], ['/sub/..%2f..%2fsecret.txt', 400], ['/..%5csecret.txt', 400],
      ['/link.txt', 404], ['/sub', 404], ['/missing', 404], ['*', 400], ['http://evil/../secret.txt', 400],
    ];
    for (const [path, status] of cases) {
      const answer = await Get(port, path);
      assert.equal(answer?.status, status, `${path}`);
      assert.ok(!answer.body.includes('secret'), `${path} showed the file outside`);
    }
    const garbage = await Status(port, 'NONSENSE\r\n\r\n');
    assert.equal(garbage?.status, 400, 'a request line that is not HTTP');
    assert.equal((await Status(port, `POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`))?.status, 405);
    assert.equal((await Get(port, '/'))?.body, 'the page', 'the server stopped serving');
    assert.equal((await Get(port, '/sub/file.js?v=1'))?.body, 'inner');
  });

  await Step('a base path serves the folder there and nothing else', async () => {
    const sub = await serve(folder, 0, { base: '/games/astrion/' });
    try {
      const at = sub.address().port;
      assert.equal((await Get(at, '/games/astrion/'))?.body, 'the page');
      assert.equal((await Get(at, '/games/astrion'))?.status, 301);
      assert.equal((await Get(at, '/index.html'))?.status, 404);
      assert.equal((await Get(at, '/games/astrion/../astrion/index.html'))?.status, 400);
    } finally {
      sub.close();
    }
  });
} finally {
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(failures === 0 ? 'all server tests passed' : `${failures} server tests failed`);
process.exit(failures === 0 ? 0 : 1);
