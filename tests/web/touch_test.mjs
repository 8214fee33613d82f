// The page on a phone, by touch alone: the whole screen and the key bar in
// sight in portrait and landscape, a name through the system keyboard, a solo
// game with cursor moves, a probe and a marker, held and slid-off keys, the
// hall of fame and the farewell; and a short desktop window.
//
//   node touch_test.mjs FOLDER      (FOLDER: the built page)
import assert from 'node:assert/strict';

import { Layout, OpenPage, ShownCellsDiffer, Steps } from './page_driver.mjs';

const folder = process.argv[2];
const steps = Steps();
const { Step } = steps;
const kCoordinates = 'Suchkoordinaten (x:y:z): ';
const kHallOfFameTitle = '                 Hall of Fame                  ';

async function ExpectAllInSight(driver, what) {
  const layout = await Layout(driver.page);
  const inside = (box) => box.left >= 0 && box.top >= 0 && box.right <= layout.width + 0.5 && box.bottom <= layout.height + 0.5;
  assert.ok(inside(layout.screen), `${what}: the screen is not all in sight: ${JSON.stringify(layout)}`);
  assert.ok(layout.screen.width >= layout.width * 0.5, `${what}: the screen is small: ${JSON.stringify(layout)}`);
  if (layout.keys) {
    assert.ok(inside(layout.keys), `${what}: the keys are not all in sight: ${JSON.stringify(layout)}`);
    const overlap = layout.keys.top < layout.screen.bottom && layout.keys.left < layout.screen.right;
    assert.ok(!overlap, `${what}: the keys cover the screen: ${JSON.stringify(layout)}`);
  }
  assert.ok(layout.scrollWidth <= layout.width && layout.scrollHeight <= layout.height,
            `${what}: the page scrolls: ${JSON.stringify(layout)}`);
  assert.deepEqual(await ShownCellsDiffer(driver), [], `${what}: the shown screen differs from the canvas`);
  return layout;
}

async function X(driver) {
  const text = await driver.Text(17, 1, 31);
  return Number(text.slice(kCoordinates.length).split(':')[0]);
}

// One finger on a key, held for `holdMs`, slid to (dx, dy) before it lifts.
async function Press(driver, code, { holdMs = 0, slide = null } = {}) {
  const at = await driver.KeyCentre(code);
  await driver.Touch('touchStart', [{ ...at, id: 1 }]);
  if (holdMs) await new Promise((resolve) => setTimeout(resolve, holdMs));
  if (slide) await driver.Touch('touchMove', [{ x: at.x + slide.dx, y: at.y + slide.dy, id: 1 }]);
  await driver.Touch('touchEnd', []);
}

