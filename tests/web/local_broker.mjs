// Debian's mosquitto on 127.0.0.1 for the page's room tests: a WebSocket
// listener for pages and a TCP one for the native program, on free ports,
// with a configuration in a fresh folder; stopped by the test.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const kMosquitto = process.env.ASTRION_MOSQUITTO || '/usr/sbin/mosquitto';

function FreePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function Accepting(port) {
  return new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

export async function StartBroker() {
  const tcpPort = await FreePort();
  const webPort = await FreePort();
  const folder = mkdtempSync(join(tmpdir(), 'astrion-broker-'));
  const config = join(folder, 'mosquitto.conf');
  writeFileSync(config, [
    `listener ${tcpPort} 127.0.0.1`, `listener ${webPort} 127.0.0.1`, 'protocol websockets',
    'allow_anonymous true', 'persistence false', 'log_dest none', 'set_tcp_nodelay true', '',
  ].join('\n'));
  let child = null;
  // Started again on the same ports, as a broker restarted by its operator.
  async function Start() {
    child = spawn(kMosquitto, ['-c', config], { stdio: 'ignore' });
    const until = Date.now() + 10000;
    while (!(await Accepting(tcpPort)) || !(await Accepting(webPort))) {
      if (Date.now() > until || child.exitCode !== null) throw new Error('mosquitto did not start');
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  // Until it has gone, so that its ports are free again.
  async function Stop() {
    if (child === null) return;
    const stopping = child;
    child = null;
    if (stopping.exitCode === null && stopping.signalCode === null) {
      const gone = new Promise((resolve) => stopping.once('exit', resolve));
      stopping.kill('SIGTERM');
      await gone;
    }
  }
  await Start();
  return {
    webUrl: `ws://127.0.0.1:${webPort}`,
    tcpUrl: `mqtt://127.0.0.1:${tcpPort}`,
    webPort,
    Start,
    Stop,
    stop() {
      if (child !== null) child.kill('SIGTERM');
      child = null;
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
