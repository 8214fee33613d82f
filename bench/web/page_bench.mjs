// The web page's figures, each beside its goal: the bytes a player's browser
// fetches, the first frame from the offline cache, a touch key's release to
// the changed canvas, what the page costs while the menu waits and while it
// waits in a room for the other player, measured as the CPU time and
// wake-ups of chromium's renderer processes, and a probe's time from one
// page's key to the other page's screen through a room on Debian's
// mosquitto on 127.0.0.1.
//
//   node page_bench.mjs FOLDER      (FOLDER: the built page)
// Exits 1 when a figure misses its goal.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { StartBroker } from '../../tests/web/local_broker.mjs';
import { Cp437Bytes, OpenPage } from '../../tests/web/page_driver.mjs';
import { AnswerPortQuestion, EnterName, GameScreenShown, MoveTo } from '../../tests/web/room_play.mjs';
import { RendererCost } from './renderer_cost.mjs';

const folder = process.argv[2];
let missed = 0;

function Figure(name, value, unit, goal, met) {
  if (!met) ++missed;
  console.log(`${name.padEnd(50)} ${value.padStart(10)} ${unit.padEnd(6)} goal ${goal}${met ? '' : '   MISSED'}`);
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function Percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function Idle(profile, seconds) {
  const before = RendererCost(profile);
  const started = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = RendererCost(profile);
  const wall = (performance.now() - started) / 1000;
  return { cpu: (after.cpu - before.cpu) / wall, wakeUps: (after.wakeUps - before.wakeUps) / wall, wall };
}

console.log('== the web page ==');
let raw = 0;
let gzip = 0;
for (const name of readdirSync(folder).sort()) {
  const bytes = readFileSync(join(folder, name));
  const packed = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzip += packed;
  console.log(`  ${name.padEnd(22)} ${String(bytes.length).padStart(8)} bytes, ${String(packed).padStart(7)} gzip`);
}
Figure('page bytes (every file, font and icons included)', (raw / 1024).toFixed(1), 'KiB', 'none (raw)', true);
Figure('page bytes gzip', (gzip / 1024).toFixed(1), 'KiB', '< 100 KiB', gzip < 100 * 1024);

// Runs `measure` on a page of its own made of `html`, in a browser of its own.
async function OnBarePage(html, options, measure) {
  const bareFolder = mkdtempSync(join(tmpdir(), 'astrion-bare-'));
  writeFileSync(join(bareFolder, 'index.html'), html);
  const bare = await OpenPage(bareFolder, options);
  try {
    await bare.page.goto(bare.url);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return await measure(bare);
  } finally {
    await bare.close();
    rmSync(bareFolder, { recursive: true, force: true });
  }
}

// The least a blinking cursor costs in this browser: a bare canvas of the
// same size that flips one cell as often as the VGA cursor does.
const flipping = await OnBarePage(`<!DOCTYPE html><canvas id="c" width="720" height="400"></canvas><script>
  const c = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
  let on = false;
  (function flip() {
    on = !on;
    const cell = c.createImageData(9, 16);
    if (on) cell.data.fill(255);
    c.putImageData(cell, 90, 90);
    setTimeout(flip, 8 / 70.086 * 1000);
  })();</script>`, {}, (floor) => Idle(floor.profile, 5));

const desktop = await OpenPage(folder);
try {
  const { page } = desktop;
  await page.goto('about:blank');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const blank = await Idle(desktop.profile, 5);

  // The waiting menu of a first visit, after the title's sound has ended;
  // measured before the reloads below, whose pages the browser may keep.
  await page.goto(desktop.url);
  await desktop.WaitForMenu(20000);
  await desktop.WaitFor('the service worker', () => page.evaluate(() => Boolean(navigator.serviceWorker.controller)));
  // A key the menu ignores starts the sound, which then sleeps in silence.
  await desktop.Tap('Control');
  await new Promise((resolve) => setTimeout(resolve, 2500));
  const scriptBefore = await page.evaluate(() => window.astrionPage.wakeUps);
  const menu = await Idle(desktop.profile, 10);
  const scriptWakeUps = ((await page.evaluate(() => window.astrionPage.wakeUps)) - scriptBefore) / menu.wall;
  Figure('menu waiting: renderer processes\' CPU', (menu.cpu * 100).toFixed(2), '%', '< 0.5 % of a core',
         menu.cpu < 0.005);
  Figure('  ... renderer threads\' wake-ups', menu.wakeUps.toFixed(1), '/s', 'none', true);
  Figure('  ... the page script\'s wake-ups', scriptWakeUps.toFixed(1), '/s', '< 10 /s', scriptWakeUps < 10);
  Figure('  ... an empty page: renderer CPU', (blank.cpu * 100).toFixed(2), '%', 'none', true);
  Figure('  ... an empty page: renderer threads\' wake-ups', blank.wakeUps.toFixed(1), '/s', 'none', true);
  Figure('  ... a bare canvas flipping one cell 8.8 times/s', (flipping.cpu * 100).toFixed(2), '%', 'none', true);
  Figure('  ... a bare canvas flipping one cell: wake-ups', flipping.wakeUps.toFixed(1), '/s', 'none', true);
  const audio = await page.evaluate(() => (window.astrionPage.audio ? window.astrionPage.audio.context.state : 'none'));
  Figure('  ... the audio output, started, while silent', audio, '', 'suspended', audio === 'suspended');
  // The first visit filled the offline cache; later starts come from it.
  const firstFrames = [];
  for (let run = 0; run < 7; ++run) {
    await page.goto(desktop.url);
    await page.waitForFunction(() => window.astrionPage && window.astrionPage.firstFramePainted !== undefined);
    firstFrames.push(await page.evaluate(() => window.astrionPage.firstFrameAt));
  }
  Figure('navigation to first title frame, from the cache (median of 7)', Median(firstFrames).toFixed(1), 'ms',
         '< 150 ms', Median(firstFrames) < 150);
  Figure('  ... slowest of 7', Math.max(...firstFrames).toFixed(1), 'ms', 'none', true);


  // A real key's release to the changed canvas, the same way.
  await page.goto(desktop.url);
  await desktop.WaitForMenu(20000);
  await desktop.Tap('F4');
  await desktop.WaitForText(1, 1, 'Ihr Name?: ');
  await desktop.Type('Bench');
  await desktop.Tap('Enter');
  await desktop.WaitForMenu();
  await desktop.Tap('F1');
  await desktop.WaitForText(25, 19, '<CTRL>: Suche');
  const keyLatencies = [];
  for (let i = 0; i < 40; ++i) {
    const key = i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft';
    await page.evaluate(() => { window.astrionPage.keyUpFrameMs = null; });
    await desktop.Down(key);
    await desktop.Up(key);
    await desktop.WaitForText(17, 1, `Suchkoordinaten (x:y:z): ${i % 2 === 0 ? 1 : 0}:0:0`);
    await page.waitForFunction(() => window.astrionPage.keyUpFrameMs !== null);
    keyLatencies.push(await page.evaluate(() => window.astrionPage.keyUpFrameMs));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  Figure('key release to changed canvas (median of 40)', Median(keyLatencies).toFixed(2), 'ms', '< 4 ms',
         Median(keyLatencies) < 4);

} finally {
  await desktop.close();
}

// A touch key's release to the changed canvas: cursor keys in a solo game
// on a phone, each at a player's pace.
const phone = await OpenPage(folder, { viewport: { width: 844, height: 390 }, touch: true });
try {
  const { page } = phone;
  await page.goto(phone.url);
  await phone.WaitForMenu(20000);
  await phone.TapKey('F4');
  await phone.WaitForText(1, 1, 'Ihr Name?: ');
  await page.keyboard.insertText('Bench');
  await phone.protocol.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: '', windowsVirtualKeyCode: 13 });
  await phone.protocol.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: '', windowsVirtualKeyCode: 13 });
  await phone.WaitForMenu();
  await phone.TapKey('F1');
  await phone.WaitForText(25, 19, '<CTRL>: Suche');
  const latencies = [];
  const fromHandler = [];
  for (let i = 0; i < 40; ++i) {
    const key = i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft';
    await page.evaluate(() => { window.astrionPage.keyUpFrameMs = null; });
    // A finger rests on a key for about 80 ms in a quick tap.
    const at = await phone.KeyCentre(key);
    await phone.Touch('touchStart', [{ ...at, id: 1 }]);
    await new Promise((resolve) => setTimeout(resolve, 80));
    await phone.Touch('touchEnd', []);
    await phone.WaitForText(17, 1, `Suchkoordinaten (x:y:z): ${i % 2 === 0 ? 1 : 0}:0:0`);
    await page.waitForFunction(() => window.astrionPage.keyUpFrameMs !== null);
    const [latency, handled] = await page.evaluate(() => [window.astrionPage.keyUpFrameMs,
      window.astrionPage.keyUpHandledFrameMs]);
    latencies.push(latency);
    fromHandler.push(handled);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  Figure('touch key release to changed canvas (median of 40)', Median(latencies).toFixed(2), 'ms', '< 4 ms',
         Median(latencies) < 4);
  Figure('  ... 99th percentile', Percentile(latencies, 99).toFixed(2), 'ms', 'none', true);
  Figure('  ... from the page\'s handler of the release (median)', Median(fromHandler).toFixed(2), 'ms', 'none', true);
} finally {
  await phone.close();
}
// The least this browser takes from a touch's release to a page's handler
// of it: a bare page with one key, tapped the same way.
const bareTouch = await OnBarePage(`<!DOCTYPE html><meta name="viewport" content="width=device-width">
  <div id="k" style="width:200px;height:200px;touch-action:none"></div><script>
  window.handled = [];
  document.getElementById('k').addEventListener('pointerup', (event) => {
    window.handled.push(performance.now() - event.timeStamp);
  });</script>`, { viewport: { width: 844, height: 390 }, touch: true }, async (bare) => {
  for (let i = 0; i < 40; ++i) {
    await bare.Touch('touchStart', [{ x: 100, y: 100, id: 1 }]);
    await new Promise((resolve) => setTimeout(resolve, 80));
    await bare.Touch('touchEnd', []);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return bare.page.evaluate(() => window.handled);
});
Figure('  ... a bare page: touch release to its handler (median)', Median(bareTouch).toFixed(2), 'ms', 'none',
       bareTouch.length === 40);
// --- Two pages in a room ----------------------------------------------------------

// The empty cells of the server's layout as the client received it: ten
// lines of 100 bytes 0 or 1, cell x + 10 y of plane z.
function EmptyCells(bytes) {
  const empty = [];
  let line = [];
  let z = 0;
  for (const byte of bytes) {
    if (byte !== 10) {
      line.push(byte);
      continue;
    }
    if (z < 10 && line.length === 100 && line.every((b) => b <= 1)) {
      line.forEach((b, k) => { if (!b) empty.push({ x: k % 10, y: Math.floor(k / 10), z }); });
      ++z;
    }
    line = [];
  }
  return empty;
}

// Marks, in the machine's clock, when the page's screen first shows what
// `window.benchExpected` asks for: from `column` of `row` on, one of the
// bytes `allowed[i]` in the i-th cell.
async function Stopwatch(driver) {
  await driver.page.evaluate(() => {
    window.benchSeenAt = null;
    window.benchExpected = null;
    const page = window.astrionPage;
    const before = page.onScreenChange;
    page.onScreenChange = function () {
      if (before) before();
      const expected = window.benchExpected;
      if (!expected || window.benchSeenAt !== null || !page.session) return;
      for (let i = 0; i < expected.allowed.length; ++i) {
        const byte = Module._astrion_screen_cell(page.session, expected.column + i, expected.row) & 0xff;
        if (!expected.allowed[i].includes(byte)) return;
      }
      window.benchSeenAt = performance.timeOrigin + performance.now();
    };
  });
}

function Expect(driver, expected) {
  return driver.page.evaluate((asked) => {
    window.benchSeenAt = null;
    window.benchExpected = asked;
  }, expected);
}

// A probe's result glyph: 0-9, A-F or a found ship.
const kResultBytes = [...Cp437Bytes('0123456789ABCDEF☺')];

// One probe of `prober` at `cell`, as the native figure has it: from the
// prober's screen showing its result (the probe went out before) to the
// peer's screen showing the prober's count of probes `count`, in ms.
async function ProbeToPeer(prober, cursor, cell, watcher, name, count) {
  await prober.WaitForText(22, 1, 'Du bist dran!');
  await MoveTo(prober, cursor, cell);
  await Expect(prober, { column: 3 + 2 * cell.x, row: 5 + cell.y, allowed: [kResultBytes] });
  await Expect(watcher, { column: 40, row: 20, allowed: [...Cp437Bytes(`${name} (Suchzüge): ${count} `)].map((b) => [b]) });
  await prober.Tap('Enter');
  for (const driver of [prober, watcher]) {
    await driver.WaitFor('the probe on the screen', () => driver.page.evaluate(() => window.benchSeenAt !== null));
  }
  const shownAt = await prober.page.evaluate(() => window.benchSeenAt);
  const seenAt = await watcher.page.evaluate(() => window.benchSeenAt);
  return seenAt - shownAt;
}

const broker = await StartBroker();
const host = await OpenPage(folder);
const guest = await OpenPage(folder);
try {
  await host.page.goto(host.url);
  await host.WaitForMenu(20000);
  await host.page.fill('#room-brokers', broker.webUrl);
  await host.page.click('#room-make');
  const code = await host.page.inputValue('#room-code');
  await guest.page.goto(guest.url);
  await guest.WaitForMenu(20000);
  await guest.page.fill('#room-brokers', broker.webUrl);
  await guest.page.evaluate((typed) => { location.hash = 'room=' + typed; }, code);
  for (const driver of [host, guest]) {
    await driver.WaitFor('the room', async () => /verbunden/.test(await driver.page.textContent('#room-note')));
    await driver.page.focus('#screen');
  }
  await EnterName(guest, 'Klara');
  await EnterName(host, 'Sven');

  // The same browser at the menu first, in the room but in no game: what
  // the waiting below costs beyond it is the room's.
  await new Promise((resolve) => setTimeout(resolve, 2500));
  const atMenu = await Idle(guest.profile, 20);
  // The client in the room, waiting for the server: hellos every 2 s and
  // the broker's keep-alive.
  await guest.page.evaluate(() => { window.astrionRoom.received = []; });
  await AnswerPortQuestion(guest, 'n');
  await guest.WaitForText(1, 1, 'Suche Verbindung!');
  await new Promise((resolve) => setTimeout(resolve, 2500));
  const scriptBefore = await guest.page.evaluate(() => window.astrionPage.wakeUps);
  const waiting = await Idle(guest.profile, 20);
  const scriptWakeUps = ((await guest.page.evaluate(() => window.astrionPage.wakeUps)) - scriptBefore) / waiting.wall;
  Figure('room: client waiting for the server: renderer CPU', (waiting.cpu * 100).toFixed(2), '%', '< 1 % of a core',
         waiting.cpu < 0.01);
  Figure('  ... renderer threads\' wake-ups', waiting.wakeUps.toFixed(1), '/s', 'none', true);
  Figure('  ... the page script\'s wake-ups', scriptWakeUps.toFixed(1), '/s', 'none', true);
  Figure('  ... the same browser at the menu: renderer CPU', (atMenu.cpu * 100).toFixed(2), '%', 'none', true);
  Figure('  ... the same browser at the menu: wake-ups', atMenu.wakeUps.toFixed(1), '/s', 'none', true);
  Figure('  ... what waiting in the room adds to the menu\'s', ((waiting.cpu - atMenu.cpu) * 100).toFixed(2), '%',
         'none', true);

  await AnswerPortQuestion(host, 'j');
  for (const driver of [host, guest]) await driver.WaitFor('the game screen', () => GameScreenShown(driver), 30000);
  const empty = EmptyCells(await guest.page.evaluate(() => window.astrionRoom.received));
  for (const driver of [host, guest]) await Stopwatch(driver);
  // 20 probes, each way in turn, on empty cells: each passes the turn.
  const latencies = [];
  const hostCursor = { x: 0, y: 0, z: 0 };
  const guestCursor = { x: 0, y: 0, z: 0 };
  for (let round = 1; round <= 10; ++round) {
    latencies.push(await ProbeToPeer(host, hostCursor, empty[round - 1], guest, 'Sven', round));
    latencies.push(await ProbeToPeer(guest, guestCursor, empty[empty.length - round], host, 'Klara', round));
  }
  // The native programs' goal: a read bound and a little, as over a cable.
  Figure('probe to peer\'s screen (room, local broker, median of 20)', Median(latencies).toFixed(1), 'ms',
         '<= 35 ms', Median(latencies) <= 35);
  Figure('  ... worst of 20', Math.max(...latencies).toFixed(1), 'ms', '<= 35 ms', Math.max(...latencies) <= 35);
} finally {
  await host.close();
  await guest.close();
  broker.stop();
}
process.exit(missed === 0 ? 0 : 1);
