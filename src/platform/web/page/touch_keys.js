// The keys of the PC on a touch screen: a bar of every key the game uses,
// drawn in the game's own font and colours. A finger down is the key's press
// and a finger up its release, through the same key events as a real
// keyboard, so the game's rule holds that a key acts when it is let go.
(function () {
  'use strict';

  const page = Module.astrionPage;
  const bar = document.getElementById('keys');

  // The PC's typematic defaults: the first repeat after 500 ms, then 10.9 a
  // second.
  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 1000 / 10.9;

  // Code page 437 bytes of a label.
  const kSymbols = { '↑': 0x18, '↓': 0x19, '→': 0x1a, '←': 0x1b, '☼': 0x0f };
  const bytes = (text) => Array.from(text, (c) => (c in kSymbols ? kSymbols[c] : c.charCodeAt(0)));

  // Each key: its KeyboardEvent.code, the text it types, its first label
  // line, and where the game's screens name its action, the second line.
  const kKeys = [
    ['F1', 0, 'F1'], ['F2', 0, 'F2'], ['F3', 0, 'F3'], ['F4', 0, 'F4'], ['F5', 0, 'F5'], ['F6', 0, 'F6'],
    ['F7', 0, 'F7'], ['Escape', 0, 'ESC'], ['PageUp', 0, 'PgUp'], ['ArrowUp', 0, '↑'], ['PageDown', 0, 'PgDn'],
    ['ControlLeft', 0, 'CTRL', 'Suche'], ['ArrowLeft', 0, '←'], ['ArrowDown', 0, '↓'], ['ArrowRight', 0, '→'],
    ['AltLeft', 0, 'ALT', 'Marker ☼'], ['Space', 32, 'Leertaste'], ['typing', 0, 'Tastatur'],
  ];

  // A key's label in the VGA font: 9 x 16 pixels a character, centred lines.
  function drawLabel(canvas, lines) {
    const width = Math.max.apply(null, lines.map((line) => line.length)) * 9;
    canvas.width = Math.max(9, width);
    canvas.height = lines.length * 16;
    const context = canvas.getContext('2d');
    const image = context.createImageData(canvas.width, canvas.height);
    // Bright white on blue, from the VGA palette.
    const fore = [0xff, 0xff, 0xff];
    const back = [0x00, 0x00, 0xaa];
    const backPixel = back.concat([255]);
    const forePixel = fore.concat([255]);
    for (let i = 0; i < image.data.length; i += 4) image.data.set(backPixel, i);
    lines.forEach((line, row) => {
      const left = Math.floor((canvas.width - line.length * 9) / 2);
      line.forEach((byte, column) => {
        for (let y = 0; y < 16; ++y) {
          const bits = Module._astrion_glyph_row(byte, y);
          for (let x = 0; x < 9; ++x) {
            if (!(bits & (0x100 >> x))) continue;
            image.data.set(forePixel, ((row * 16 + y) * canvas.width + left + column * 9 + x) * 4);
          }
        }
      });
    });
    context.putImageData(image, 0, 0);
  }

  const keys = kKeys.map(function (entry) {
    const code = entry[0];
    const text = entry[1];
    const label = entry[2];
    const action = entry[3];
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    button.dataset.code = code;
    button.style.gridArea = code;
    button.setAttribute('aria-label', action ? label + ' ' + action : label);
    const canvas = document.createElement('canvas');
    button.appendChild(canvas);
    bar.appendChild(button);
    return { code, text, button, canvas, lines: action ? [bytes(label), bytes(action)] : [bytes(label)], shown: '' };
  });

  // What the current screen calls an F key ("<F5> Hall of Fame"): the text
  // after it up to a bracket, or its first word where that is long.
  function functionKeyNames() {
    const names = {};
    const screen = page.screen();
    if (!screen) return names;
    for (const row of screen) {
      const text = row.map((cell) => String.fromCharCode(cell[0])).join('');
      for (const match of text.matchAll(/<F(\d)> ([^<(]*)/g)) {
        let name = match[2].replace(/\s{2,}.*$/, '').trim();
        if (name.length > 12) name = name.split(' ')[0];
        names['F' + match[1]] = name;
      }
    }
    return names;
  }

  function relabel() {
    if (!page.touchKeysShown || typeof Module._astrion_glyph_row !== 'function') return;
    const names = functionKeyNames();
    for (const key of keys) {
      let lines = key.lines;
      if (/^F\d$/.test(key.code)) {
        lines = [bytes(key.code)];
        if (names[key.code]) lines.push(Array.from(names[key.code], (c) => c.charCodeAt(0)));
      }
      const shown = JSON.stringify(lines);
      if (shown === key.shown) continue;
      key.shown = shown;
      drawLabel(key.canvas, lines);
      key.button.dataset.name = names[key.code] || '';
    }
    sizeLabels();
  }

  // One size for the labels, as on a keyboard: the largest at which every
  // label of up to 9 characters fits its key; a longer one is drawn smaller.
  const kCommonLabelColumns = 9;
  function sizeLabels() {
    const fits = keys.map(function (key) {
      const box = key.button.getBoundingClientRect();
      return Math.min((box.width - 8) / key.canvas.width, (box.height - 8) / key.canvas.height);
    });
    const common = Math.min.apply(null, fits.filter((fit, i) => keys[i].canvas.width <= kCommonLabelColumns * 9));
    keys.forEach(function (key, i) {
      const scale = Math.max(0.25, Math.min(common, fits[i]));
      key.canvas.style.width = key.canvas.width * scale + 'px';
      key.canvas.style.height = key.canvas.height * scale + 'px';
    });
  }
  page.onKeysResized = function () {
    if (page.touchKeysShown && keys[0].canvas.width > 0) sizeLabels();
  };
  // The labels follow the screen, looked at once a frame at most.
  let relabelFrame = 0;
  page.onScreenChange = function () {
    if (relabelFrame || !page.touchKeysShown) return;
    relabelFrame = requestAnimationFrame(function () {
      relabelFrame = 0;
      relabel();
    });
  };

  // --- Fingers ----------------------------------------------------------------

  // The fingers down, by pointer id: the key and its repeat timer.
  const fingers = new Map();

  function letGo(pointerId) {
    const finger = fingers.get(pointerId);
    if (!finger) return null;
    fingers.delete(pointerId);
    clearTimeout(finger.repeat);
    finger.key.button.classList.remove('down');
    return finger;
  }

  // A press taken back: a make code above every key the game uses goes
  // before the key's release, so that release reports nothing (and at most
  // the unused key is reported). The game sees only releases of keys it saw
  // go down, so the key itself is what lets the port's last make code go.
  function cancel(key) {
    page.sendKey('F12', page.kEventPress, 0);
    page.sendKey(key.code, page.kEventRelease, 0);
    page.sendKey('F12', page.kEventRelease, 0);
  }

  function inside(button, event) {
    const box = button.getBoundingClientRect();
    return event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
  }

  function onDown(event, key) {
    event.preventDefault();
    showTouchKeys();
    if (key.code === 'typing') return;
    if (fingers.has(event.pointerId)) return;
    key.button.setPointerCapture(event.pointerId);
    key.button.classList.add('down');
    const finger = { key, repeat: 0 };
    fingers.set(event.pointerId, finger);
    page.sendKey(key.code, page.kEventPress, key.text);
    const repeat = function () {
      page.sendKey(key.code, page.kEventRepeat, key.text);
      finger.repeat = setTimeout(repeat, kRepeatEveryMs);
    };
    finger.repeat = setTimeout(repeat, kRepeatDelayMs);
  }

  function onMove(event) {
    const finger = fingers.get(event.pointerId);
    if (!finger || inside(finger.key.button, event)) return;
    letGo(event.pointerId);
    cancel(finger.key);
  }

  function onUp(event, key) {
    event.preventDefault();
    if (key.code === 'typing') {
      if (inside(key.button, event)) page.openTyping();
      return;
    }
    // Measured before letGo changes the key's class: afterwards the measure
    // would wait for the style and layout to be worked out anew.
    const within = inside(key.button, event);
    const finger = letGo(event.pointerId);
    if (!finger) return;
    if (!within) {
      cancel(key);
      return;
    }
    page.markKeyUp(event.timeStamp);
    page.sendKey(key.code, page.kEventRelease, 0);
    // The name entry takes text: the system keyboard opens with this touch,
    // the only moment a page may open it.
    if (/^Namen/.test(key.button.dataset.name || '')) page.openTyping();
  }

  for (const key of keys) {
    key.button.addEventListener('pointerdown', (event) => onDown(event, key));
    key.button.addEventListener('pointermove', onMove);
    key.button.addEventListener('pointerup', (event) => onUp(event, key));
    key.button.addEventListener('pointercancel', function (event) {
      if (letGo(event.pointerId)) cancel(key);
    });
    key.button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Every finger let go when the page loses its screen: the game forgets the
  // keys they held, as it does the keyboard's.
  page.onForgetAll = function () {
    for (const id of Array.from(fingers.keys())) letGo(id);
  };

  // --- Shown for touch, hidden for a keyboard ------------------------------------

  function showTouchKeys() {
    if (page.touchKeysShown) return;
    page.touchKeysShown = true;
    document.body.classList.add('touch');
    if (page.layout) page.layout();
    relabel();
  }
  page.onPhysicalKey = function () {
    if (!page.touchKeysShown) return;
    page.touchKeysShown = false;
    document.body.classList.remove('touch');
    if (page.layout) page.layout();
  };
  window.addEventListener('touchstart', showTouchKeys, { passive: true, capture: true });
  // Labels are drawn with the first frame, once the game's font is there.
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) showTouchKeys();
})();
