// Drives the page in the system's chromium over the DevTools protocol: the
// built folder served from 127.0.0.1, real key down and up events, and the
// screen read back from video memory and from the canvas.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from '../../scripts/serve-web.mjs';

const kChromium = process.env.ASTRION_CHROMIUM || '/usr/bin/chromium';
const kChromiumFlags = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  // Sound without a sound card, and without waiting for a gesture that
  // the protocol's key events already are.
  '--autoplay-policy=no-user-gesture-required',
];

// The keys the tests press: KeyboardEvent.key, .code, the Windows key code
// the protocol wants, and the text a key types.
const kKeys = {
  F1: ['F1', 'F1', 112], F2: ['F2', 'F2', 113], F4: ['F4', 'F4', 115], F5: ['F5', 'F5', 116],
  F6: ['F6', 'F6', 117], Escape: ['Escape', 'Escape', 27], Enter: ['Enter', 'Enter', 13, '\r'],
  Tab: ['Tab', 'Tab', 9], Space: [' ', 'Space', 32, ' '], Backspace: ['Backspace', 'Backspace', 8],
  ArrowRight: ['ArrowRight', 'ArrowRight', 39], ArrowLeft: ['ArrowLeft', 'ArrowLeft', 37],
  ArrowDown: ['ArrowDown', 'ArrowDown', 40], ArrowUp: ['ArrowUp', 'ArrowUp', 38],
  PageUp: ['PageUp', 'PageUp', 33], PageDown: ['PageDown', 'PageDown', 34],
  Control: ['Control', 'ControlLeft', 17], Alt: ['Alt', 'AltLeft', 18],
};
// Letters of a German keyboard by the US key they sit on.
const kGermanLetters = { 'ü': ['BracketLeft', 186], 'ö': ['Semicolon', 192], 'ä': ['Quote', 222] };

function KeyOfCharacter(character) {
  if (kGermanLetters[character]) {
    const [code, keyCode] = kGermanLetters[character];
    return [character, code, keyCode, character];
  }
  const upper = character.toUpperCase();
  if (/^[A-Z]$/.test(upper)) return [character, 'Key' + upper, upper.charCodeAt(0), character];
  if (/^[0-9]$/.test(character)) return [character, 'Digit' + character, character.charCodeAt(0), character];
  throw new Error(`no key for ${character}`);
}

// Code page 437 for the bytes the tests read; others show as \xNN.
const kCp437 = {
  0x00: ' ', 0x01: '☺', 0x0f: '☼', 0x18: '↑', 0x19: '↓', 0x81: 'ü', 0x84: 'ä', 0x8e: 'Ä', 0x94: 'ö',
  0x99: 'Ö', 0x9a: 'Ü', 0xe1: 'ß',
};
export function Cp437Text(bytes) {
  return bytes.map((b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b)
    : kCp437[b] ?? `\\x${b.toString(16).padStart(2, '0')}`)).join('');
}
export function Cp437Bytes(text) {
  const back = Object.fromEntries(Object.entries(kCp437).map(([b, c]) => [c, Number(b)]));
  return Buffer.from(Array.from(text, (c) => (c.charCodeAt(0) < 0x80 ? c.charCodeAt(0) : back[c])));
}

