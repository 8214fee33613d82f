// The page's COM1: the game's bytes, in chunks, through the room the player
// joined. The game's host (web_serial_ports.cpp) opens, closes and writes the
// port; the page's controls (room_controls.js) choose the room and its
// brokers and show what goes wrong.
Module.astrionRoom = (function () {
  'use strict';

  const roomLink = Module.astrionRoomLink;
  const kKeepAliveSeconds = 60;
  const kConnectTimeout = 5000;
  const kRetryInterval = 2000;
  // Bytes written without a pause this long form one chunk: the game writes
  // each of its lines and messages in one go. A chunk also ends when the game
  // waits, as it does after every message: sooner than any timer here, which
  // the browser holds to at least 4 ms once timers set timers.
  const kChunkPause = 2;
  // How long a look into a joined room, before any game, takes to see
  // whether two others play in it.
  const kProbeLook = 3000;

  // The public brokers of the native side, at their secure WebSocket ports.
  const kDefaultBrokers = [
    'wss://broker.hivemq.com:8884/mqtt',
    'wss://broker.emqx.io:8084/mqtt',
    'wss://test.mosquitto.org:8081/',
  ];

  const room = {
    port: 0,
    portOpen: false,
    ready: false,
    // Tells the controls: 'connected', 'unreachable', 'refused', 'full',
    // 'paired', 'waiting'.
    onState: null,
    code: '',
    link: null,
    defaultBrokers: kDefaultBrokers,
  };
  let generation = 0;  // a new room or leaving one ends everything of the old
  let brokers = kDefaultBrokers;
  let brokerIndex = 0;
  let failedAttempts = 0;
  let client = null;
  let connectTimer = 0;
  let retryTimer = 0;
  let tickTimer = 0;
  let chunkTimer = 0;
  let pending = [];
  let lastWrite = 0;
  let probeUntil = 0;

  function now() { return performance.now(); }
  function tell(state, detail) {
    if (room.onState) room.onState(state, detail);
  }

  // A broker URL the page may use: secure WebSocket, or plain WebSocket to a
  // broker on this machine.
  room.validBroker = function (url) {
    let parsed;
    try {
      parsed = new URL(url);
    } catch (error) {
      return false;
    }
    if (parsed.protocol === 'wss:') return parsed.hostname !== '';
    return parsed.protocol === 'ws:' && (parsed.hostname === '127.0.0.1' || parsed.hostname === '[::1]');
  };

  // --- The game's side ----------------------------------------------------------

  room.attach = function (port) {
    room.port = port;
    Module.astrionPage.beforeWait = port ? flush : null;
    if (port && !room.ready) {
      room.ready = true;
      if (room.onReady) setTimeout(room.onReady, 0);
    }
  };

  room.configure = function () {
    pending = [];
    if (room.link) room.link.discard();
  };

  room.open = function () {
    room.portOpen = true;
    pending = [];
    if (room.link) beginSession();
    else tell('no-room');
  };

  room.close = function () {
    flush();
    room.portOpen = false;
    if (room.link && room.link.inSession) room.link.end();
    schedule();
  };

  room.send = function (byte) {
    const queued = room.link ? room.link.queuedBytes : 0;
    if (queued + pending.length >= roomLink.kQueueCapacity) return false;
    pending.push(byte);
    // For the tests: what the game sent, when asked to keep it.
    if (room.sent) room.sent.push(byte);
    lastWrite = now();
    if (pending.length === roomLink.kChunkLimit) flush();
    else if (!chunkTimer) chunkTimer = setTimeout(flushAfterPause, kChunkPause);
    return true;
  };

  function flushAfterPause() {
    chunkTimer = 0;
    const waited = now() - lastWrite;
    if (waited < kChunkPause) {
      chunkTimer = setTimeout(flushAfterPause, kChunkPause - waited);
      return;
    }
    flush();
  }

  function flush() {
    clearTimeout(chunkTimer);
    chunkTimer = 0;
    if (pending.length === 0 || !room.link) return;
    const bytes = Uint8Array.from(pending);
    pending = [];
    room.link.queueChunk(bytes, now()).then(schedule);
  }

  // One chunk into the port's receive ring at once, then the game's turn.
  function deliver(bytes) {
    if (!room.port || !room.portOpen || bytes.length === 0) return;
    // For the tests: what the peer sent, when asked to keep it.
    if (room.received) room.received.push(...bytes);
    const at = Module._malloc(bytes.length);
    HEAPU8.set(bytes, at);
    Module._astrion_room_receive(room.port, at, bytes.length);
    Module._free(at);
    Module.astrionPage.wakeGame();
  }

  function beginSession() {
    probeUntil = 0;
    room.link.begin(roomLink.freshId(), now(), false).then(schedule);
  }

  // --- The room and its broker ----------------------------------------------------

  room.join = async function (canonicalCode, brokerList) {
    room.leave();
    const mine = ++generation;
    const secrets = await roomLink.secretsOf(canonicalCode);
    if (mine !== generation) return;
    room.code = canonicalCode;
    brokers = brokerList && brokerList.length > 0 ? brokerList : kDefaultBrokers;
    brokerIndex = 0;
    failedAttempts = 0;
    room.link = new roomLink.Link(secrets, publish, deliver);
    room.link.topic = secrets.topic;
    if (room.portOpen) beginSession();
    // What the game wrote before there was a room waits for the peer.
    flush();
    connect(mine);
  };

  room.leave = function () {
    ++generation;
    if (room.link && room.link.inSession) room.link.end();
    const closing = client;
    client = null;
    // The bye goes out before the connection ends.
    if (closing && room.link) room.link.tasks.then(function () { closing.close(); });
    else if (closing) closing.close();
    clearTimeout(connectTimer);
    clearTimeout(retryTimer);
    clearTimeout(tickTimer);
    room.link = null;
    room.code = '';
  };

  function publish(frame) {
    if (client) client.publish(frame);
  }

  function connect(mine) {
    if (mine !== generation) return;
    const url = brokers[brokerIndex];
    const id = 'astrion-' + roomLink.hex(crypto.getRandomValues(new Uint8Array(8)));
    let answered = false;
    let created;
    const handlers = {
      onConnect: function () {
        if (mine !== generation || client !== created) return;
        answered = true;
        clearTimeout(connectTimer);
        failedAttempts = 0;
        tell('connected', url);
        room.link.nudge(now()).then(schedule);
        // Not while the game's port is open: its session may still be on the
        // link's queue, and a look queued after it would take its place.
        if (!room.portOpen && !room.link.inSession) probe();
      },
      onRefused: function () {
        answered = true;
        if (mine === generation) tell('refused', url);
      },
      onMessage: function (payload) {
        if (mine !== generation || !room.link) return;
        room.link.receive(payload, now()).then(function () {
          schedule();
          report();
        });
      },
      onClose: function (wasConnected) {
        if (mine !== generation || client !== created) return;
        client = null;
        clearTimeout(connectTimer);
        if (wasConnected) {
          // A broker that was working is tried again first.
          retryTimer = setTimeout(function () { connect(mine); }, kRetryInterval);
          tell('waiting', url);
          return;
        }
        if (!answered) tell('unreachable', brokers.join(', '));
        giveUp(mine);
      },
    };
    try {
      created = new Module.astrionMqtt.Client(url, id, room.link.topic, kKeepAliveSeconds, handlers);
    } catch (error) {
      tell('unreachable', brokers.join(', '));
      giveUp(mine);
      return;
    }
    client = created;
    connectTimer = setTimeout(function () {
      if (client === created && !created.connected) created.close();
    }, kConnectTimeout);
  }

  // The next broker of the list at once; after the whole list, a pause.
  function giveUp(mine) {
    ++failedAttempts;
    brokerIndex = (brokerIndex + 1) % brokers.length;
    retryTimer = setTimeout(function () { connect(mine); }, brokerIndex === 0 ? kRetryInterval : 0);
  }

  // A look into the room before any game: a session that pairs with nobody.
  function probe() {
    probeUntil = now() + kProbeLook;
    room.link.begin(roomLink.freshId(), now(), true);
    const link = room.link;
    setTimeout(function () {
      if (room.link !== link || !probeUntil) return;
      probeUntil = 0;
      report();
      if (!room.portOpen) link.end();
    }, kProbeLook);
  }

  function report() {
    if (!room.link) return;
    if (room.link.full(now())) tell('full');
    else if (room.link.paired) tell('paired');
  }

  // Wakes up when the link next has something to do.
  function schedule() {
    clearTimeout(tickTimer);
    if (!room.link) return;
    const deadline = room.link.nextDeadline();
    if (deadline === Infinity) return;
    const link = room.link;
    tickTimer = setTimeout(function () {
      if (room.link !== link) return;
      link.tick(now()).then(function () {
        report();
        schedule();
      });
    }, Math.max(0, Math.ceil(deadline - now())));
  }

  window.astrionRoom = room;
  return room;
})();
