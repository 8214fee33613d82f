// The page as the client of two-player games in a room, for tests of the
// native program that plays the server (tests/e2e/room_page_test.cpp). It
// joins the room by its link and enters its name, then does what each line
// on stdin says, in order:
//
//   answer          answers the port question as the client; the game screen
//   probe X Y Z     at its turn, probes that cell
//   lost            the loser's end, the hall of fame, back to the menu
//   leave           leaves the game with ESC: the hall of fame, the menu
//   report FILE     writes to FILE what its game received and sent since the
//                   last answer, in hex, the room's drop counts and the
//                   room's errors
//
// Exits 0 at the end of its input when every step went as expected.
//
//   node room_peer.mjs FOLDER CODE BROKER-URL
import { writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

import { OpenPage } from './page_driver.mjs';
import { AnswerPortQuestion, EnterName, GameScreenShown, MoveTo, Probe } from './room_play.mjs';

const [folder, code, brokerUrl] = process.argv.slice(2);
// Made at once: lines that come before the loop below waits for them are kept.
const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();

function Hex(bytes) { return Buffer.from(bytes).toString('hex'); }

const driver = await OpenPage(folder);
// The link's own failures are logged, not thrown: they count as errors too.
const roomErrors = [];
driver.page.on('console', (message) => {
  if (message.type() === 'error' && message.text().startsWith('room:')) roomErrors.push(message.text());
});
let status = 1;
try {
  await driver.page.goto(driver.url);
  await driver.WaitForMenu(20000);
  await driver.page.fill('#room-brokers', brokerUrl);
  await driver.page.evaluate((link) => { location.hash = 'room=' + link; }, code);
  await driver.WaitFor('connected', async () => /verbunden/.test(await driver.page.textContent('#room-note')));
  await EnterName(driver, 'Klara');
  let cursor = { x: 0, y: 0, z: 0 };
  for (let next = await lines.next(); !next.done; next = await lines.next()) {
    const line = next.value;
    const [command, ...rest] = line.split(' ');
    if (command === 'answer') {
      await driver.page.evaluate(() => { window.astrionRoom.received = []; window.astrionRoom.sent = []; });
      await AnswerPortQuestion(driver, 'n');
      await driver.WaitFor('the game screen', () => GameScreenShown(driver), 60000);
      cursor = { x: 0, y: 0, z: 0 };
    } else if (command === 'probe') {
      const [x, y, z] = rest.map(Number);
      await driver.WaitForText(22, 1, 'Du bist dran!', 60000);
      await MoveTo(driver, cursor, { x, y, z });
      await Probe(driver, cursor);
    } else if (command === 'lost') {
      await driver.WaitForText(9, 11, '*   *  **', 120000);
      await driver.WaitForText(1, 17, '                 Hall of Fame                  ');
      await driver.Tap('Escape');
      await driver.WaitForMenu();
    } else if (command === 'leave') {
      await driver.Tap('Escape');
      await driver.WaitForText(1, 17, '                 Hall of Fame                  ', 20000);
      await driver.Tap('Escape');
      await driver.WaitForMenu();
    } else if (command === 'report') {
      const got = await driver.page.evaluate(() => {
        const room = window.astrionRoom;
        return { received: room.received, sent: room.sent, drops: room.link.drops };
      });
      const { unreadable, replayed, foreign, misordered } = got.drops;
      writeFileSync(rest[0], [
        `received ${Hex(got.received)}`, `sent ${Hex(got.sent)}`,
        `drops ${unreadable} ${replayed} ${foreign} ${misordered}`,
        `errors ${driver.errors.length + roomErrors.length}`, '',
      ].join('\n'));
    } else {
      throw new Error(`unknown command: ${line}`);
    }
    console.log(`peer: ${line}: done`);
  }
  status = 0;
} catch (error) {
  console.log(`peer: ${error.stack || error}`);
  // The room as the page saw it, for whoever reads why.
  const state = await driver.page.evaluate(() => {
    const room = window.astrionRoom;
    const link = room.link;
    return {
      note: document.getElementById('room-note').textContent, portOpen: room.portOpen,
      link: link && { inSession: link.inSession, paired: link.paired, queued: link.queuedBytes, drops: link.drops },
    };
  }).catch(() => null);
  console.log(`peer: the room: ${JSON.stringify(state)}; its errors: ${JSON.stringify([...driver.errors, ...roomErrors])}`);
} finally {
  await driver.close();
}
process.exit(status);
