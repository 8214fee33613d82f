// The page's COM1 as a room, through Debian's mosquitto on 127.0.0.1 over
// WebSocket: the page's keys and sealing against the worked example the
// native side checks too, the notices for a bad code and a broker that is
// not there, and a whole two-player game page against page.
//
//   node room_test.mjs FOLDER      (FOLDER: the built page)
import assert from 'node:assert/strict';

import { StartBroker } from './local_broker.mjs';
import { OpenPage } from './page_driver.mjs';
import { Steps } from './steps.mjs';
import { AnswerPortQuestion, Distance, EnterName, GameScreenShown, MoveTo, Probe } from './room_play.mjs';

const folder = process.argv[2];
const kCode = 'acid-bloom-fox-lemon-polar-tiger-wasp-zebra';

const steps = Steps();
const { Step } = steps;

// The server's layout as the client received it: ten lines of 100 bytes
// 0 or 1, cell x + 10 y of plane z.
function Layout(bytes) {
  const planes = [];
  let line = [];
  for (const byte of bytes) {
    if (byte !== 10) {
      line.push(byte);
      continue;
    }
    if (planes.length < 10 && line.length === 100 && line.every((b) => b <= 1)) planes.push(line);
    line = [];
  }
  const ships = [];
  const empty = [];
  planes.forEach((plane, z) => plane.forEach((b, k) => (b ? ships : empty).push({ x: k % 10, y: Math.floor(k / 10), z })));
  return { planes: planes.length, ships, empty };
}

// What `to` received is byte for byte what `from` sent, both ways.
async function StreamsEqual(a, b) {
  const streams = (driver) => driver.page.evaluate(() => [window.astrionRoom.sent, window.astrionRoom.received]);
  const [aSent, aReceived] = await streams(a);
  const [bSent, bReceived] = await streams(b);
  return aSent.length > 0 && bSent.length > 0 && AllArrived(aSent, bReceived) && AllArrived(bSent, aReceived);
}
function AllArrived(sent, received) {
  if (received.length > sent.length || !received.every((byte, i) => byte === sent[i])) {
    // A byte that was never sent, or one twice: no waiting mends that.
    throw new Error(`received ${received.length} bytes that are not a prefix of the ${sent.length} sent`);
  }
  return received.length === sent.length;
}

// --- The tests ---------------------------------------------------------------------

