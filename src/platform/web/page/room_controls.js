// The room's controls beside the game: make a room (its code and the link
// that joins it), join one by its code or by opening such a link, and the
// brokers to use. What goes wrong is said here, never on the game's screen.
(function () {
  'use strict';

  const room = Module.astrionRoom;
  const kBrokerStore = 'astrion:brokers';
  const kCodeBuffer = 256;

  const make = document.getElementById('room-make');
  const codeField = document.getElementById('room-code');
  const join = document.getElementById('room-join');
  const link = document.getElementById('room-link');
  const brokerField = document.getElementById('room-brokers');
  const note = document.getElementById('room-note');

  function say(text) { note.textContent = text; }

  // The code's canonical form by the game's own word list, or ''.
  function canonical(typed) {
    const bytes = new TextEncoder().encode(typed.slice(0, kCodeBuffer));
    const at = Module._malloc(bytes.length + 1 + kCodeBuffer);
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    const out = at + bytes.length + 1;
    const length = Module._astrion_room_canonical(at, out, kCodeBuffer);
    const text = new TextDecoder().decode(HEAPU8.slice(out, out + length));
    Module._free(at);
    return text;
  }

  function freshCode() {
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    const at = Module._malloc(8 + kCodeBuffer);
    HEAPU8.set(bytes, at);
    const length = Module._astrion_room_code_of(at, at + 8, kCodeBuffer);
    const text = new TextDecoder().decode(HEAPU8.slice(at + 8, at + 8 + length));
    Module._free(at);
    return text;
  }

  function brokerList() {
    return brokerField.value.split(/[\s,]+/).filter(function (url) { return url !== ''; });
  }

  function linkTo(code) {
    const url = new URL(location.href);
    url.hash = 'room=' + code;
    return url.href;
  }

  function enter(typed) {
    if (!room.ready) {
      say('Einen Augenblick: das Spiel lädt noch.');
      return false;
    }
    if (!window.crypto || !crypto.subtle) {
      say('Räume brauchen eine sichere Seite: https:// oder 127.0.0.1.');
      return false;
    }
    const code = canonical(typed);
    if (!code) {
      say('Raumcode ungültig: acht Wörter der Liste, etwa acid-bloom-fox-lemon-polar-tiger-wasp-zebra.');
      return false;
    }
    const brokers = brokerList();
    const wrong = brokers.find(function (url) { return !room.validBroker(url); });
    if (wrong) {
      say('Broker ungültig: ' + wrong + ' (wss://HOST[:PORT][/PFAD], ws:// nur für 127.0.0.1).');
      return false;
    }
    try {
      localStorage.setItem(kBrokerStore, brokerField.value.trim());
    } catch (error) {
      // Without storage the setting lasts for this visit.
    }
    codeField.value = code;
    link.href = linkTo(code);
    link.textContent = link.href;
    link.hidden = false;
    say('Raum ' + code + ': verbinde mit dem Broker …');
    room.join(code, brokers);
    // The keys are the game's again.
    document.getElementById('screen').focus({ preventScroll: true });
    return true;
  }

  room.onState = function (state, detail) {
    const messages = {
      connected: 'Raum ' + room.code + ': verbunden (' + detail + '). COM1 ist der Raum.',
      waiting: 'Raum ' + room.code + ': Verbindung zum Broker verloren, neuer Versuch …',
      unreachable: 'Broker nicht erreichbar (' + detail + '); ein anderer lässt sich unter „Broker“ wählen.',
      refused: 'Der Broker ' + detail + ' hat die Verbindung abgelehnt.',
      full: 'Der Raum ist voll: dort spielen schon zwei. Ein neuer Raum hilft.',
      paired: 'Raum ' + room.code + ': der Mitspieler ist da.',
      'no-room': 'COM1 ist ein Raum: für zwei Spieler erst einen Raum anlegen oder beitreten.',
    };
    if (messages[state]) say(messages[state]);
  };

  make.addEventListener('click', function () { enter(freshCode()); });
  join.addEventListener('click', function () { enter(codeField.value); });
  codeField.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') enter(codeField.value);
  });

  function joinFromLink() {
    const found = /(?:^#|&)room=([^&]*)/.exec(location.hash);
    if (found) enter(decodeURIComponent(found[1]));
  }
  window.addEventListener('hashchange', joinFromLink);

  let stored = null;
  try {
    stored = localStorage.getItem(kBrokerStore);
  } catch (error) {
    stored = null;
  }
  brokerField.value = stored || room.defaultBrokers.join(' ');
  // The code's words are in the program: a link joins once it runs.
  room.onReady = joinFromLink;
})();