// `options`: the viewport, touch (a phone's touch screen and coarse
// pointer), and the base path the page is served under.
export async function OpenPage(folder, { viewport = { width: 1280, height: 900 }, touch = false, base = '/' } = {}) {
  const server = await serve(folder, 0, { base });
  const url = `http://127.0.0.1:${server.address().port}${base}`;
  const profile = mkdtempSync(join(tmpdir(), 'astrion-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium, headless: true, args: kChromiumFlags, acceptDownloads: true,
    viewport, hasTouch: touch, isMobile: touch, deviceScaleFactor: touch ? 2 : 1,
  });
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const protocol = await context.newCDPSession(page);
  const driver = new PageDriver(page, protocol, url, errors);
  driver.context = context;
  driver.profile = profile;
  driver.server = server;
  driver.close = async () => {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return driver;
}

export class PageDriver {
  constructor(page, protocol, url, errors) {
    this.page = page;
    this.protocol = protocol;
    this.url = url;
    this.errors = errors;
  }

  async Down(name, repeat = false) {
    const [key, code, keyCode, text] = kKeys[name] || KeyOfCharacter(name);
    await this.protocol.send('Input.dispatchKeyEvent', {
      type: text ? 'keyDown' : 'rawKeyDown', key, code, windowsVirtualKeyCode: keyCode,
      text, unmodifiedText: text, autoRepeat: repeat,
      modifiers: name === 'Control' ? 2 : name === 'Alt' ? 1 : 0,
    });
  }

  async Up(name) {
    const [key, code, keyCode] = kKeys[name] || KeyOfCharacter(name);
    await this.protocol.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode });
  }

  async Tap(name) {
    await this.Down(name);
    await this.Up(name);
  }

  async Type(text) {
    for (const character of text) await this.Tap(character);
  }

  // The middle of a touch key, by the code it sends.
  async KeyCentre(code) {
    const box = await this.page.locator(`.key[data-code="${code}"]`).boundingBox();
    if (!box) throw new Error(`no touch key ${code}`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  // Fingers on the touch screen: `points` are all those down after the event
  // (none for touchEnd); a point left out of a touchMove is lifted.
  async Touch(type, points) {
    await this.protocol.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(({ x, y, id }) => ({ x, y, id, radiusX: 2, radiusY: 2, force: 1 })),
    });
  }

  async TapKey(code) {
    const at = await this.KeyCentre(code);
    await this.Touch('touchStart', [{ ...at, id: 1 }]);
    await this.Touch('touchEnd', []);
  }

  // Video memory as the game wrote it: rows of [byte, attribute].
  async Cells() {
    return this.page.evaluate(() => window.astrionPage.screen());
  }

  // The text of `length` cells from 1-based `column` of `row`.
  async Text(row, column = 1, length = 81 - column) {
    const cells = await this.Cells();
    if (!cells) return null;
    return Cp437Text(cells[row - 1].slice(column - 1, column - 1 + length).map(([b]) => b));
  }

  async Attribute(column, row) {
    const cells = await this.Cells();
    return cells ? cells[row - 1][column - 1][1] : null;
  }

  async WaitFor(what, condition, timeoutMs = 10000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      if (await condition()) return;
      if (Date.now() > until) {
        throw new Error(`no ${what} within ${timeoutMs} ms; the screen:\n${await this.Dump()}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  async WaitForText(row, column, text, timeoutMs) {
    await this.WaitFor(`"${text}" at ${column},${row}`,
      async () => (await this.Text(row, column, [...text].length)) === text, timeoutMs);
  }

  async MenuShown() {
    return (await this.Text(24, 26, 10)) === '<ESC> Ende' && (await this.Text(21, 27, 17)) === '<F5> Hall of Fame';
  }

  async WaitForMenu(timeoutMs = 10000) {
    await this.WaitFor('main menu', () => this.MenuShown(), timeoutMs);
  }

  async Dump() {
    const cells = await this.Cells().catch(() => null);
    if (!cells) return '(no session)';
    return cells.map((row) => Cp437Text(row.map(([b]) => b))).join('\n');
  }

  // Compares every pixel of the canvas with video memory: each cell's glyph
  // in its text colour on its background, blinking text hidden or shown,
  // the cursor's underline. Blinking cells must all be in one phase.
  async CanvasAgainstVideoMemory() {
    return this.page.evaluate(() => {
      const kPalette = [
        [0, 0, 0], [0, 0, 0xaa], [0, 0xaa, 0], [0, 0xaa, 0xaa], [0xaa, 0, 0], [0xaa, 0, 0xaa], [0xaa, 0x55, 0],
        [0xaa, 0xaa, 0xaa], [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
        [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff]];
      const screen = window.astrionPage.screen();
      const canvas = document.getElementById('screen');
      const pixels = canvas.getContext('2d').getImageData(0, 0, 720, 400).data;
      const cursor = window.astrionPage.cursor();
      const cursorColumn = cursor & 0xff;
      const cursorRow = cursor >> 8;
      const faults = [];
      const textPhases = new Set();
      let cursorShown = null;
      let blinking = 0;
      // Does the cell match with its text shown or hidden, the cursor on or off?
      function Matches(column, row, byte, attribute, textShown, cursorOn) {
        const foreground = kPalette[attribute & 15];
        const background = kPalette[(attribute >> 4) & 7];
        for (let y = 0; y < 16; ++y) {
          let bits = Module._astrion_glyph_row(textShown ? byte : 32, y);
          if (cursorOn && (y === 13 || y === 14)) bits = 0x1ff;
          for (let x = 0; x < 9; ++x) {
            const want = bits & (0x100 >> x) ? foreground : background;
            const at = (((row - 1) * 16 + y) * 720 + (column - 1) * 9 + x) * 4;
            if (pixels[at] !== want[0] || pixels[at + 1] !== want[1] || pixels[at + 2] !== want[2]) return false;
          }
        }
        return true;
      }
      for (let row = 1; row <= 25; ++row) {
        for (let column = 1; column <= 80; ++column) {
          const [byte, attribute] = screen[row - 1][column - 1];
          const atCursor = column === cursorColumn && row === cursorRow;
          const blinks = (attribute & 0x80) !== 0;
          if (blinks) ++blinking;
          let matched = false;
          for (const textShown of blinks ? [true, false] : [true]) {
            for (const cursorOn of atCursor ? [true, false] : [false]) {
              if (matched || !Matches(column, row, byte, attribute, textShown, cursorOn)) continue;
              matched = true;
              // A blank hides nothing: its phase cannot be seen.
              const glyphBlank = [...Array(16).keys()].every((y) => Module._astrion_glyph_row(byte, y) === 0);
              if (blinks && !glyphBlank) textPhases.add(textShown);
              if (atCursor) cursorShown = cursorOn;
            }
          }
          if (!matched && faults.length < 5) faults.push(`cell ${column},${row} byte ${byte} attribute ${attribute}`);
        }
      }
      return { faults, textPhases: [...textPhases], cursorShown, blinking };
    });
  }

  async PageState() {
    return this.page.evaluate(() => ({
      tones: window.astrionPage.tones, ended: window.astrionPage.ended, exitCode: window.astrionPage.exitCode,
      firstFrameAt: window.astrionPage.firstFrameAt, lastFrameAt: window.astrionPage.lastFrameAt,
      frames: window.astrionPage.frames, again: !document.getElementById('again').hidden,
      note: document.getElementById('note').textContent,
    }));
  }
}

export { Steps } from './steps.mjs';

// Where the screen and the touch keys sit, and whether the page can scroll.
export async function Layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const scroller = document.scrollingElement;
    return {
      width: window.innerWidth, height: window.innerHeight,
      screen: box(document.getElementById('screen')),
      keys: document.body.classList.contains('touch') ? box(document.getElementById('keys')) : null,
      scrollWidth: scroller.scrollWidth, scrollHeight: scroller.scrollHeight,
    };
  });
}

// The screenshot of the canvas as shown, cell by cell, against the canvas's
// own pixels: the mean brightness of each of the 80 x 25 cells, blinking
// cells and the cursor's left out (their phase may change in between).
// Returns the cells that differ.
export async function ShownCellsDiffer(driver) {
  const layout = await Layout(driver.page);
  const { left, top, width, height } = layout.screen;
  const shot = await driver.page.screenshot({ clip: { x: left, y: top, width, height } });
  return driver.page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const scaled = new OffscreenCanvas(720, 400);
    const context = scaled.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(bitmap, 0, 0, 720, 400);
    const shown = context.getImageData(0, 0, 720, 400).data;
    const drawn = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    const screen = window.astrionPage.screen();
    const cursor = window.astrionPage.cursor();
    const mean = (pixels, column, row) => {
      let sum = 0;
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 9; ++x) {
          const at = ((row * 16 + y) * 720 + column * 9 + x) * 4;
          sum += pixels[at] + pixels[at + 1] + pixels[at + 2];
        }
      }
      return sum / (16 * 9 * 3);
    };
    const differ = [];
    for (let row = 0; row < 25; ++row) {
      for (let column = 0; column < 80; ++column) {
        if (screen[row][column][1] & 0x80) continue;
        if (cursor === ((row + 1) << 8 | (column + 1))) continue;
        const difference = Math.abs(mean(shown, column, row) - mean(drawn, column, row));
        if (difference > 24) differ.push(`${column + 1},${row + 1}: ${difference.toFixed(0)}`);
      }
    }
    return differ;
  }, shot.toString('base64'));
}