const broker = await StartBroker();
const server = await OpenPage(folder);
const client = await OpenPage(folder);
try {
  await Step('the page derives and seals as the worked example says', async () => {
    await server.page.goto(server.url);
    await server.WaitForMenu(20000);
    const got = await server.page.evaluate(async (code) => {
      const link = Module.astrionRoomLink;
      const a = Uint8Array.from({ length: 16 }, (_, i) => i);
      const b = Uint8Array.from({ length: 16 }, (_, i) => 16 + i);
      const secrets = await link.secretsOf(code);
      const hello = await secrets.helloKey(a);
      const data = await secrets.dataKey(a, b);
      function header(kind, counter) {
        const bytes = new Uint8Array(42);
        bytes.set([1, kind]);
        bytes.set(a, 2);
        bytes.set(b, 18);
        bytes[41] = counter;
        return bytes;
      }
      function nonce(kind, counter) {
        const bytes = new Uint8Array(12);
        bytes[0] = kind;
        bytes[11] = counter;
        return bytes;
      }
      const helloHeader = header(1, 1);
      const helloTag = await link.seal(await link.gcmKey(hello), nonce(1, 1), helloHeader, new Uint8Array(0));
      const dataHeader = header(2, 5);
      const plaintext = new Uint8Array(21);
      plaintext[7] = 1;
      plaintext[15] = 1;
      plaintext.set([0x23, 0x52, 0x2a, 0x33, 0xf5], 16);
      const dataKey = await link.gcmKey(data);
      const sealed = await link.seal(dataKey, nonce(2, 5), dataHeader, plaintext);
      const forged = sealed.slice();
      forged[0] ^= 1;
      return {
        topic: secrets.topic, hello: link.hex(hello), data: link.hex(data), helloTag: link.hex(helloTag),
        sealed: link.hex(sealed),
        opened: link.hex(await link.open(dataKey, nonce(2, 5), dataHeader, sealed)),
        forged: await link.open(dataKey, nonce(2, 5), dataHeader, forged),
      };
    }, kCode);
    assert.equal(got.topic, 'astrion/d4ed2af2c07e517a86fdbf1b0c8cc1c1');
    assert.equal(got.hello, '8ade0696245a50a10aad0c5c778677cc8ced15700f14978cd707c5f6efbcefd3');
    assert.equal(got.data, '9d56fd71efbf536774386782b5e7eed17774736c272db6a613aab93cf19055ac');
    assert.equal(got.helloTag, 'e08528f577f38eec5a10d2d6103749bb');
    assert.equal(got.sealed, '95facd243fc1e1c2fdab705e5dec243d7d27cbeab6d09b1767ea9640a9e93b002def57ca3b');
    assert.equal(got.opened, '000000000000000100000000000000012352' + '2a33f5');
    assert.equal(got.forged, null, 'a flipped bit opened');
  });

  await Step('a malformed code and a broker that is not there are said beside the game', async () => {
    const cases = [
      { code: 'acid bloom fox', brokers: broker.webUrl, note: /Raumcode ungültig/ },
      { code: kCode, brokers: 'ws://example.com:1883', note: /Broker ungültig/ },
      { code: kCode, brokers: 'ws://127.0.0.1:9', note: /Broker nicht erreichbar \(ws:\/\/127\.0\.0\.1:9\)/ },
    ];
    for (const { code, brokers, note } of cases) {
      await server.page.fill('#room-brokers', brokers);
      await server.page.fill('#room-code', code);
      await server.page.click('#room-join');
      await server.WaitFor(`the note ${note}`, async () => note.test(await server.page.textContent('#room-note')));
    }
    // The game's screen is untouched by all of it.
    assert.ok(await server.MenuShown());
  });

  let code = '';
  await Step('one page makes a room, the other joins by its link', async () => {
    await server.page.fill('#room-brokers', broker.webUrl);
    await server.page.click('#room-make');
    code = await server.page.inputValue('#room-code');
    assert.match(code, /^([a-z]+-){7}[a-z]+$/);
    const link = await server.page.getAttribute('#room-link', 'href');
    assert.equal(link, `${server.url}#room=${code}`);
    await server.WaitFor('connected', async () => /verbunden/.test(await server.page.textContent('#room-note')));

    await client.page.goto(client.url);
    await client.WaitForMenu(20000);
    await client.page.fill('#room-brokers', broker.webUrl);
    // The link as another player opens it, typed in another form.
    await client.page.evaluate((typed) => { location.hash = 'room=' + typed; }, code.toUpperCase().replaceAll('-', '.'));
    await client.WaitFor('connected', async () => /verbunden/.test(await client.page.textContent('#room-note')));
    assert.equal(await client.page.inputValue('#room-code'), code);
  });

  let layout;
  const serverCursor = { x: 0, y: 0, z: 0 };
  const clientCursor = { x: 0, y: 0, z: 0 };
  await Step('set-up through the room: roles, names and the layout', async () => {
    // Both streams kept from the first byte, to be held against each other.
    for (const driver of [server, client]) {
      await driver.page.evaluate(() => { window.astrionRoom.received = []; window.astrionRoom.sent = []; });
    }
    // The player's click on the game after typing into the page's fields.
    for (const driver of [server, client]) await driver.page.focus('#screen');
    await EnterName(client, 'Klara');
    await EnterName(server, 'Sven');
    await AnswerPortQuestion(client, 'n');
    await client.WaitForText(1, 1, 'Suche Verbindung!');
    await AnswerPortQuestion(server, 'j');
    await server.WaitForText(1, 1, 'Verbindung steht!', 15000);
    await server.WaitForText(12, 1, 'Ebene 9: OK!', 20000);
    await client.WaitFor('the game screen', () => GameScreenShown(client), 15000);
    await server.WaitFor('the game screen', () => GameScreenShown(server), 15000);
    assert.equal(await server.Text(22, 1, 13), 'Du bist dran!');
    assert.equal(await client.Text(22, 1, 16), 'Sven ist am Zug!');
    layout = Layout(await client.page.evaluate(() => window.astrionRoom.received));
    assert.equal(layout.planes, 10);
    assert.equal(layout.ships.length, 15);
  });

  await Step('a third page in the room is told it is full', async () => {
    const third = await OpenPage(folder);
    try {
      await third.page.goto(third.url);
      await third.WaitForMenu(20000);
      await third.page.fill('#room-brokers', broker.webUrl);
      await third.page.fill('#room-code', code);
      await third.page.click('#room-join');
      await third.WaitFor('the room full', async () => /Raum ist voll/.test(await third.page.textContent('#room-note')));
    } finally {
      await third.close();
    }
  });

  await Step('a probe each way crosses the room', async () => {
    await MoveTo(server, serverCursor, layout.empty[0]);
    await Probe(server, serverCursor);
    await client.WaitForText(20, 40, 'Sven (Suchzüge): 1 ');
    await client.WaitForText(22, 1, 'Du bist dran!');
    await MoveTo(client, clientCursor, layout.empty[layout.empty.length - 1]);
    await Probe(client, clientCursor);
    await server.WaitForText(20, 40, 'Klara (Suchzüge): 1 ');
    await server.WaitForText(22, 1, 'Du bist dran!');
  });

  await Step('the broker away for 20 s mid-game: both streams go on, nothing lost, nothing twice', async () => {
    await MoveTo(server, serverCursor, layout.empty[1]);
    await Probe(server, serverCursor);
    await client.WaitForText(22, 1, 'Du bist dran!');
    await broker.Stop();
    // The client probes while the broker is away; the probe crosses after.
    await MoveTo(client, clientCursor, layout.empty[layout.empty.length - 2]);
    await Probe(client, clientCursor);
    await client.WaitFor('the lost broker said', async () => /verloren|nicht erreichbar/.test(await client.page.textContent('#room-note')));
    await new Promise((resolve) => setTimeout(resolve, 20000));
    assert.equal(await server.Text(22, 1, 17), 'Klara ist am Zug!', 'nothing can cross while the broker is away');
    await broker.Start();
    await server.WaitForText(20, 40, 'Klara (Suchzüge): 2 ', 15000);
    await server.WaitForText(22, 1, 'Du bist dran!');
    for (const driver of [server, client]) {
      await driver.WaitFor('the room again', async () => /verbunden|Mitspieler/.test(await driver.page.textContent('#room-note')));
    }
    // Each side received exactly what the other's game wrote, in order.
    await server.WaitFor('the streams equal', () => StreamsEqual(server, client));
  });

  await Step('the server finds every ship; both pages show the end and the hall of fame', async () => {
    const ships = layout.ships.slice();
    for (let i = 0; i < ships.length; ++i) {
      const from = i === 0 ? serverCursor : ships[i - 1];
      const rest = ships.slice(i).sort((a, b) => Distance(from, a) - Distance(from, b));
      ships.splice(i, rest.length, ...rest);
      await MoveTo(server, serverCursor, ships[i]);
      // The last find goes straight to the end screens: its glyph may never be seen.
      if (i + 1 === ships.length) {
        await server.Tap('Enter');
        break;
      }
      assert.equal(await Probe(server, serverCursor), '☺');
      await server.WaitForText(18, 1, `gefundene Raumschiffe: ${i + 1} `);
    }
    await server.WaitForText(9, 27, '*****  *  *****  *****  *');
    await client.WaitForText(9, 11, '*   *  **');
    for (const driver of [server, client]) {
      await driver.WaitForText(1, 17, '                 Hall of Fame                  ');
      await driver.Tap('Escape');
      await driver.WaitForMenu();
    }
    const drops = await client.page.evaluate(() => window.astrionRoom.link.drops);
    assert.equal(drops.unreadable + drops.replayed, 0, JSON.stringify(drops));
    for (const driver of [server, client]) assert.deepEqual(driver.errors, [], 'no error in the page');
  });
} finally {
  await server.close();
  await client.close();
  broker.stop();
}
process.exit(steps.failures === 0 ? 0 : 1);
