// Browser tests of progress across tabs and reloads.
//
// Two tabs: the second shows "Grabbleton is already open in another window"
// and saves nothing until its "Play here" is pressed; then the first one
// shows the message and the second plays and saves.
//
// Hidden: a room move still going on (a key held) is in the stored file the
// moment the page is hidden, with no frame drawn after it.
//
// Reloads: a save (the secret code,
// which adds every kind of stuffie) is followed at once by a reload, once as
// it comes and once with the IndexedDB write held back so the reload falls
// between the local-storage mirror and the file. Entering the code again on
// the reloaded page must then find nothing new to add.
//
//   node progress.mjs [build-web folder]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, startServer } from './lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] || join(here, '..', '..', 'build-web'));
const LINE_TIMEOUT_MS = 120_000;
const ALL_KINDS = 68;

// The page's console lines, with a wait for the next one that matches.
class PageLog {
  constructor(page) {
    this.lines = [];
    this.waiters = [];
    page.on('console', (msg) => this.push(msg.text()));
    page.on('pageerror', (err) => this.push(`pageerror: ${err}`));
  }
  push(text) {
    this.lines.push(text);
    for (const w of [...this.waiters]) {
      if (w.re.test(text)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        clearTimeout(w.timer);
        w.ok(text);
      }
    }
  }
  // Resolves with the first line matching `re` from now on.
  next(re, what) {
    return new Promise((ok, fail) => {
      const w = { re, ok };
      this.waiters.push(w);
      // Cleared when the line comes: a pending timer would keep the test
      // process alive for the whole timeout after its last check.
      w.timer = setTimeout(() => {
        if (!this.waiters.includes(w)) return;
        this.waiters.splice(this.waiters.indexOf(w), 1);
        fail(new Error(`no "${what}" line within ${LINE_TIMEOUT_MS / 1000} s; last lines:\n  ` +
          this.lines.slice(-15).join('\n  ')));
      }, LINE_TIMEOUT_MS);
    });
  }
}

// A point of the 1280 x 720 view in page pixels.
async function viewPoint(page, x, y) {
  const box = await page.locator('canvas').first().boundingBox();
  const s = Math.min(box.width / 1280, box.height / 720);
  const ox = box.x + (box.width - 1280 * s) / 2;
  const oy = box.y + (box.height - 720 * s) / 2;
  return { x: ox + x * s, y: oy + y * s };
}

