// The page as the client of a two-player game in a room, for a test of the
// native program that plays the server (tests/e2e/room_page_test.cpp): it
// joins the room by its link, answers the port question, then reads one line
// "x y z" on stdin, probes that cell when it is its turn, and leaves the hall
// of fame at the end. Exits 0 when every step went as expected.
//
//   node room_peer.mjs FOLDER CODE BROKER-URL
import { createInterface } from 'node:readline';

import { OpenPage } from './page_driver.mjs';
import { AnswerPortQuestion, EnterName, GameScreenShown, MoveTo, Probe } from './room_play.mjs';

const [folder, code, brokerUrl] = process.argv.slice(2);
const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();

const driver = await OpenPage(folder);
let status = 1;
try {
  await driver.page.goto(driver.url);
  await driver.WaitForMenu(20000);
  await driver.page.fill('#room-brokers', brokerUrl);
  await driver.page.evaluate((link) => { location.hash = 'room=' + link; }, code);
  await driver.WaitFor('connected', async () => /verbunden/.test(await driver.page.textContent('#room-note')));
  await EnterName(driver, 'Klara');
  await AnswerPortQuestion(driver, 'n');
  await driver.WaitFor('the game screen', () => GameScreenShown(driver), 30000);
  console.log('peer: in the game');
  const [x, y, z] = (await lines.next()).value.split(' ').map(Number);
  await driver.WaitForText(22, 1, 'Du bist dran!', 20000);
  const cursor = { x: 0, y: 0, z: 0 };
  await MoveTo(driver, cursor, { x, y, z });
  await Probe(driver, cursor);
  console.log('peer: probed');
  await driver.WaitForText(9, 11, '*   *  **', 120000);
  await driver.WaitForText(1, 17, '                 Hall of Fame                  ');
  await driver.Tap('Escape');
  await driver.WaitForMenu();
  console.log('peer: done');
  status = 0;
} catch (error) {
  console.log(`peer: ${error.stack || error}`);
} finally {
  await driver.close();
}
process.exit(status);
