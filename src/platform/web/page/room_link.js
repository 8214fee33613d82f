// The room's link layer, as the native side has it (docs/room-protocol.md):
// keys from the code by HKDF-SHA-256, frames sealed with AES-256-GCM, the
// sessions, their pairing, and the reliable ordered stream of chunks over a
// broker that may lose, repeat, reorder or forge messages. WebCrypto is
// asynchronous, so every step runs on one queue of tasks, in order: a frame
// is looked at only after the one before it, and frames go out in the order
// their counters were given.
Module.astrionRoomLink = (function () {
  'use strict';

  const kVersion = 1;
  const kHello = 1;
  const kData = 2;
  const kBye = 3;
  const kHeaderSize = 42;
  const kTagSize = 16;
  const kDataPrefix = 16;
  const kChunkLimit = 512;
  const kQueueCapacity = 4096;
  const kFrameLimit = kHeaderSize + kDataPrefix + kChunkLimit + kTagSize;
  const kHelloInterval = 2000;
  const kResendInterval = 1000;
  const kFullMemory = 10000;
  // BigInt without literals, which the page's minifier does not read.
  const kZero = BigInt(0);
  const kOne = BigInt(1);
  const kReplayWindow = BigInt(64);
  const kCounterMask = (kOne << kReplayWindow) - kOne;
  const kAnyone = new Uint8Array(16);
  const encoder = new TextEncoder();

  function concat(...parts) {
    const out = new Uint8Array(parts.reduce(function (sum, part) { return sum + part.length; }, 0));
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }
  function sameId(a, b) {
    for (let i = 0; i < 16; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function hex(bytes) {
    return Array.from(bytes, function (b) { return b.toString(16).padStart(2, '0'); }).join('');
  }
  function putNumber(into, at, value) {
    new DataView(into.buffer, into.byteOffset).setBigUint64(at, BigInt(value));
  }
  function getNumber(from, at) {
    return new DataView(from.buffer, from.byteOffset).getBigUint64(at);
  }
  function nonceOf(kind, counter) {
    const nonce = new Uint8Array(12);
    nonce[0] = kind;
    putNumber(nonce, 4, counter);
    return nonce;
  }

  // --- Keys and sealing -------------------------------------------------------

  // HKDF with the code as input keying material: WebCrypto's deriveBits does
  // extract and expand at once, the same PRK for every `info`.
  async function secretsOf(canonicalCode) {
    const ikm = await crypto.subtle.importKey('raw', encoder.encode(canonicalCode), 'HKDF', false, ['deriveBits']);
    const salt = encoder.encode('astrion-room-1');
    async function expand(info, length) {
      const bits = await crypto.subtle.deriveBits({ name: 'HKDF', hash: 'SHA-256', salt, info }, ikm, length * 8);
      return new Uint8Array(bits);
    }
    return {
      topic: 'astrion/' + hex(await expand(encoder.encode('topic'), 16)),
      helloKey: function (sender) { return expand(concat(encoder.encode('hello'), sender), 32); },
      dataKey: function (from, to) { return expand(concat(encoder.encode('data'), from, to), 32); },
    };
  }

  function gcmKey(raw) {
    return crypto.subtle.importKey('raw', raw, 'AES-GCM', false, ['encrypt', 'decrypt']);
  }
  // Ciphertext followed by the tag.
  async function seal(key, nonce, aad, plaintext) {
    const algorithm = { name: 'AES-GCM', iv: nonce, additionalData: aad, tagLength: 128 };
    return new Uint8Array(await crypto.subtle.encrypt(algorithm, key, plaintext));
  }
  // The plaintext, or null when the tag does not verify.
  async function open(key, nonce, aad, sealed) {
    try {
      const algorithm = { name: 'AES-GCM', iv: nonce, additionalData: aad, tagLength: 128 };
      return new Uint8Array(await crypto.subtle.decrypt(algorithm, key, sealed));
    } catch (error) {
      return null;
    }
  }

  // --- The link ---------------------------------------------------------------

  // `publish(frame)` hands a frame to the broker; `deliver(bytes)` hands one
  // chunk of the peer's stream to the game.
  function Link(secrets, publish, deliver) {
    this.secrets = secrets;
    this.publish = publish;
    this.deliver = deliver;
    this.tasks = Promise.resolve();
    this.inSession = false;
    this.probing = false;
    this.me = kAnyone;
    this.counter = kZero;
    this.helloDue = Infinity;
    this.queue = [];  // {number, bytes}; number 0 until paired
    this.queuedBytes = 0;
    this.seenPairs = [];
    this.drops = { unreadable: 0, replayed: 0, foreign: 0, misordered: 0 };
    this.helloKeys = new Map();
    this.unpair();
  }

  // Runs `step` after every step before it.
  Link.prototype.run = function (step) {
    const link = this;
    this.tasks = this.tasks.then(function () { return step.call(link); }).catch(function (error) {
      console.error('room:', error);
    });
    return this.tasks;
  };

  Link.prototype.unpair = function () {
    this.paired = false;
    this.peer = kAnyone;
    this.resendDue = Infinity;
    for (const chunk of this.queue) chunk.number = kZero;
  };

  Link.prototype.helloKeyOf = async function (sender) {
    const name = hex(sender);
    let key = this.helloKeys.get(name);
    if (!key) {
      // A handful of live sessions at most; forged ids must not grow it.
      if (this.helloKeys.size >= 16) this.helloKeys.clear();
      key = await gcmKey(await this.secrets.helloKey(sender));
      this.helloKeys.set(name, key);
    }
    return key;
  };

  Link.prototype.sendFrame = async function (kind, to, plaintext) {
    const header = new Uint8Array(kHeaderSize);
    header[0] = kVersion;
    header[1] = kind;
    header.set(this.me, 2);
    header.set(to, 18);
    const counter = ++this.counter;
    putNumber(header, 34, counter);
    const key = kind === kHello ? await this.helloKeyOf(this.me) : this.sendKey;
    this.publish(concat(header, await seal(key, nonceOf(kind, counter), header, plaintext)));
  };

  Link.prototype.sendData = async function (chunk, payload, now) {
    const plaintext = new Uint8Array(kDataPrefix + payload.length);
    putNumber(plaintext, 0, this.expectedChunk);
    putNumber(plaintext, 8, chunk);
    plaintext.set(payload, kDataPrefix);
    await this.sendFrame(kData, this.peer, plaintext);
    if (chunk !== kZero && this.resendDue === Infinity) this.resendDue = now + kResendInterval;
  };

  Link.prototype.begin = function (fresh, now, probing) {
    return this.run(async function () {
      this.unpair();
      this.inSession = true;
      this.probing = !!probing;
      this.me = fresh;
      this.counter = kZero;
      await this.sendFrame(kHello, kAnyone, new Uint8Array(0));
      this.helloDue = this.probing ? Infinity : now + kHelloInterval;
    });
  };

  Link.prototype.end = function () {
    return this.run(async function () {
      if (this.paired) await this.sendFrame(kBye, this.peer, new Uint8Array(0));
      this.unpair();
      this.inSession = false;
      this.helloDue = Infinity;
    });
  };

  // Two other players hold the room, as last seen.
  Link.prototype.full = function (now) {
    if (this.paired) return false;
    const recent = this.seenPairs.filter(function (pair) { return now - pair.when <= kFullMemory; });
    return recent.some(function (a) {
      return recent.some(function (b) { return sameId(b.from, a.to) && sameId(b.to, a.from); });
    });
  };

  // One chunk of the game's bytes; the caller keeps within the capacity.
  Link.prototype.queueChunk = function (bytes, now) {
    const chunk = { number: kZero, bytes };
    this.queue.push(chunk);
    this.queuedBytes += bytes.length;
    return this.run(async function () {
      if (this.paired && chunk.number === kZero && this.queue.includes(chunk)) {
        chunk.number = this.nextChunk++;
        await this.sendData(chunk.number, chunk.bytes, now);
      }
    });
  };

  Link.prototype.discard = function () {
    this.queue = [];
    this.queuedBytes = 0;
  };

  Link.prototype.tick = function (now) {
    return this.run(async function () {
      if (this.inSession && !this.paired && now >= this.helloDue) {
        await this.sendFrame(kHello, kAnyone, new Uint8Array(0));
        this.helloDue = now + kHelloInterval;
      }
      if (this.paired && now >= this.resendDue) {
        for (const chunk of this.queue.slice()) await this.sendData(chunk.number, chunk.bytes, now);
        this.resendDue = this.queue.length === 0 ? Infinity : now + kResendInterval;
      }
    });
  };

  // After a (re)connection: what waits goes out at the next tick.
  Link.prototype.nudge = function (now) {
    return this.run(function () {
      if (this.inSession && !this.paired && !this.probing) this.helloDue = now;
      if (this.paired && this.queue.length > 0) this.resendDue = now;
    });
  };

  Link.prototype.nextDeadline = function () {
    if (!this.inSession) return Infinity;
    return this.paired ? this.resendDue : this.helloDue;
  };

  Link.prototype.receive = function (frame, now) {
    return this.run(function () { return this.receiveNow(frame, now); });
  };

  Link.prototype.receiveNow = async function (frame, now) {
    if (frame.length < kHeaderSize + kTagSize || frame.length > kFrameLimit || frame[0] !== kVersion ||
        frame[1] < kHello || frame[1] > kBye) {
      ++this.drops.unreadable;
      return;
    }
    const from = frame.slice(2, 18);
    const to = frame.slice(18, 34);
    if (!this.inSession) {
      ++this.drops.foreign;
      return;
    }
    if (sameId(from, this.me)) return;  // our own, back from the broker
    const kind = frame[1];
    const counter = getNumber(frame, 34);
    const header = frame.subarray(0, kHeaderSize);
    const sealed = frame.subarray(kHeaderSize);
    if (kind === kHello) {
      const plaintext = await open(await this.helloKeyOf(from), nonceOf(kind, counter), header, sealed);
      if (plaintext === null || plaintext.length !== 0) {
        ++this.drops.unreadable;
        return;
      }
      await this.receiveHello(from, to, now);
      return;
    }
    if (!this.paired || !sameId(from, this.peer) || !sameId(to, this.me)) {
      ++this.drops.foreign;
      return;
    }
    await this.receiveSealed(kind, counter, header, sealed, now);
  };

  Link.prototype.receiveHello = async function (from, to, now) {
    const anyone = sameId(to, kAnyone);
    const toMe = sameId(to, this.me);
    if (this.probing && (anyone || toMe)) return;
    if (anyone) {
      await this.sendFrame(kHello, this.paired ? this.peer : from, new Uint8Array(0));
    } else if (toMe) {
      if (!this.paired) {
        await this.pairWith(from, now);
        await this.sendFrame(kHello, from, new Uint8Array(0));
      }
    } else {
      this.seenPairs.push({ from, to, when: now });
      if (this.seenPairs.length > 8) this.seenPairs.shift();
    }
  };

  Link.prototype.counterFresh = function (counter) {
    if (counter === kZero) return false;
    if (counter > this.highestCounter) return true;
    const age = this.highestCounter - counter;
    return age < kReplayWindow && (this.counterWindow & (kOne << age)) === kZero;
  };

  Link.prototype.noteCounter = function (counter) {
    if (counter > this.highestCounter) {
      const shift = counter - this.highestCounter;
      this.counterWindow = shift >= kReplayWindow ? kZero : (this.counterWindow << shift) & kCounterMask;
      this.highestCounter = counter;
    }
    this.counterWindow |= kOne << (this.highestCounter - counter);
  };

  Link.prototype.receiveSealed = async function (kind, counter, header, sealed, now) {
    if (!this.counterFresh(counter)) {
      ++this.drops.replayed;
      return;
    }
    const plaintext = await open(this.receiveKey, nonceOf(kind, counter), header, sealed);
    if (plaintext === null) {
      ++this.drops.unreadable;
      return;
    }
    if (kind === kBye) {
      if (plaintext.length !== 0) {
        ++this.drops.unreadable;
        return;
      }
      // The peer closed its port: what it was not sent is lost, as with a
      // cable whose far end is switched off.
      this.unpair();
      this.discard();
      await this.sendFrame(kHello, kAnyone, new Uint8Array(0));
      this.helloDue = now + kHelloInterval;
      return;
    }
    const chunk = plaintext.length >= kDataPrefix ? getNumber(plaintext, 8) : kZero;
    if (plaintext.length < kDataPrefix || (chunk === kZero) !== (plaintext.length === kDataPrefix)) {
      ++this.drops.unreadable;
      return;
    }
    this.noteCounter(counter);
    const ack = getNumber(plaintext, 0);
    if (ack <= this.nextChunk) {
      while (this.queue.length > 0 && this.queue[0].number !== kZero && this.queue[0].number < ack) {
        this.queuedBytes -= this.queue.shift().bytes.length;
      }
      if (this.queue.length === 0) this.resendDue = Infinity;
    }
    if (chunk === kZero) return;
    if (chunk === this.expectedChunk) {
      ++this.expectedChunk;
      this.deliver(plaintext.subarray(kDataPrefix));
    } else {
      ++this.drops.misordered;
    }
    await this.sendData(kZero, new Uint8Array(0), now);
  };

  Link.prototype.pairWith = async function (peer, now) {
    const sendKey = await gcmKey(await this.secrets.dataKey(this.me, peer));
    const receiveKey = await gcmKey(await this.secrets.dataKey(peer, this.me));
    this.paired = true;
    this.peer = peer;
    this.sendKey = sendKey;
    this.receiveKey = receiveKey;
    this.nextChunk = kOne;
    this.expectedChunk = kOne;
    this.highestCounter = kZero;
    this.counterWindow = kZero;
    this.helloDue = Infinity;
    for (const chunk of this.queue) {
      chunk.number = this.nextChunk++;
      await this.sendData(chunk.number, chunk.bytes, now);
    }
  };

  return {
    secretsOf, gcmKey, seal, open, hex, Link, kChunkLimit, kQueueCapacity,
    freshId: function () { return crypto.getRandomValues(new Uint8Array(16)); },
  };
})();
