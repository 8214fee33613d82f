// The page as a player meets it in chromium: the title and its sweep, the
// menu, a name with an umlaut, a solo game probing with Ctrl alone and
// marking with Alt alone, the hall of fame kept across a reload, taken in
// and given back, the two-player set-up left with ESC, and the farewell.
// The canvas is checked against video memory on every screen on the way.
//
//   node page_test.mjs FOLDER      (FOLDER: the built page)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { Cp437Bytes, OpenPage } from './page_driver.mjs';
import { Steps } from './steps.mjs';

const folder = process.argv[2];
const root = new URL('../..', import.meta.url).pathname;
const kStartingFile = readFileSync(join(root, 'data/astrion.hit'));
const kHallOfFameTitle = '                 Hall of Fame                  ';

const steps = Steps();
const { Step } = steps;

async function ExpectCanvasMatches(driver, what) {
  const check = await driver.CanvasAgainstVideoMemory();
  assert.deepEqual(check.faults, [], `${what}: canvas differs from video memory`);
  assert.ok(check.textPhases.length <= 1, `${what}: blinking cells in both phases at once`);
  return check;
}

const driver = await OpenPage(folder);
try {
  await Step('the title plays its sweep and the menu stands', async () => {
    await driver.page.goto(driver.url);
    await driver.WaitForMenu(20000);
    const { tones } = await driver.PageState();
    // 37 rising tones, 5 Hz apart, one every 40 ms, then silence.
    const sweep = tones.slice(0, 38);
    assert.deepEqual(sweep.map(([, hertz]) => hertz),
      [...Array(37).keys()].map((x) => 5 * (x + 1) + 50).concat([0]));
    // A page's timers come late by a few milliseconds, never early.
    const gaps = sweep.slice(1).map(([at], i) => at - sweep[i][0]);
    const median = [...gaps].sort((a, b) => a - b)[gaps.length >> 1];
    assert.ok(gaps.every((gap) => gap >= 39.5 && gap < 150) && median < 44,
              `tones came these milliseconds apart: ${gaps.map(Math.round)}`);
    assert.equal(await driver.Text(14, 36, 8), 'Vuvav 3O');
  });

  await Step('the canvas shows video memory, blinking text in both phases over time', async () => {
    const phases = new Set();
    const cursorPhases = new Set();
    const until = Date.now() + 3000;
    while ((phases.size < 2 || cursorPhases.size < 2) && Date.now() < until) {
      const check = await ExpectCanvasMatches(driver, 'menu');
      assert.ok(check.blinking > 0, 'nothing blinks on the first menu');
      check.textPhases.forEach((phase) => phases.add(phase));
      if (check.cursorShown !== null) cursorPhases.add(check.cursorShown);
      await new Promise((resolve) => setTimeout(resolve, 57));
    }
    assert.equal(phases.size, 2, 'the blinking text never changed its phase');
    assert.equal(cursorPhases.size, 2, 'the cursor never blinked');
  });

  await Step('F4 takes "Jürgen" typed with a correction', async () => {
    await driver.Tap('F4');
    await driver.WaitForText(1, 1, 'Ihr Name?: ');
    await driver.Type('Jürgenx');
    await driver.Tap('Backspace');
    await driver.Tap('Enter');
    await driver.WaitForMenu();
    await driver.WaitForText(20, 49, '[Jürgen]');
    await ExpectCanvasMatches(driver, 'menu with a name');
    // The keys started the sound; in the menu's silence the output sleeps.
    await driver.WaitFor('the audio output asleep', () =>
      driver.page.evaluate(() => window.astrionPage.audio.context.state === 'suspended'), 5000);
  });

  await Step('F2 without a room: COM1 is a silent line, the page says why, ESC leaves the wait', async () => {
    await driver.Tap('F2');
    await driver.WaitFor('server question', async () => (await driver.Dump()).includes('Server (J/N)?'));
    await driver.Tap('J');
    await driver.WaitForText(2, 1, 'Über welchen ComPort verläuft die Verbindung (1-1)? ');
    await driver.Tap('1');
    await driver.WaitForText(1, 1, 'Suche Verbindung!');
    assert.match(await driver.page.textContent('#room-note'), /Raum anlegen oder beitreten/);
    await driver.Tap('Escape');
    await driver.WaitForMenu();
  });

  await Step('a solo game: Ctrl alone probes, Alt alone marks', async () => {
    await driver.page.evaluate(() => { window.notReloaded = true; });
    await driver.Tap('F1');
    await driver.WaitForText(25, 19, '<CTRL>: Suche');
    await driver.WaitForText(17, 1, 'Suchkoordinaten (x:y:z): 0:0:0');
    await ExpectCanvasMatches(driver, 'game screen');
    await driver.Tap('ArrowRight');
    await driver.WaitForText(17, 1, 'Suchkoordinaten (x:y:z): 1:0:0');
    const tonesBefore = (await driver.PageState()).tones.length;
    // What the speaker sends to the audio output, seen by an analyser.
    await driver.page.evaluate(() => {
      const { context, master, oscillator } = window.astrionPage.audio;
      const analyser = context.createAnalyser();
      const sink = context.createGain();
      sink.gain.value = 0;
      master.connect(analyser).connect(sink).connect(context.destination);
      const samples = new Float32Array(analyser.fftSize);
      window.loudest = 0;
      window.waveType = oscillator.type;
      setInterval(() => {
        analyser.getFloatTimeDomainData(samples);
        for (const sample of samples) window.loudest = Math.max(window.loudest, Math.abs(sample));
      }, 5);
    });
    // Ctrl's press and release, with a key-up between that the page never
    // saw go down: it acts on nothing, though Space's release while Ctrl is
    // down would report Ctrl, a probe, at once.
    await driver.Down('Control');
    await driver.Up('Space');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await driver.Text(17, 40, 21), 'gemachte Suchzüge: 0 ', 'a lone key-up probed');
    await driver.Up('Control');
    await driver.WaitForText(17, 40, 'gemachte Suchzüge: 1 ');
    await driver.WaitFor('probe result', async () => !['.', '☼'].includes(await driver.Text(5, 5, 1)));
    // Its sightings beep 220 Hz for 100 ms each, 100 ms apart.
    const tones = (await driver.PageState()).tones.slice(tonesBefore);
    const beeps = tones.filter(([, hertz]) => hertz === 220);
    for (const [at] of beeps) {
      const stop = tones.find(([when, hertz]) => when > at && hertz === 0);
      assert.ok(stop, 'a beep that never stops');
      assert.ok(stop[0] - at >= 99.5 && stop[0] - at < 200, `a beep of ${stop[0] - at} ms`);
    }
    await ExpectCanvasMatches(driver, 'after a probe');
    const heard = await driver.page.evaluate(() => [window.waveType, window.loudest]);
    assert.equal(heard[0], 'square');
    if (tones.length > 0) assert.ok(heard[1] > 0.01, `the tones were not heard (loudest sample ${heard[1]})`);
    // The page's mute control silences the speaker, and remembers it.
    await driver.page.click('#mute');
    assert.equal(await driver.page.evaluate(() => window.astrionPage.audio.master.gain.value), 0);
    assert.equal(await driver.page.getAttribute('#mute', 'aria-pressed'), 'true');
    await driver.page.click('#mute');
    assert.equal(await driver.page.evaluate(() => window.astrionPage.audio.master.gain.value), 1);

    await driver.Tap('ArrowRight');
    await driver.WaitForText(17, 1, 'Suchkoordinaten (x:y:z): 2:0:0');
    // A marker on and off (the probe may have set one there already).
    const before = await driver.Text(5, 7, 1);
    assert.ok(['.', '☼'].includes(before), `cell 2:0:0 shows ${before}`);
    const toggled = before === '.' ? '☼' : '.';
    await driver.Tap('Alt');
    await driver.WaitForText(5, 7, toggled);
    await driver.Tap('Alt');
    await driver.WaitForText(5, 7, before);
    // Tab and Enter stand in for Alt and Ctrl.
    await driver.Tap('Tab');
    await driver.WaitForText(5, 7, toggled);
    await driver.Tap('Tab');
    await driver.WaitForText(5, 7, before);
    await driver.Tap('Enter');
    await driver.WaitForText(17, 40, 'gemachte Suchzüge: 2 ');
    // Space is the game's: the next view, and no scrolling of the page.
    await driver.Tap('Space');
    await driver.Tap('PageUp');
    await driver.WaitForText(17, 1, 'Suchkoordinaten (x:y:z): 2:1:0');
    assert.equal(await driver.page.evaluate(() => window.scrollY), 0);
    // A held cursor key repeats its make code with its 0xE0 prefix, which
    // the game counts as a release each time: the cursor runs, as on the PC.
    await driver.Down('ArrowRight');
    for (let repeat = 0; repeat < 3; ++repeat) await driver.Down('ArrowRight', true);
    await driver.Up('ArrowRight');
    await driver.WaitForText(17, 1, 'Suchkoordinaten (x:y:z): 6:1:0');

    await driver.Tap('Escape');
    await driver.WaitForText(1, 17, kHallOfFameTitle);
    await driver.Tap('Escape');
    await driver.WaitForMenu();
  });

  await Step('F5 shows the starting hall of fame, and the page was never reloaded', async () => {
    await driver.Tap('F5');
    await driver.WaitForText(1, 17, kHallOfFameTitle);
    assert.equal(await driver.Text(4, 19, 9), ' 1.   Zor');
    assert.equal(await driver.page.evaluate(() => window.notReloaded), true, 'F5 reloaded the page');
    await ExpectCanvasMatches(driver, 'hall of fame');
    await driver.Tap('Escape');
    await driver.WaitForMenu();
  });

  // The first entry renamed with a name as long: the tamper sum still holds.
  assert.equal(kStartingFile.subarray(0, 6).toString(), 'Zorbak');
  const renamedBytes = Buffer.concat([Cp437Bytes('Jürgen'), kStartingFile.subarray(6)]);
  // The game reads its file when it starts (and at a game's end): the
  // upload counts from the next start.
  await Step('an uploaded hall of fame survives a reload, is shown and downloads byte for byte', async () => {
    await driver.page.setInputFiles('#upload', { name: 'astrion.hit', mimeType: 'application/octet-stream', buffer: renamedBytes });
    await driver.WaitFor('upload note', async () => (await driver.PageState()).note !== '');
    await driver.page.reload();
    assert.equal(await driver.page.evaluate(() => window.notReloaded), undefined);
    await driver.WaitForMenu(20000);
    await driver.Tap('F5');
    await driver.WaitForText(1, 17, kHallOfFameTitle);
    await driver.WaitForText(4, 19, ' 1.   Jürgen');
    const [download] = await Promise.all([driver.page.waitForEvent('download'), driver.page.click('#download')]);
    assert.equal(download.suggestedFilename(), 'astrion.hit');
    assert.deepEqual(readFileSync(await download.path()), renamedBytes);
    await driver.Tap('Escape');
    await driver.WaitForMenu();
  });

  await Step('ESC: the farewell stays, with a link to start again', async () => {
    await driver.Tap('Escape');
    await driver.WaitFor('the end', async () => (await driver.PageState()).ended);
    const state = await driver.PageState();
    assert.equal(state.exitCode, 0);
    assert.ok(state.again, 'no link to start again');
    assert.equal(await driver.Text(1), 'Tschüssi dann, bis die Tage...' + ' '.repeat(50));
    await ExpectCanvasMatches(driver, 'farewell');
    const check = await driver.page.evaluate(() => {
      const pixels = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 16).data;
      return pixels.some((value, at) => at % 4 !== 3 && value !== 0);
    });
    assert.ok(check, 'the farewell line is not on the canvas');
  });

  const Stored = (key) => driver.page.evaluate((name) => window.localStorage.getItem(name), key)
    .then((text) => (text === null ? null : Buffer.from(text, 'latin1')));
  const kStoredTable = 'astrion:file:astrion.hit';
  const tampered = Buffer.from(renamedBytes.toString('latin1').replace('\r\n90\r\n', '\r\n91\r\n'), 'latin1');
  assert.notDeepEqual(tampered, renamedBytes);

  await Step('an upload the game would refuse is refused with its reason, the stored table kept', async () => {
    const cases = [
      ['one move count changed', tampered, 'Prüfsumme'],
      ['a word where a number goes', Buffer.from('Name\r\nviele\r\n3\r\n01.01.2000\r\n'), 'keine Zahl'],
      ['4 MiB', Buffer.concat([renamedBytes, Buffer.alloc(4 << 20, 0x41)]), 'größer'],
    ];
    for (const [what, bytes, reason] of cases) {
      await driver.page.evaluate(() => { document.getElementById('note').textContent = ''; });
      await driver.page.setInputFiles('#upload', { name: 'astrion.hit', mimeType: 'application/octet-stream', buffer: bytes });
      await driver.WaitFor(`the notice on ${what}`, async () => (await driver.PageState()).note !== '');
      const { note } = await driver.PageState();
      assert.ok(note.startsWith('Bestenliste abgelehnt') && note.includes(reason), `${what}: "${note}"`);
      assert.deepEqual(await Stored(kStoredTable), renamedBytes, `${what} replaced the stored table`);
    }
  });

  await Step('a bad stored table is set aside at start, the shipped one played, the aside one downloadable', async () => {
    await driver.page.evaluate(([key, text]) => window.localStorage.setItem(key, text), [kStoredTable, tampered.toString('latin1')]);
    await driver.page.reload();
    await driver.WaitForMenu(20000);
    assert.match((await driver.PageState()).note, /beiseitegelegt.*Prüfsumme/);
    assert.deepEqual(await Stored(kStoredTable), kStartingFile);
    await driver.Tap('F5');
    await driver.WaitForText(4, 19, ' 1.   Zor');
    await driver.Tap('Escape');
    await driver.WaitForMenu();
    const [download] = await Promise.all([driver.page.waitForEvent('download'), driver.page.click('#aside')]);
    assert.deepEqual(readFileSync(await download.path()), tampered);
  });

  await Step('"Bestenliste zurücksetzen" brings back the shipped table only when confirmed', async () => {
    await driver.page.evaluate(([key, text]) => window.localStorage.setItem(key, text), [kStoredTable, renamedBytes.toString('latin1')]);
    for (const confirmed of [false, true]) {
      driver.page.once('dialog', (dialog) => (confirmed ? dialog.accept() : dialog.dismiss()));
      await driver.page.click('#reset');
      assert.deepEqual(await Stored(kStoredTable), confirmed ? kStartingFile : renamedBytes, `confirmed: ${confirmed}`);
    }
  });

  assert.deepEqual(driver.errors, [], 'errors on the page');
} finally {
  await driver.close();
}
console.log(steps.failures === 0 ? 'all page tests passed' : `${steps.failures} page tests failed`);
process.exit(steps.failures === 0 ? 0 : 1);
