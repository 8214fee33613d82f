// A two-player game's steps on the page, for the room's tests.

export async function EnterName(driver, name) {
  await driver.Tap('F4');
  await driver.WaitForText(1, 1, 'Ihr Name?: ');
  await driver.Type(name);
  await driver.Tap('Enter');
  await driver.WaitForMenu();
  await driver.WaitForText(20, 49, `[${name}]`);
}

export async function AnswerPortQuestion(driver, role) {
  await driver.Tap('F2');
  await driver.WaitForText(1, 1, 'Ist dieser Rechner der Server (J/N)? ');
  await driver.Type(role);
  await driver.WaitForText(2, 1, 'Über welchen ComPort verläuft die Verbindung (1-1)? ');
  await driver.Type('1');
}

export async function GameScreenShown(driver) {
  return (await driver.Text(1, 1, 25)) === '   Astrion Vuvav 3O V1.04' && (await driver.Text(25, 19, 13)) === '<CTRL>: Suche';
}

export function Coordinates(c) { return `Suchkoordinaten (x:y:z): ${c.x}:${c.y}:${c.z}`; }
export function Distance(a, b) { return Math.abs(a.x - b.x) + Math.abs(a.y - b.y) + Math.abs(a.z - b.z); }

// Steers the cursor in view 0, one key at a time, as a two-player game
// reads one keyboard byte per pass.
export async function MoveTo(driver, cursor, target) {
  const axes = [['x', 'ArrowRight', 'ArrowLeft'], ['y', 'ArrowDown', 'ArrowUp'], ['z', 'PageUp', 'PageDown']];
  for (const [axis, up, down] of axes) {
    while (cursor[axis] !== target[axis]) {
      const by = cursor[axis] < target[axis] ? 1 : -1;
      await driver.Tap(by > 0 ? up : down);
      cursor[axis] += by;
      await driver.WaitForText(17, 1, Coordinates(cursor));
    }
  }
}

// The glyph of a probe's result in view 0, once it is there.
export async function Probe(driver, at) {
  await driver.Tap('Enter');
  let glyph = '';
  await driver.WaitFor('a probe result', async () => {
    glyph = await driver.Text(5 + at.y, 3 + 2 * at.x, 1);
    return /^[0-9A-F☺]$/.test(glyph);
  });
  return glyph;
}
