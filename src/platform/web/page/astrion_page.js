// The page around the game: the canvas, the key events, the speaker's square
// wave and the stored hall of fame. The game's host (page_bridge.cpp) calls
// the functions of Module.astrionPage; the page calls back into the game
// through the session it was given.
Module.astrionPage = (function () {
  'use strict';

  const kWidth = 720;
  const kHeight = 400;
  const kStoragePrefix = 'astrion:';
  // Keys the browser keeps for itself: full screen and its developer tools.
  const kBrowserKeys = new Set(['F11', 'F12']);
  const kEventPress = 0;
  const kEventRepeat = 1;
  const kEventRelease = 2;
  // The square wave's loudness; the PC speaker was not subtle, the page is.
  const kVolume = 0.08;
  // Tone changes are scheduled this far ahead, so the audio thread gets
  // every one of them in time and they keep their rhythm.
  const kToneLeadSeconds = 0.03;

  const page = {
    session: 0,
    ended: false,
    // For the benchmark and the tests: when frames and keys happened.
    firstFrameAt: null,
    lastFrameAt: null,
    frames: 0,
    // Milliseconds from the last key release to the frame that followed it.
    keyUpFrameMs: null,
    // Every tone change: [milliseconds on performance.now(), hertz or 0].
    tones: [],
  };

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  context.fillStyle = '#000';
  context.fillRect(0, 0, kWidth, kHeight);

  // --- The game's turn and the page's ---------------------------------------

  let keyUpAt = null;
  let keyUpHandledAt = null;
  let wakeUp = null;
  let wakeTimer = 0;

  function wake() {
    if (!wakeUp) return;
    const resolve = wakeUp;
    wakeUp = null;
    clearTimeout(wakeTimer);
    resolve();
  }

  // Something for the game arrived from outside (the room's bytes).
  page.wakeGame = wake;

  // Told each time the game is about to wait (the room ends its chunk).
  page.beforeWait = null;

  // For the benchmark: how often the game's waits woke the page's script.
  page.wakeUps = 0;
  page.waitForEvent = function (ms) {
    ++page.wakeUps;
    if (page.beforeWait) page.beforeWait();
    return new Promise(function (resolve) {
      wakeUp = resolve;
      // Whole milliseconds, rounded up: a timer cut short would leave a
      // fraction of a millisecond, and the next one is held to at least 4.
      wakeTimer = setTimeout(wake, Math.ceil(ms));
    });
  };

  // Video memory as rows of [byte, attribute], read through the session.
  function readScreen(session) {
    const rows = [];
    for (let row = 1; row <= 25; ++row) {
      const cells = [];
      for (let column = 1; column <= 80; ++column) {
        const value = Module._astrion_screen_cell(session, column, row);
        cells.push([value & 0xff, value >> 8]);
      }
      rows.push(cells);
    }
    return rows;
  }

  // Video memory now, or as the program left it.
  page.screen = function () {
    return page.session ? readScreen(page.session) : page.lastScreen || null;
  };

  // The cursor's row << 8 | column, now or as the program left it.
  page.cursor = function () {
    return page.session ? Module._astrion_screen_cursor(page.session) : page.lastCursor || 0;
  };

  page.attach = function (session) {
    if (!session && page.session) {
      page.lastScreen = readScreen(page.session);
      page.lastCursor = Module._astrion_screen_cursor(page.session);
    }
    page.session = session;
  };

  // --- Screen -----------------------------------------------------------------

  page.showPixels = function (rgba, x, y, width, height, stride) {
    const image = context.createImageData(width, height);
    for (let row = 0; row < height; ++row) {
      const from = rgba + row * stride * 4;
      image.data.set(HEAPU8.subarray(from, from + width * 4), row * width * 4);
    }
    context.putImageData(image, x, y);
    const now = performance.now();
    if (page.firstFrameAt === null) {
      page.firstFrameAt = now;
      requestAnimationFrame(function () { page.firstFramePainted = performance.now(); });
    }
    if (keyUpAt !== null) {
      page.keyUpFrameMs = now - keyUpAt;
      page.keyUpHandledFrameMs = keyUpHandledAt === null ? null : now - keyUpHandledAt;
      keyUpAt = null;
      keyUpHandledAt = null;
    }
    page.lastFrameAt = now;
    ++page.frames;
    if (page.onScreenChange) page.onScreenChange();
  };

  // --- Keyboard ---------------------------------------------------------------

  // The character a key types, as one code point, or 0. Shortcuts with Ctrl,
  // Alt or Meta type nothing; AltGr does (it types @ on a German keyboard).
  function typedText(event) {
    const chars = Array.from(event.key);
    if (chars.length !== 1) return 0;
    const altGr = event.getModifierState && event.getModifierState('AltGraph');
    if (!altGr && (event.ctrlKey || event.altKey || event.metaKey)) return 0;
    return chars[0].codePointAt(0);
  }

  // Keys a soft keyboard sends without a place on the keyboard (no code).
  const kCodeOfKey = { Enter: 'Enter', Backspace: 'Backspace' };

  // One key event into the game, from a real key or a key of the page's own.
  page.sendKey = function (code, kind, text) {
    if (!page.session) return;
    Module.ccall('astrion_key', null, ['number', 'string', 'number', 'number'],
                 [page.session, code, kind, kind === kEventRelease ? 0 : text]);
    wake();
  };
  // A touch key's release, for the latency figure as with real keys.
  page.markKeyUp = function (at) {
    keyUpAt = at;
    keyUpHandledAt = performance.now();
  };
  page.kEventPress = kEventPress;
  page.kEventRepeat = kEventRepeat;
  page.kEventRelease = kEventRelease;

  // The field whose input a system keyboard types into (the name entry).
  const typing = document.getElementById('typing');

  function onKey(event) {
    startSound();
    if (page.ended || kBrowserKeys.has(event.code)) return;
    // The page's own text fields (the room's code and brokers) keep their keys.
    if (event.target instanceof HTMLInputElement && event.target.classList.contains('page-field')) return;
    // A soft keyboard's keys carry no code; what they type arrives as input.
    const code = event.code || kCodeOfKey[event.key] || '';
    if (!code || event.key === 'Unidentified' || event.isComposing) return;
    if (event.code && page.onPhysicalKey) page.onPhysicalKey();
    if (event.target !== typing && (event.target instanceof HTMLInputElement || event.target instanceof HTMLButtonElement)) {
      if (event.code !== 'Escape') event.target.blur();
    }
    // The game's keys are the game's: no reload on F5, no scrolling on Space,
    // no menu on Alt, no focus change on Tab.
    event.preventDefault();
    let kind = kEventPress;
    if (event.type === 'keyup') kind = kEventRelease;
    else if (event.repeat) kind = kEventRepeat;
    if (kind === kEventRelease) keyUpAt = event.timeStamp;
    page.sendKey(code, kind, typedText(event));
    // Enter ends the name, and with it the system keyboard.
    if (event.target === typing && code === 'Enter' && kind === kEventRelease) typing.blur();
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);

  // The keys a character is typed with, for text from a system keyboard: its
  // key where a German keyboard has it, else any key that types no text of
  // its own; the character goes with it.
  const kCodeOfCharacter = { ' ': 'Space', 'ü': 'BracketLeft', 'Ü': 'BracketLeft', 'ö': 'Semicolon', 'Ö': 'Semicolon',
                             'ä': 'Quote', 'Ä': 'Quote', 'ß': 'Minus' };
  function codeOfCharacter(character) {
    if (kCodeOfCharacter[character]) return kCodeOfCharacter[character];
    if (/^[a-z]$/i.test(character)) return 'Key' + character.toUpperCase();
    if (/^[0-9]$/.test(character)) return 'Digit' + character;
    return 'Backquote';
  }
  typing.addEventListener('input', function () {
    for (const character of Array.from(typing.value)) {
      const code = codeOfCharacter(character);
      page.sendKey(code, kEventPress, character.codePointAt(0));
      page.sendKey(code, kEventRelease, 0);
    }
    typing.value = '';
  });
  page.openTyping = function () {
    typing.value = '';
    typing.focus({ preventScroll: true });
  };

  // Keys held while the page loses the keyboard, or is hidden (another app,
  // a locked screen), go up elsewhere: the game forgets them without acting.
  function forgetHeldKeys() {
    if (page.onForgetAll) page.onForgetAll();
    if (!page.session) return;
    Module.ccall('astrion_forget_held_keys', null, ['number'], [page.session]);
    wake();
  }
  window.addEventListener('blur', forgetHeldKeys);
  window.addEventListener('pagehide', forgetHeldKeys);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) forgetHeldKeys();
  });
  // Sound may start with any gesture the browser counts.
  for (const type of ['pointerdown', 'pointerup', 'click', 'touchend']) {
    window.addEventListener(type, function () { startSound(); }, true);
  }

  // --- Speaker ----------------------------------------------------------------

  let audio = null;
  let oscillator = null;
  let gain = null;
  let master = null;
  // performance.now() seconds + offset = the audio clock's seconds.
  let audioOffset = 0;
  let hertzNow = 0;
  let muted = readStored('mute') === '1';

  // The audio output sleeps through silences (an oscillator running at zero
  // volume costs the audio thread as much as a tone): suspended after this
  // long without a tone, resumed for the next.
  const kSilenceBeforeSleepMs = 1000;
  let sleeping = false;
  let waking = null;
  let sleepTimer = 0;
  // The tone changes while the output wakes up, replayed once it runs, so
  // that their rhythm holds.
  let changesWhileWaking = [];

  function scheduleTone(hertz, atMs) {
    if (!audio) return;
    let at = atMs / 1000 + audioOffset;
    // The audio clock stands still while the page is hidden or the output
    // stalls or sleeps: then the two clocks are matched afresh.
    if (at < audio.currentTime || at > audio.currentTime + 4 * kToneLeadSeconds) {
      audioOffset = audio.currentTime - atMs / 1000 + kToneLeadSeconds;
      at = audio.currentTime + kToneLeadSeconds;
    }
    if (hertz > 0) oscillator.frequency.setValueAtTime(hertz, at);
    gain.gain.setValueAtTime(hertz > 0 ? kVolume : 0, at);
  }

  function sleepInSilence() {
    clearTimeout(sleepTimer);
    if (!audio || hertzNow !== 0) return;
    sleepTimer = setTimeout(function () {
      if (hertzNow !== 0 || waking || audio.state !== 'running') return;
      sleeping = true;
      audio.suspend();
    }, kSilenceBeforeSleepMs);
  }

  function wakeForTone(hertz, atMs) {
    changesWhileWaking.push([atMs, hertz]);
    if (waking) return;
    waking = audio.resume().then(function () {
      sleeping = false;
      waking = null;
      const changes = changesWhileWaking;
      changesWhileWaking = [];
      // The first change now, the others as far after it as they came.
      audioOffset = audio.currentTime - changes[0][0] / 1000 + kToneLeadSeconds;
      for (const change of changes) scheduleTone(change[1], change[0]);
      sleepInSilence();
    });
  }

  // Browsers allow sound only after a gesture: the first key starts it.
  function startSound() {
    if (audio) {
      if (audio.state === 'suspended' && !sleeping) {
        audio.resume().then(sleepInSilence);
      }
      return;
    }
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return;
    audio = new AudioContextType();
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    gain = audio.createGain();
    gain.gain.value = 0;
    master = audio.createGain();
    master.gain.value = muted ? 0 : 1;
    oscillator.connect(gain).connect(master).connect(audio.destination);
    oscillator.start();
    audioOffset = audio.currentTime - performance.now() / 1000 + kToneLeadSeconds;
    page.audio = { context: audio, oscillator: oscillator, gain: gain, master: master };
    scheduleTone(hertzNow, performance.now());
    if (audio.state === 'suspended') audio.resume().then(sleepInSilence);
    else sleepInSilence();
  }

  page.setTone = function (hertz, atMs) {
    page.tones.push([atMs, hertz]);
    hertzNow = hertz;
    if (!audio) return;
    if (sleeping || waking) {
      if (!waking && hertz === 0) return;
      wakeForTone(hertz, atMs);
      return;
    }
    scheduleTone(hertz, atMs);
    if (hertz === 0) sleepInSilence();
    else clearTimeout(sleepTimer);
  };

  const muteButton = document.getElementById('mute');
  function showMute() {
    muteButton.textContent = muted ? 'Ton an' : 'Ton aus';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
    if (master) master.gain.value = muted ? 0 : 1;
  }
  muteButton.addEventListener('click', function () {
    muted = !muted;
    writeStored('mute', muted ? '1' : '0');
    showMute();
    muteButton.blur();
  });
  showMute();

  // --- Stored files -----------------------------------------------------------

  // Files are items of localStorage, their bytes as the characters
  // U+0000..U+00FF. One setItem replaces a file whole: there is no half-written
  // state, and it is done before the call returns, so a reload finds it.
  // Without storage (a private window that refuses it) files live as long as
  // the page does.
  const fallback = new Map();

  function readStored(name) {
    try {
      return window.localStorage.getItem(kStoragePrefix + name);
    } catch (error) {
      return fallback.has(name) ? fallback.get(name) : null;
    }
  }

  function writeStored(name, text) {
    try {
      window.localStorage.setItem(kStoragePrefix + name, text);
      return true;
    } catch (error) {
      if (error && error.name === 'QuotaExceededError') return false;
      fallback.set(name, text);
      return true;
    }
  }

  function bytesToText(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 4096));
    }
    return text;
  }

  function textToBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  page.storedFileSize = function (name) {
    const text = readStored('file:' + name);
    return text === null ? -1 : text.length;
  };

  page.readStoredFile = function (name, into, size) {
    HEAPU8.set(textToBytes(readStored('file:' + name) || '').subarray(0, size), into);
  };

  page.writeStoredFile = function (name, content, size) {
    return writeStored('file:' + name, bytesToText(HEAPU8.subarray(content, content + size)));
  };

  // --- Hall of fame: download and upload --------------------------------------

  const kHallOfFame = 'astrion.hit';
  const note = document.getElementById('note');

  function offerDownload(text, fileName) {
    if (text === null) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([textToBytes(text)], { type: 'application/octet-stream' }));
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  document.getElementById('download').addEventListener('click', function (event) {
    event.target.blur();
    offerDownload(readStored('file:' + kHallOfFame), kHallOfFame);
  });

  // An upload is held to the game's own loader (compiled into the page)
  // before it replaces the stored table: a file the game would refuse never
  // gets in, and the table that works stays.
  const kLargestTable = 64 * 1024;
  const kTampered = -1;

  function refusalReason(verdict) {
    if (verdict === kTampered) return 'ihre Prüfsumme passt nicht zu den Einträgen';
    if (verdict === 106) return 'eine Zeile für Züge, Fortschritt oder Summe ist keine Zahl';
    return 'das Spiel würde mit Fehler ' + verdict + ' enden';
  }

  function checkTable(bytes) {
    if (bytes.length > kLargestTable) return 'sie ist größer als jede gültige Bestenliste';
    const at = Module._malloc(Math.max(1, bytes.length));
    if (!at) return 'sie passt nicht in den Speicher der Seite';
    try {
      HEAPU8.set(bytes, at);
      const verdict = Module._astrion_check_hall_of_fame(at, bytes.length);
      return verdict === 0 ? null : refusalReason(verdict);
    } finally {
      Module._free(at);
    }
  }

  document.getElementById('upload').addEventListener('change', function (event) {
    const file = event.target.files && event.target.files[0];
    event.target.blur();
    if (!file) return;
    const refuse = function (reason) {
      note.textContent = 'Bestenliste abgelehnt: ' + reason + '. Die bisherige bleibt.';
    };
    event.target.value = '';
    // A huge file is not read only to be refused.
    if (file.size > kLargestTable) {
      refuse('sie ist größer als jede gültige Bestenliste');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      const bytes = new Uint8Array(buffer);
      const refused = checkTable(bytes);
      if (refused) {
        refuse(refused);
        return;
      }
      const stored = writeStored('file:' + kHallOfFame, bytesToText(bytes));
      note.textContent = stored ? 'Bestenliste übernommen; sie gilt ab dem nächsten Start.'
                                : 'Die Bestenliste passt nicht in den Speicher der Seite.';
    });
  });

  document.getElementById('reset').addEventListener('click', function (event) {
    event.target.blur();
    if (!window.confirm('Die gespeicherte Bestenliste durch die mitgelieferte ersetzen?')) return;
    const shipped = HEAPU8.subarray(Module._astrion_shipped_hall_of_fame(),
                                    Module._astrion_shipped_hall_of_fame() + Module._astrion_shipped_hall_of_fame_size());
    note.textContent = writeStored('file:' + kHallOfFame, bytesToText(shipped))
      ? 'Die mitgelieferte Bestenliste gilt wieder.' : 'Die Bestenliste passt nicht in den Speicher der Seite.';
  });

  // A stored table the game would refuse is kept aside, not lost: the player
  // can download it, and the shipped one is used meanwhile.
  const asideButton = document.getElementById('aside');
  page.setAsideStoredFile = function (name, verdict) {
    const text = readStored('file:' + name);
    if (text !== null) writeStored('aside:' + name, text);
    note.textContent = 'Die gespeicherte Bestenliste wurde beiseitegelegt, weil ' + refusalReason(verdict) +
                       '; es gilt die mitgelieferte.';
    asideButton.hidden = false;
  };
  asideButton.hidden = readStored('aside:' + kHallOfFame) === null;
  asideButton.addEventListener('click', function (event) {
    event.target.blur();
    offerDownload(readStored('aside:' + kHallOfFame), 'astrion-beiseite.hit');
  });

  // --- The end ----------------------------------------------------------------

  page.programEnded = function (exitCode, errorLine) {
    page.ended = true;
    page.session = 0;
    page.exitCode = exitCode;
    if (errorLine) note.textContent = errorLine;
    const again = document.getElementById('again');
    again.href = window.location.pathname + window.location.search;
    again.hidden = false;
    if (audio && !sleeping) {
      gain.gain.setValueAtTime(0, audio.currentTime);
      sleepInSilence();
    }
  };

  window.astrionPage = page;
  return page;
})();
