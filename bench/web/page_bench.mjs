// The web page's figures, each beside its goal: the bytes a player's browser
// fetches, navigation to the title's first frame, key release to changed
// canvas, and CPU while the menu waits, measured in headless chromium.
//
//   node page_bench.mjs FOLDER      (FOLDER: the built page)
// Exits 1 when a figure misses its goal.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { OpenPage } from '../../tests/web/page_driver.mjs';

const folder = process.argv[2];
let missed = 0;

function Figure(name, value, unit, goal, met) {
  if (!met) ++missed;
  console.log(`${name.padEnd(46)} ${value.padStart(12)} ${unit.padEnd(6)} goal ${goal}${met ? '' : '   MISSED'}`);
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function Percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

// Seconds of CPU that chromium's processes have used (user + system).
function BrowserCpuSeconds() {
  const ticks = 100;  // USER_HZ on Linux
  let total = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      if (!/chrom/i.test(name)) continue;
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

console.log('== the web page ==');
let raw = 0;
let gzip = 0;
for (const name of ['index.html', 'astrion.js', 'astrion.wasm']) {
  const bytes = readFileSync(join(folder, name));
  raw += bytes.length;
  gzip += gzipSync(bytes, { level: 9 }).length;
  console.log(`  ${name.padEnd(14)} ${String(bytes.length).padStart(8)} bytes, ${String(gzipSync(bytes, { level: 9 }).length).padStart(7)} gzip`);
}
Figure('page bytes (html + js + wasm, font included)', (raw / 1024).toFixed(1), 'KiB', 'none (raw)', true);
Figure('page bytes gzip', (gzip / 1024).toFixed(1), 'KiB', '< 100 KiB', gzip < 100 * 1024);

const driver = await OpenPage(folder);
try {
  const { page } = driver;
  // What chromium costs with an empty page, for comparison below.
  await page.goto('about:blank');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const blankCpuBefore = BrowserCpuSeconds();
  const blankWallBefore = performance.now();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const blankCpu = (BrowserCpuSeconds() - blankCpuBefore) / ((performance.now() - blankWallBefore) / 1000);
  // Navigation to the title's first frame, as the page's own clock counts it
  // (performance.now() starts at the navigation). Fresh loads: nothing cached.
  const firstFrames = [];
  const firstPaints = [];
  for (let run = 0; run < 7; ++run) {
    await driver.protocol.send('Network.clearBrowserCache').catch(() => {});
    await page.goto(driver.url);
    await page.waitForFunction(() => window.astrionPage && window.astrionPage.firstFramePainted !== undefined);
    const times = await page.evaluate(() => [window.astrionPage.firstFrameAt, window.astrionPage.firstFramePainted]);
    firstFrames.push(times[0]);
    firstPaints.push(times[1]);
  }
  Figure('navigation to first title frame (median of 7)', Median(firstFrames).toFixed(1), 'ms', '< 150 ms',
         Median(firstFrames) < 150);
  Figure('  ... slowest of 7', Math.max(...firstFrames).toFixed(1), 'ms', 'none', true);
  Figure('  ... to the frame after it was drawn (median)', Median(firstPaints).toFixed(1), 'ms', 'none', true);

  // CPU while the menu waits.
  await driver.WaitForMenu(20000);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const kIdleSeconds = 5;
  const metric = async () => Object.fromEntries(
    (await driver.protocol.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  await driver.protocol.send('Performance.enable');
  const before = await metric();
  const cpuBefore = BrowserCpuSeconds();
  const wallBefore = performance.now();
  await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
  const after = await metric();
  const cpuAfter = BrowserCpuSeconds();
  const wall = (performance.now() - wallBefore) / 1000;
  const pageCpu = (after.TaskDuration - before.TaskDuration) / wall;
  Figure('CPU while the menu waits: the page\'s thread', (pageCpu * 100).toFixed(2), '%', '< 1 % of a core',
         pageCpu < 0.01);
  Figure('  ... all of chromium\'s processes', (((cpuAfter - cpuBefore) / wall) * 100).toFixed(2), '%', 'none', true);
  Figure('  ... all of chromium\'s processes, empty page', (blankCpu * 100).toFixed(2), '%', 'none', true);

  // Key release to changed canvas: arrow keys in a solo game, each at a
  // player's pace; the time from the keyup event to the canvas update.
  await driver.Tap('F4');
  await driver.WaitForText(1, 1, 'Ihr Name?: ');
  await driver.Type('Bench');
  await driver.Tap('Enter');
  await driver.WaitForMenu();
  await driver.Tap('F1');
  await driver.WaitForText(25, 19, '<CTRL>: Suche');
  const latencies = [];
  for (let i = 0; i < 40; ++i) {
    const key = i % 2 === 0 ? 'ArrowRight' : 'ArrowLeft';
    const x = i % 2 === 0 ? 1 : 0;
    await page.evaluate(() => { window.astrionPage.keyUpFrameMs = null; });
    await driver.Down(key);
    await driver.Up(key);
    await driver.WaitForText(17, 1, `Suchkoordinaten (x:y:z): ${x}:0:0`);
    await page.waitForFunction(() => window.astrionPage.keyUpFrameMs !== null);
    latencies.push(await page.evaluate(() => window.astrionPage.keyUpFrameMs));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  Figure('key release to changed canvas (median of 40)', Median(latencies).toFixed(2), 'ms', '< 4 ms',
         Median(latencies) < 4);
  Figure('  ... 99th percentile', Percentile(latencies, 99).toFixed(2), 'ms', 'none', true);
} finally {
  await driver.close();
}
process.exit(missed === 0 ? 0 : 1);
