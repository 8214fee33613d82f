// The page installed and offline, served from a sub-folder as a larger site
// would: chromium's installability check passes, the service worker takes
// the page, and with the network gone (offline emulation, and the server
// stopped) a reload still plays and still has the hall of fame.
//
//   node offline_test.mjs FOLDER      (FOLDER: the built page)
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { OpenPage, Steps } from './page_driver.mjs';

const folder = process.argv[2];
const steps = Steps();
const { Step } = steps;
const kBase = '/games/astrion/';

// A copy of the page, so that a new version of it can be put in place.
const copy = mkdtempSync(join(tmpdir(), 'astrion-page-'));
cpSync(folder, copy, { recursive: true });
const driver = await OpenPage(copy, { base: kBase });
try {
  await Step('from a sub-folder: the menu, a manifest without errors, installable, the worker in control', async () => {
    await driver.page.goto(driver.url);
    await driver.WaitForMenu(20000);
    await driver.WaitFor('the service worker in control', () =>
      driver.page.evaluate(() => Boolean(navigator.serviceWorker && navigator.serviceWorker.controller)));
    const manifest = await driver.protocol.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], 'the manifest has errors');
    assert.ok(manifest.url.endsWith(`${kBase}manifest.webmanifest`), manifest.url);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'standalone');
    const { installabilityErrors } = await driver.protocol.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'chromium would not install the page');
    const scope = await driver.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.scope));
    assert.equal(new URL(scope).pathname, kBase);
  });

  await Step('a new version is fetched at one start, says so in one line, and runs from the next', async () => {
    const index = join(copy, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="astrion-build" content="2">'));
    const worker = join(copy, 'service_worker.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const kVersion = '[^']*'/, "const kVersion = 'second'"));
    await driver.page.reload();
    await driver.WaitFor('the notice of the new version', async () => /neue Version/.test((await driver.PageState()).note));
    const build = () => driver.page.evaluate(() => document.querySelector('meta[name="astrion-build"]') !== null);
    assert.equal(await build(), false, 'the new version ran before the next start');
    await driver.page.reload();
    await driver.WaitForMenu(20000);
    assert.equal(await build(), true, 'the new version did not run at the next start');
    assert.deepEqual(await driver.page.evaluate(() => caches.keys()), ['astrion-second']);
  });

  await Step('offline: a reload plays, with the hall of fame', async () => {
    await driver.context.setOffline(true);
    await new Promise((resolve) => driver.server.close(resolve));
    await driver.page.reload();
    await driver.WaitForMenu(20000);
    await driver.Tap('F5');
    await driver.WaitForText(4, 19, ' 1.   Zor');
    await driver.Tap('Escape');
    await driver.WaitForMenu();
    await driver.Tap('F4');
    await driver.WaitForText(1, 1, 'Ihr Name?: ');
    await driver.Type('Offline');
    await driver.Tap('Enter');
    await driver.WaitForMenu();
    await driver.Tap('F1');
    await driver.WaitForText(25, 19, '<CTRL>: Suche');
    await driver.Tap('ArrowRight');
    await driver.WaitForText(17, 1, 'Suchkoordinaten (x:y:z): 1:0:0');
  });
  assert.deepEqual(driver.errors, [], 'errors on the page');
} finally {
  await driver.close().catch(() => {});
  rmSync(copy, { recursive: true, force: true });
}
console.log(steps.failures === 0 ? 'all offline tests passed' : `${steps.failures} offline tests failed`);
process.exit(steps.failures === 0 ? 0 : 1);