const phone = await OpenPage(folder, { viewport: { width: 390, height: 844 }, touch: true });
try {
  await Step('390 x 844 by touch: the whole screen and the key bar in sight, F keys named as the menu names them', async () => {
    await phone.page.goto(phone.url);
    await phone.WaitForMenu(20000);
    const layout = await ExpectAllInSight(phone, 'portrait menu');
    assert.ok(layout.keys.top >= layout.screen.bottom, 'the keys are not below the screen in portrait');
    await phone.WaitFor('F key names', async () =>
      (await phone.page.getAttribute('.key[data-code="F5"]', 'data-name')) === 'Hall of Fame');
    assert.equal(await phone.page.getAttribute('.key[data-code="F1"]', 'data-name'), 'Solospiel');
  });

  await Step('the first touch starts the sound; F4 opens the system keyboard, which types "Jürgen"', async () => {
    await phone.page.evaluate(() => { window.notReloaded = true; });
    await phone.TapKey('F4');
    await phone.WaitForText(1, 1, 'Ihr Name?: ');
    assert.ok(await phone.page.evaluate(() => window.astrionPage.audio !== undefined), 'a touch did not start the sound');
    assert.equal(await phone.page.evaluate(() => document.activeElement.id), 'typing');
    await phone.page.keyboard.insertText('Jürgenx');
    await phone.WaitForText(1, 12, 'Jürgenx');
    // A system keyboard's Backspace and Enter come without a key code.
    for (const [key, keyCode] of [['Backspace', 8], ['Enter', 13]]) {
      await phone.protocol.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key, code: '', windowsVirtualKeyCode: keyCode });
      await phone.protocol.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code: '', windowsVirtualKeyCode: keyCode });
    }
    await phone.WaitForMenu();
    await phone.WaitForText(20, 49, '[Jürgen]');
    assert.notEqual(await phone.page.evaluate(() => document.activeElement.id), 'typing', 'the keyboard stayed open');
  });

  await Step('turned to 844 x 390: the keys beside the screen, the game where it was', async () => {
    await phone.page.setViewportSize({ width: 844, height: 390 });
    await phone.WaitFor('the new layout', async () => {
      const layout = await Layout(phone.page);
      return layout.keys && layout.keys.left >= layout.screen.right;
    });
    await ExpectAllInSight(phone, 'landscape menu');
    assert.equal(await phone.page.evaluate(() => window.notReloaded), true, 'turning reloaded the page');
  });

  await Step('a solo game by taps: cursor moves, a probe with CTRL, a marker with ALT, the next view with Space', async () => {
    await phone.TapKey('F1');
    await phone.WaitForText(25, 19, '<CTRL>: Suche');
    await ExpectAllInSight(phone, 'landscape game');
    await phone.TapKey('ArrowRight');
    await phone.WaitForText(17, 1, `${kCoordinates}1:0:0`);
    await phone.TapKey('ControlLeft');
    await phone.WaitForText(17, 40, 'gemachte Suchzüge: 1 ');
    await phone.TapKey('ArrowRight');
    await phone.WaitForText(17, 1, `${kCoordinates}2:0:0`);
    const before = await phone.Text(5, 7, 1);
    await phone.TapKey('AltLeft');
    await phone.WaitForText(5, 7, before === '.' ? '☼' : '.');
    await phone.TapKey('Space');
    await phone.TapKey('PageUp');
    await phone.WaitForText(17, 1, `${kCoordinates}2:1:0`);
    await phone.TapKey('PageDown');
    await phone.WaitForText(17, 1, `${kCoordinates}2:0:0`);
  });

  await Step('a finger slid off a key does nothing; a long press repeats; two keys held act as on the PC', async () => {
    await Press(phone, 'ArrowRight', { slide: { dx: 0, dy: -300 } });
    await Press(phone, 'ControlLeft', { holdMs: 100, slide: { dx: 0, dy: -300 } });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await X(phone), 2, 'a slid-off cursor key moved');
    await phone.WaitForText(17, 40, 'gemachte Suchzüge: 1 ');

    // The first repeat after 500 ms, then 10.9 a second: 4 in 0.8 s, and
    // the release moves once more.
    await Press(phone, 'ArrowRight', { holdMs: 800 });
    await phone.WaitFor('the repeats', async () => (await X(phone)) >= 5);
    await new Promise((resolve) => setTimeout(resolve, 200));
    const afterHold = await X(phone);
    assert.ok(afterHold >= 5 && afterHold <= 8, `a 0.8 s press moved from 2 to ${afterHold}`);

    // CTRL held, ALT pressed, CTRL let go, then ALT: on the PC neither acts
    // (CTRL's release is below ALT's make + 128, and ALT's release follows a
    // release); keys that each acted on their own release would probe and mark.
    const moves = await phone.Text(17, 40, 22);
    const marker = await phone.Text(5, 3 + 2 * afterHold, 1);
    const ctrl = await phone.KeyCentre('ControlLeft');
    const alt = await phone.KeyCentre('AltLeft');
    await phone.Touch('touchStart', [{ ...ctrl, id: 1 }]);
    await phone.Touch('touchStart', [{ ...ctrl, id: 1 }, { ...alt, id: 2 }]);
    // A touchEnd lifts the fingers in the order they came down.
    await phone.Touch('touchEnd', []);
    await new Promise((resolve) => setTimeout(resolve, 400));
    assert.equal(await phone.Text(17, 40, 22), moves, 'two keys held: a probe');
    assert.equal(await phone.Text(5, 3 + 2 * afterHold, 1), marker, 'two keys held: a marker');
    // Each alone still acts.
    await phone.TapKey('AltLeft');
    await phone.WaitForText(5, 3 + 2 * afterHold, marker === '.' ? '☼' : '.');
  });

  await Step('the page hidden (another app, a locked screen) forgets a held key; the finger lifted later adds nothing', async () => {
    const x = await X(phone);
    const at = await phone.KeyCentre('ArrowLeft');
    await phone.Touch('touchStart', [{ ...at, id: 1 }]);
    await new Promise((resolve) => setTimeout(resolve, 100));
    await phone.page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    // Past the typematic delay: a key still counted as held would repeat.
    await new Promise((resolve) => setTimeout(resolve, 700));
    await phone.Touch('touchEnd', []);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await X(phone), x, 'a key let go unseen acted');
    // The next key acts as usual.
    await phone.TapKey('ArrowLeft');
    await phone.WaitForText(17, 1, `${kCoordinates}${x - 1}:0:0`);
  });

  await Step('by taps: ESC ends the game, the hall of fame, ESC to the farewell', async () => {
    await phone.TapKey('Escape');
    await phone.WaitForText(1, 17, kHallOfFameTitle);
    await phone.TapKey('Escape');
    await phone.WaitForMenu();
    await phone.TapKey('F5');
    await phone.WaitForText(4, 19, ' 1.   Zor');
    await phone.TapKey('Escape');
    await phone.WaitForMenu();
    await phone.TapKey('Escape');
    await phone.WaitFor('the end', async () => (await phone.PageState()).ended);
    assert.equal(await phone.Text(1, 1, 30), 'Tschüssi dann, bis die Tage...');
  });
  assert.deepEqual(phone.errors, [], 'errors on the page');
} finally {
  await phone.close();
}

const desktop = await OpenPage(folder, { viewport: { width: 800, height: 360 } });
try {
  await Step('800 x 360 on a desktop: every row of the screen in sight, no touch keys', async () => {
    await desktop.page.goto(desktop.url);
    await desktop.WaitForMenu(20000);
    const layout = await ExpectAllInSight(desktop, 'short window');
    assert.equal(layout.keys, null, 'touch keys without a touch');
  });
} finally {
  await desktop.close();
}

console.log(steps.failures === 0 ? 'all touch tests passed' : `${steps.failures} touch tests failed`);
process.exit(steps.failures === 0 ? 0 : 1);