async function clickView(page, x, y) {
  const p = await viewPoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// Loads (or reloads) the page, when `go` is given, and walks from the tap
// screen to the menu.
async function openToMenu(page, log, go) {
  if (go) {
    const tap = log.next(/^TAP screen shown/, 'TAP screen shown');
    await go();
    await tap;
  }
  const intro = log.next(/^INTRO (playing|unavailable)/, 'INTRO playing');
  await clickView(page, 640, 400);
  await intro;
  // Any key skips the intro once its short guard against the starting tap
  // has passed: a key that does nothing on the menu is pressed until the
  // menu comes, so a press that lands after it is harmless.
  let onMenu = false;
  const menu = log.next(/^INTRO ended -> menu/, 'INTRO ended -> menu').then((l) => {
    onMenu = true;
    return l;
  });
  while (!onMenu) {
    await page.keyboard.press('Shift');
    await Promise.race([menu, page.waitForTimeout(150)]);
  }
  await menu;
}

// Opens the code box with the gold key and types the code; the accepted line.
async function enterCode(page, log) {
  await clickView(page, 1196 + 33, 18 + 33);
  await page.waitForTimeout(300);
  const accepted = log.next(/^SECRET code: /, 'SECRET code');
  await page.keyboard.type('teddybear', { delay: 20 });
  await page.keyboard.press('Enter');
  return accepted;
}

async function run() {
  const served = await startServer(buildDir);
  const browser = served && (await launchBrowser());
  if (!browser) {
    if (served) await served.stop();
    process.exitCode = 1;
    return;
  }
  const url = served.base;
  let failed = 0;
  const check = (ok, what) => {
    if (ok) {
      console.log(`progress test: ${what}`);
    } else {
      console.error(`progress test FAILED: ${what}`);
      failed += 1;
    }
  };
  try {
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const a = await context.newPage();
      const logA = new PageLog(a);
      await openToMenu(a, logA, () => a.goto(url, { waitUntil: 'load' }));
      const b = await context.newPage();
      const logB = new PageLog(b);
      const busy = logB.next(/^INSTANCE busy/, 'INSTANCE busy');
      await b.goto(url, { waitUntil: 'load' });
      await busy;
      check(!logA.lines.some((l) => l.startsWith('INSTANCE ') && l !== 'INSTANCE held'),
        'the first tab keeps playing while the second shows its message');
      const lost = logA.next(/^INSTANCE lost/, 'INSTANCE lost');
      const taken = logB.next(/^INSTANCE taken over/, 'INSTANCE taken over');
      await b.bringToFront();
      await clickView(b, 640, 431);  // "Play here"
      await taken;
      await lost;
      check(true, 'the second tab took over only when asked; the first one now shows the message');
      await openToMenu(b, logB, null);  // it was still on its tap screen
      const accepted = await enterCode(b, logB);
      const stored = await b.evaluate(() => JSON.parse(localStorage.getItem('grabbleton_progress') || '{}'));
      check(accepted === `SECRET code: accepted (${ALL_KINDS} new kinds)` &&
        Object.keys(stored.stuffies || {}).length === ALL_KINDS, `the tab that took over saves (${accepted})`);
      await context.close();
    }
    for (const holdBack of [false, true]) {
      const name = holdBack ? 'reload before the file is stored' : 'reload right after the save';
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const page = await context.newPage();
      const log = new PageLog(page);
      // An older collection already stored in both places, so the reload
      // finds a file (one save behind) and not an empty folder.
      await openToMenu(page, log, () => page.goto(url, { waitUntil: 'load' }));
      await page.evaluate(() => new Promise((ok) => {
        const dir = (ENV.HOME || '/home/web_user') + '/.local/share/grabbleton';
        FS.writeFile(dir + '/collection.cfg', '[meta]\nwins = 1\nsaves = 1\n\n[stuffies]\nbear = { count = 1 }\n');
        localStorage.setItem('grabbleton_progress', '{"v":3,"saves":1,"wins":1,"stuffies":{"bear":1}}');
        FS.syncfs(false, () => ok());
      }));
      await openToMenu(page, log, () => page.reload({ waitUntil: 'load' }));
      if (holdBack) {
        // The file reaches IndexedDB only after the page is gone.
        await page.evaluate(() => {
          const sync = FS.syncfs;
          FS.syncfs = (populate, cb) => (populate ? sync(populate, cb) : cb && cb(null));
        });
      }
      const first = await enterCode(page, log);
      const expected = `SECRET code: accepted (${ALL_KINDS - 1} new kinds)`;
      if (first !== expected) throw new Error(`${name}: got "${first}", expected "${expected}"`);
      await openToMenu(page, log, () => page.reload({ waitUntil: 'load' }));
      const again = await enterCode(page, log);
      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('grabbleton_progress') || '{}'));
      const kinds = Object.keys(stored.stuffies || {}).length;
      if (again !== 'SECRET code: accepted (0 new kinds)' || kinds !== ALL_KINDS) {
        console.error(`progress test FAILED (${name}): "${again}", ${kinds} kinds in the mirror`);
        failed += 1;
      } else {
        console.log(`progress test: ${name}: all ${ALL_KINDS} kinds kept (mirror save ${stored.saves})`);
      }
      await context.close();
    }
    {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
      const page = await context.newPage();
      const log = new PageLog(page);
      await openToMenu(page, log, () => page.goto(url, { waitUntil: 'load' }));
      await enterCode(page, log);
      await page.keyboard.press('Enter');  // the code box's second Enter opens the room
      await page.waitForTimeout(500);
      const stored = () => page.evaluate(() => {
        const file = (ENV.HOME || '/home/web_user') + '/.local/share/grabbleton/collection.cfg';
        return FS.readFile(file, { encoding: 'utf8' });
      });
      // Up and left: the item on top, the last one won, stands bottom right.
      await page.keyboard.down('ArrowUp');
      await page.keyboard.down('ArrowLeft');
      await page.waitForTimeout(600);
      const walking = await stored();
      // Read in the same task as the event: no frame can come in between.
      const hidden = await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        const file = (ENV.HOME || '/home/web_user') + '/.local/share/grabbleton/collection.cfg';
        return FS.readFile(file, { encoding: 'utf8' });
      });
      await page.keyboard.up('ArrowUp');
      await page.keyboard.up('ArrowLeft');
      check(hidden !== walking, 'a room move still going on is stored when the page is hidden');
      await context.close();
    }
  } finally {
    await browser.close();
    await served.stop();
  }
  if (failed) process.exitCode = 1;
}

run().catch((e) => {
  console.error(`progress test FAILED: ${e.message}`);
  process.exitCode = 1;
});
