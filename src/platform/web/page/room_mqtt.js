// A minimal MQTT 3.1.1 client over WebSocket, for the room. The room needs
// only CONNECT, SUBSCRIBE, PUBLISH with QoS 1, PUBACK and PINGREQ, which fit
// in about 2 KB of script (under 1 KB gzip); a general client library would
// weigh tens of KB for features the room never uses.
Module.astrionMqtt = (function () {
  'use strict';

  const kConnect = 1;
  const kConnack = 2;
  const kPublish = 3;
  const kPuback = 4;
  const kSubscribe = 8;
  const kSuback = 9;
  const kPingreq = 12;
  // Larger packets than a room frame plus its topic never come from a broker
  // that plays by the rules; a connection that sends one is dropped.
  const kPacketLimit = 4096;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function text(value) {
    const bytes = encoder.encode(value);
    return [bytes.length >> 8, bytes.length & 0xff, ...bytes];
  }
  function packet(type, flags, body) {
    const length = [];
    let rest = body.length;
    do {
      let digit = rest & 0x7f;
      rest >>= 7;
      if (rest > 0) digit |= 0x80;
      length.push(digit);
    } while (rest > 0);
    return new Uint8Array([(type << 4) | flags, ...length, ...body]);
  }

  // `handlers`: onConnect(), onRefused(code), onMessage(payload),
  // onClose(wasConnected). `keepAliveSeconds` also sets the pings.
  function Client(url, clientId, topic, keepAliveSeconds, handlers) {
    const client = this;
    this.handlers = handlers;
    this.topic = topic;
    this.connected = false;
    this.closed = false;
    this.nextId = 1;
    this.input = new Uint8Array(0);
    this.socket = new WebSocket(url, 'mqtt');
    this.socket.binaryType = 'arraybuffer';
    this.socket.onopen = function () {
      const body = [...text('MQTT'), 4, 0x02, keepAliveSeconds >> 8, keepAliveSeconds & 0xff, ...text(clientId)];
      client.write(packet(kConnect, 0, body));
    };
    this.socket.onmessage = function (event) { client.take(new Uint8Array(event.data)); };
    this.socket.onclose = function () { client.close(); };
    this.socket.onerror = function () { client.close(); };
    this.pinger = setInterval(function () {
      if (client.connected) client.write(packet(kPingreq, 0, []));
    }, keepAliveSeconds * 500);
  }

  Client.prototype.write = function (bytes) {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.send(bytes);
  };

  Client.prototype.close = function () {
    if (this.closed) return;
    this.closed = true;
    clearInterval(this.pinger);
    const wasConnected = this.connected;
    this.connected = false;
    try {
      this.socket.close();
    } catch (error) {
      // Already closing.
    }
    this.handlers.onClose(wasConnected);
  };

  Client.prototype.publish = function (payload) {
    if (!this.connected) return false;
    const id = this.nextId;
    this.nextId = id === 0xffff ? 1 : id + 1;
    this.write(packet(kPublish, 0x02, [...text(this.topic), id >> 8, id & 0xff, ...payload]));
    return true;
  };

  // Whole packets out of the stream, however the WebSocket splits it.
  Client.prototype.take = function (bytes) {
    const input = new Uint8Array(this.input.length + bytes.length);
    input.set(this.input);
    input.set(bytes, this.input.length);
    let at = 0;
    while (!this.closed) {
      let length = 0;
      let shift = 0;
      let end = at + 1;
      let complete = false;
      while (end < input.length && shift < 28) {
        const digit = input[end++];
        length |= (digit & 0x7f) << shift;
        shift += 7;
        if ((digit & 0x80) === 0) {
          complete = true;
          break;
        }
      }
      if (!complete && shift >= 28) return this.close();
      if (!complete) break;
      if (length > kPacketLimit) return this.close();
      if (end + length > input.length) break;
      this.handle(input[at] >> 4, input[at] & 0x0f, input.subarray(end, end + length));
      at = end + length;
    }
    this.input = input.slice(at);
  };

  Client.prototype.handle = function (type, flags, body) {
    if (type === kConnack) {
      if (body.length < 2 || body[1] !== 0) {
        this.handlers.onRefused(body.length < 2 ? -1 : body[1]);
        return this.close();
      }
      this.write(packet(kSubscribe, 0x02, [0, 1, ...text(this.topic), 1]));
    } else if (type === kSuback) {
      if (body.length < 3 || body[2] === 0x80) {
        this.handlers.onRefused(-1);
        return this.close();
      }
      this.connected = true;
      this.handlers.onConnect();
    } else if (type === kPublish) {
      if (body.length < 2) return this.close();
      const qos = (flags >> 1) & 3;
      const topicLength = (body[0] << 8) | body[1];
      let at = 2 + topicLength;
      if (at > body.length) return this.close();
      const topic = decoder.decode(body.subarray(2, at));
      if (qos > 0) {
        if (at + 2 > body.length) return this.close();
        this.write(packet(kPuback, 0, [body[at], body[at + 1]]));
        at += 2;
      }
      if (topic === this.topic) this.handlers.onMessage(body.slice(at));
    }
    // PUBACK and PINGRESP need nothing: resends and pings are the room's.
  };

  return { Client };
})();
