// Browser test of the web build: serves the build folder on 127.0.0.1, opens
// the page in headless Chromium (the system's, driven by playwright-core),
// waits for the game's "60 frames rendered" line on the console and checks
// that the canvas shows a picture rather than a blank; then the user folder
// across a reload, a click through the letterbox, the browser bridge, a real
// finger tap that must start the sound (tablet and phone held sideways, with
// the music fading while the page is hidden), the turn-your-device picture
// on an upright phone, in the game's font, the data that comes after the
// first picture (a tap that is early waits for it, with a message and a
// "Try again" while it cannot be fetched; the intro's still frames come
// only for a slideshow), and a reload with the server stopped.
//
//   node run.mjs [build-web folder] [screenshot.png]
//
// CHROMIUM names the browser binary; otherwise `chromium` is looked up on PATH.
import { existsSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import {
  READY_LINE, USER_DIR, audioStateAfter, buildDirFromArgs, fail, launchBrowser, startServer, watchPage,
} from './lib.mjs';

const buildDir = buildDirFromArgs();
const shotPath = resolve(process.argv[3] || join(buildDir, 'web-test.png'));
const shotFor = (name) => shotPath.replace(/\.png$/, '') + `-${name}.png`;
const READY_TIMEOUT_MS = 180_000;
const PICTURE_TIMEOUT_MS = 20_000;

// The page's console, shown when something fails (or with VERBOSE=1).
const pageLog = [];

// Counts the colours of a PNG inside the page (the browser decodes it).
async function pictureFacts(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4) {
      const key = (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    let top = 0;
    let topKey = 0;
    for (const [key, n] of counts) {
      if (n > top) {
        top = n;
        topKey = key;
      }
    }
    const total = px.length / 4;
    return {
      width: c.width,
      height: c.height,
      colours: counts.size,
      dominant: top / total,
      top: '#' + topKey.toString(16).padStart(6, '0'),
    };
  }, png.toString('base64'));
}

// The browser bridge in a page of its own (web_bridge_test.html prints
// `BRIDGE name=<json>` lines), once on a desktop page and once on a touch
// device, with the prompt answered and then cancelled.
async function bridgeChecks(browser, server) {
  if (!existsSync(join(buildDir, 'web_bridge_test.html'))) {
    fail('no web_bridge_test.html in the web build');
    return;
  }
  const base = `http://127.0.0.1:${server.address().port}/web_bridge_test.html`;
  const cases = [
    {
      name: 'desktop',
      context: {},
      query: 'fallback&x=%22',
      answer: 'hello "you"',
      expect: { is_web: '1', eval: '42', undefined: '', null: '', throws: '', roundtrip: 'same',
        query: 'fallback&x=%22', touch: '', keyboard: '', prompt: 'hello "you"' },
    },
    {
      name: 'touch',
      context: { hasTouch: true, isMobile: true },
      query: '',
      answer: null,
      expect: { is_web: '1', query: '', touch: '1', keyboard: '1', prompt: '' },
    },
  ];
  for (const c of cases) {
    const context = await browser.newContext(c.context);
    const page = await context.newPage();
    const got = {};
    let done;
    const finished = new Promise((ok) => (done = ok));
    page.on('console', (msg) => {
      const m = /^BRIDGE (\w+)=(.*)$/.exec(msg.text());
      if (!m) return;
      try {
        got[m[1]] = JSON.parse(m[2]);
      } catch {
        got[m[1]] = `(not JSON: ${m[2]})`;
      }
      if (m[1] === 'done') done();
    });
    page.on('pageerror', (err) => fail(`bridge page (${c.name}): ${err}`));
    page.on('dialog', (d) => {
      got.dialog = d.message();
      if (c.answer === null) d.dismiss();
      else d.accept(c.answer);
    });
    await page.goto(base + (c.query ? '?' + c.query : ''));
    let timer;
    await Promise.race([finished, new Promise((ok) => (timer = setTimeout(ok, 30_000)))]);
    clearTimeout(timer);
    const wrong = Object.entries(c.expect).filter(([k, v]) => got[k] !== v);
    if (got.dialog !== 'Type the secret code:') wrong.push(['dialog', 'Type the secret code:']);
    if (wrong.length) {
      fail(`bridge (${c.name}): ` + wrong.map(([k, v]) => `${k} = ${JSON.stringify(got[k])}, not ${JSON.stringify(v)}`).join('; '));
    } else {
      console.log(`web test: bridge on a ${c.name} page: ${Object.keys(c.expect).join(', ')} as expected`);
    }
    await context.close();
  }
}

// A finger on the tap screen's button, through the browser's own input
// pipeline: touchStart, 80 ms with the finger down, touchEnd, and no other
// call in between that the page could take for a gesture. Browsers grant
// audio only when the finger lifts, so the AudioContext must be running
// afterwards. On a tablet-sized screen and on a phone held sideways.
const TOUCH_DEVICES = [
  { name: 'tablet 1280x720', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 },
  { name: 'phone landscape 844x390', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
];
const NOT_ALLOWED = /AudioContext was not allowed to start/;

function viewToPage(viewport, vx, vy) {
  const scale = Math.min(viewport.width / 1280, viewport.height / 720);
  return {
    x: (viewport.width - 1280 * scale) / 2 + vx * scale,
    y: (viewport.height - 720 * scale) / 2 + vy * scale,
  };
}

async function touchTapCheck(browser, url, device) {
  const context = await browser.newContext({
    viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, hasTouch: true, isMobile: true,
  });
  try {
    const page = await context.newPage();
    const { lines, errors, waitFor } = watchPage(page, pageLog);
    await page.goto(url, { waitUntil: 'load' });
    if (!(await waitFor('TAP screen shown', READY_TIMEOUT_MS))) {
      fail(`touch (${device.name}): no tap screen ${errors.join('; ')}`);
      return;
    }
    await waitFor(READY_LINE, 30_000);
    const cdp = await context.newCDPSession(page);
    // The "Tap to Play" button's middle (view 640, 475).
    const p = viewToPage(device.viewport, 640, 475);
    const before = lines.length;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
    await new Promise((ok) => setTimeout(ok, 80));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const tapped = await waitFor('TAP to play -> intro', 10_000, before);
    const state = await audioStateAfter(page, 'running', 3_000);
    const refused = lines.slice(before).filter((l) => NOT_ALLOWED.test(l)).length;
    console.log(`web test: touch tap (${device.name}): "${tapped || 'nothing'}", audio ${state}, ${refused} refusals after the tap`);
    if (!tapped) fail(`touch (${device.name}): the tap at ${p.x.toFixed(0)},${p.y.toFixed(0)} did not start the intro`);
    if (state !== 'running') fail(`touch (${device.name}): the AudioContext is ${state} after a finger tap`);
    if (refused) fail(`touch (${device.name}): the browser refused ${refused} attempts to start the audio after the tap`);
    if (device.viewport.width >= 1000) {
      // The page hidden and shown again (headless Chromium never hides a
      // page by itself, so its visibility state is set and announced as a
      // browser would): the music fades out, and back in.
      const gain = () => page.evaluate(() => globalThis.Module?.grabbletonMusicGain?.gain.value ?? -1);
      const setHidden = (hidden) =>
        page.evaluate((h) => {
          Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
          Object.defineProperty(document, 'hidden', { value: h, configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
      await setHidden(true);
      const out = await waitFor('MUSIC faded out: page hidden', 5_000, before);
      await page.waitForTimeout(1000);
      const hiddenGain = await gain();
      const from = lines.length;
      await setHidden(false);
      const back = await waitFor('MUSIC faded in: page shown', 5_000, from);
      await page.waitForTimeout(1500);
      const shownGain = await gain();
      console.log(`web test: page hidden: "${out || 'no fade'}" (gain ${hiddenGain.toFixed(3)}), shown: "${back || 'no fade'}" (gain ${shownGain.toFixed(3)})`);
      if (!out || !(hiddenGain >= 0 && hiddenGain < 0.05)) fail(`the music did not fade out while the page was hidden (gain ${hiddenGain})`);
      if (!back || !(shownGain > 0.95)) fail(`the music did not come back when the page was shown (gain ${shownGain})`);
    }
    if (device.viewport.width < 1000) {
      // Past the intro, onto the menu and into the first machine: the play
      // screen on a phone held sideways, to look at.
      await page.waitForTimeout(800);
      await page.touchscreen.tap(p.x, p.y);
      await waitFor('INTRO ended', 5_000, before);
      const card = viewToPage(device.viewport, 127, 245);
      const from = lines.length;
      await page.touchscreen.tap(card.x, card.y);
      const started = await waitFor('MACHINE start: ', 5_000, from);
      await page.waitForTimeout(1200);
      writeFileSync(shotFor('phone-landscape-play'), await page.screenshot());
      // The music came with the late data and sounds: the loudest sample
      // the page's output carries over half a second.
      const peak = await page.evaluate(
        () =>
          new Promise((ok) => {
            const gain = Module.grabbletonMusicGain;
            if (!gain) return ok(-1);
            const probe = gain.context.createAnalyser();
            gain.connect(probe);
            const buf = new Float32Array(probe.fftSize);
            let max = 0;
            const timer = setInterval(() => {
              probe.getFloatTimeDomainData(buf);
              for (const v of buf) max = Math.max(max, Math.abs(v));
            }, 50);
            setTimeout(() => {
              clearInterval(timer);
              gain.disconnect(probe);
              ok(max);
            }, 500);
          }),
      );
      console.log(`web test: phone landscape: music peak ${peak.toFixed(3)}`);
      if (!(peak > 0.01)) fail(`touch (phone landscape): no music on the play screen (peak ${peak})`);
      console.log(`web test: phone landscape: "${started || 'no machine started'}" (screenshot ${shotFor('phone-landscape-play')})`);
      if (!started) fail('touch (phone landscape): a tap on the first machine card started nothing');
    }
    if (errors.length) fail(`touch (${device.name}): page errors: ${errors.join('; ')}`);
  } finally {
    await context.close();
  }
}

// The font the turn-your-device words are drawn in, once loaded: the
// game's own, from the file beside the page, or what the page fell back to.
async function displayFont(page) {
  return page.evaluate(async () => {
    await document.fonts.ready;
    const p = document.querySelector('#turn p');
    const face = [...document.fonts].find((f) => f.family.replace(/"/g, '') === 'Lilita One');
    const used = getComputedStyle(p).fontFamily.split(',')[0].replace(/"/g, '').trim();
    return face && face.status === 'loaded' && used === 'Lilita One' ? used : `${used}, ${face ? face.status : 'no face'}`;
  });
}

// A phone held upright shows the turn-your-device picture (in the game's
// font); turned sideways it goes away.
async function portraitCheck(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
  });
  try {
    const page = await context.newPage();
    const { lines, errors, waitFor } = watchPage(page, pageLog);
    await page.goto(url, { waitUntil: 'load' });
    const shown = await waitFor('PORTRAIT hint shown', 10_000);
    await waitFor('TAP screen shown', READY_TIMEOUT_MS);
    await page.waitForTimeout(600);
    writeFileSync(shotFor('portrait-hint'), await page.screenshot());
    const font = await displayFont(page);
    const from = lines.length;
    await page.setViewportSize({ width: 844, height: 390 });
    const hidden = await waitFor('PORTRAIT hint hidden', 5_000, from);
    console.log(`web test: portrait phone: "${shown || 'no hint'}", turned: "${hidden || 'still shown'}" (screenshot ${shotFor('portrait-hint')})`);
    if (!shown) fail('portrait: no turn-your-device picture on a phone held upright');
    if (!hidden) fail('portrait: the picture stayed after turning the phone');
    console.log(`web test: portrait hint's font: ${font}`);
    if (font !== 'Lilita One') fail(`portrait: the hint is not drawn in the game's font (${font})`);
    if (errors.length) fail(`portrait: page errors: ${errors.join('; ')}`);
  } finally {
    await context.close();
  }
}

// The second data package, held back until the test lets it go: a tap on
// the tap screen before then waits behind the loading cue and goes on by
// itself once the data is in. Then the still frames, fetched only when a
// slideshow is asked for (?fallback): once when they come, once when they
// cannot, where the intro gives way to the menu. The worker is kept out so
// that the test sees every request.
async function lateDataChecks(browser, base) {
  const viewport = { width: 1280, height: 720 };
  const open = async (query, route) => {
    const context = await browser.newContext({ viewport, serviceWorkers: 'block' });
    const page = await context.newPage();
    if (route) await page.route(route.pattern, route.handler);
    const watch = watchPage(page, pageLog);
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    await page.goto(base + 'grabbleton.html' + query, { waitUntil: 'load' });
    if (!(await watch.waitFor('TAP screen shown', READY_TIMEOUT_MS))) fail(`late data: no tap screen ${watch.errors.join('; ')}`);
    return { context, page, requests, ...watch };
  };
  const tap = (page) => page.mouse.click(640, 475);

  {
    let release;
    const held = new Promise((ok) => (release = ok));
    const { context, page, lines, errors, waitFor } = await open('', {
      pattern: '**/grabbleton_late.data',
      handler: async (r) => {
        await held;
        await r.continue();
      },
    });
    try {
      await waitFor(READY_LINE, 30_000);
      await tap(page);
      const waits = await waitFor("TAP waits for the game's data", 5_000);
      const cue = await waitFor('DATA loading cue shown', 5_000);
      await page.waitForTimeout(500);  // its fade-in
      const cueOn = await page.evaluate(() => {
        const el = document.getElementById('loading');
        return el.className === 'cue' && getComputedStyle(el).opacity === '1';
      });
      writeFileSync(shotFor('loading-cue'), await page.screenshot());
      const early = lines.some((l) => l.startsWith('TAP to play'));
      const from = lines.length;
      release();
      const went = await waitFor('TAP to play -> intro', 20_000, from);
      const intro = await waitFor('INTRO playing: ', 5_000, from);
      const cueOff = await page.evaluate(() => document.getElementById('loading').className === 'done');
      console.log(`web test: early tap: "${waits || 'no wait'}", cue ${cueOn ? 'shown' : 'missing'}, then "${went || 'nothing'}", "${intro || 'no intro'}", cue ${cueOff ? 'gone' : 'still there'} (screenshot ${shotFor('loading-cue')})`);
      if (!waits || !cue || !cueOn) fail('late data: a tap before the data was in showed no loading cue');
      if (early) fail('late data: the intro started before its data was in');
      if (!went || intro !== 'INTRO playing: video') fail(`late data: the waiting tap did not go on to the intro video (${went}, ${intro})`);
      if (!cueOff) fail('late data: the loading cue stayed after the data came');
      if (errors.length) fail(`late data: page errors: ${errors.join('; ')}`);
    } finally {
      await context.close();
    }
  }

  {
    // The package fails (a server error, then no answer at all, over and
    // over) until the test lets it through: the waiting tap gets a message
    // while the page keeps trying by itself, and "Try again" brings the game
    // as soon as the server answers.
    let failing = true;
    let refused = 0;
    const { context, page, lines, errors, waitFor } = await open('', {
      pattern: '**/grabbleton_late.data',
      handler: (r) => {
        if (!failing) return r.continue();
        refused += 1;
        return refused % 2 ? r.fulfill({ status: 503, body: 'busy' }) : r.abort('connectionfailed');
      },
    });
    try {
      await waitFor(READY_LINE, 30_000);
      await tap(page);
      const waits = await waitFor("TAP waits for the game's data", 5_000);
      const failed = /^DATA late package failed/;
      const first = await waitFor(failed, 10_000);
      const again = await waitFor(failed, 10_000, lines.indexOf(first) + 1);
      const shown = await page
        .locator('#trouble')
        .waitFor({ state: 'visible', timeout: 5_000 })
        .then(() => true, () => false);
      writeFileSync(shotFor('late-data-failed'), await page.screenshot());
      failing = false;
      const from = lines.length;
      const retry = await page.$('#retry');
      const button = retry && (await retry.boundingBox());
      if (button) await page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
      const now = await waitFor('DATA late package: trying again now', 5_000, from);
      const went = await waitFor('TAP to play -> intro', 20_000, from);
      const gone = await page.evaluate(() => document.getElementById('trouble').hidden);
      console.log(`web test: late data failing: "${waits || 'no wait'}", ${refused} refused tries, message ${shown ? 'shown' : 'missing'}; "Try again": "${now || 'no retry'}", then "${went || 'nothing'}", message ${gone ? 'gone' : 'still there'} (screenshot ${shotFor('late-data-failed')})`);
      if (!waits) fail('late data failing: the early tap did not wait for the data');
      if (!first || !again) fail(`late data failing: the page did not try again by itself (${refused} tries)`);
      if (!shown) fail('late data failing: no message while the data could not be fetched');
      if (!now || !went) fail('late data failing: once the server answered, "Try again" did not bring the game');
      if (!gone) fail('late data failing: the message stayed after the data came');
      if (errors.length) fail(`late data failing: page errors: ${errors.join('; ')}`);
    } finally {
      await context.close();
    }
  }

  for (const frames of ['served', 'missing']) {
    const route = frames === 'missing' ? { pattern: '**/intro_frames/**', handler: (r) => r.abort() } : null;
    const { context, page, requests, lines, errors, waitFor } = await open('?fallback', route);
    try {
      const frameRequests = () => requests.filter((u) => u.includes('/intro_frames/')).length;
      await waitFor('DATA late pictures loaded', 30_000);
      const before = lines.length;
      const early = frameRequests();
      await tap(page);
      const fetching = await waitFor('INTRO fetching still frames', 5_000, before);
      const outcome = await waitFor(/^INTRO (playing: frame slideshow|unavailable)/, 20_000, before);
      const asked = frameRequests() - early;
      console.log(`web test: slideshow, frames ${frames}: "${fetching || 'no fetch'}" -> "${outcome || 'nothing'}", ${asked} frame requests`);
      if (!fetching || asked !== 23) fail(`slideshow (${frames}): the still frames were not fetched when needed (${asked} requests)`);
      if (early) fail('slideshow: still frames were asked for before the slideshow');
      if (frames === 'served') {
        if (outcome !== 'INTRO playing: frame slideshow') fail(`slideshow: did not play after its frames came (${outcome})`);
        await page.waitForTimeout(1500);
        const shown = await page.evaluate(() => Module.FS.analyzePath('/assets/intro_frames/f24.jpg').exists);
        if (!shown) fail('slideshow: the fetched frames are not in the file system');
      } else {
        if (!outcome.startsWith('INTRO unavailable')) fail(`slideshow: without its frames the intro did not give way (${outcome})`);
        const from = lines.length;
        await page.mouse.click(127, 245);
        const started = await waitFor('MACHINE start: ', 5_000, from);
        if (!started) fail('slideshow: without its frames the menu did not come');
      }
      if (errors.length) fail(`slideshow (${frames}): page errors: ${errors.join('; ')}`);
    } finally {
      await context.close();
    }
  }
}

async function main() {
  const site = await startServer(buildDir);
  if (!site) return;
  const { server, url } = site;
  let browser;
  let serverUp = true;
  try {
    browser = await launchBrowser();
    if (!browser) return;
    // A high-density screen, as on phones and laptops: the canvas's backing
    // store must follow the device pixel ratio.
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
    const errors = [];
    const lines = [];
    let onReady = null;
    page.on('console', (msg) => {
      const text = msg.text();
      lines.push(text);
      pageLog.push(`[page ${msg.type()}] ${text}`);
      if (pageLog.length > 5000) pageLog.shift();
      if (text.includes(READY_LINE) && onReady) onReady(true);
      if (/^Aborted\(|RuntimeError|exception thrown/.test(text)) stop(text);
    });
    // A script error or a crash ends the wait at once.
    const stop = (what) => {
      errors.push(what);
      if (onReady) onReady(false);
    };
    page.on('pageerror', (err) => stop(String(err)));
    page.on('crash', () => stop('page crashed'));
    page.on('response', (r) => {
      if (r.status() >= 400) pageLog.push(`[page] ${r.status()} ${r.url()}`);
    });

    // Navigates (or reloads) and waits for the game's running line.
    const load = async (go) => {
      const started = Date.now();
      let timer;
      const ready = await Promise.race([
        new Promise((ok) => (onReady = ok)),
        new Promise((ok) => (timer = setTimeout(() => ok(false), READY_TIMEOUT_MS))),
        go().then(() => new Promise(() => {})),
      ]);
      clearTimeout(timer);
      onReady = null;
      if (ready) console.log(`web test: game running after ${((Date.now() - started) / 1000).toFixed(1)} s`);
      return ready;
    };

    if (!(await load(() => page.goto(url, { waitUntil: 'load' })))) {
      fail(`no "${READY_LINE}" within ${READY_TIMEOUT_MS / 1000} s`);
    }
    if (errors.length) fail(`page errors:\n  ${errors.join('\n  ')}`);

    // The user folder is on IndexedDB: a file written and synced before a
    // reload is there after it.
    const token = `probe-${Date.now()}`;
    const userDir = USER_DIR;
    const wrote = await page.evaluate(
      ({ dir, token }) =>
        new Promise((ok) => {
          try {
            Module.FS.writeFile(dir + '/web-test-probe.txt', token);
            Module.FS.syncfs(false, (err) => ok(err ? String(err) : ''));
          } catch (e) {
            ok(String(e));
          }
        }),
      { dir: userDir, token },
    );
    if (wrote) fail(`could not write the user folder: ${wrote}`);
    if (!(await load(() => page.reload({ waitUntil: 'load' })))) {
      fail(`no "${READY_LINE}" after a reload`);
    } else {
      const back = await page.evaluate((dir) => {
        try {
          return {
            probe: Module.FS.readFile(dir + '/web-test-probe.txt', { encoding: 'utf8' }),
            files: Module.FS.readdir(dir).filter((f) => f !== '.' && f !== '..'),
          };
        } catch (e) {
          return { probe: '', files: [], error: String(e) };
        }
      }, userDir);
      console.log(`web test: user folder after reload: ${back.files.join(', ') || '(empty)'}`);
      if (back.probe !== token) fail(`the user folder did not persist across a reload (${back.error || back.probe})`);
    }
    if (errors.length) fail(`page errors:\n  ${errors.join('\n  ')}`);

    const canvas = page.locator('#canvas');
    const box = await canvas.boundingBox();
    if (!box || box.width < 1280 * 0.99 || box.height < 720 * 0.99) {
      fail(`canvas does not fill the window: ${JSON.stringify(box)}`);
    }
    // The first screen may fade in from black: look again for a while
    // before calling the picture blank.
    let facts = null;
    let png = null;
    const lookUntil = Date.now() + PICTURE_TIMEOUT_MS;
    do {
      await page.waitForTimeout(500);
      png = await canvas.screenshot({ scale: 'css' });
      facts = await pictureFacts(page, png);
    } while ((facts.colours < 16 || facts.dominant > 0.97) && Date.now() < lookUntil);
    writeFileSync(shotPath, png);
    console.log(
      `web test: canvas ${facts.width}x${facts.height}, ${facts.colours} colours, ` +
        `most common colour ${facts.top} covers ${(facts.dominant * 100).toFixed(1)}% (screenshot ${shotPath})`,
    );
    if (facts.colours < 16 || facts.dominant > 0.97) {
      fail(`the canvas shows a blank picture after ${PICTURE_TIMEOUT_MS / 1000} s`);
    }

    // The canvas fills the window at the screen's density, and follows a
    // resize to portrait (the game letterboxes its view inside).
    const sizes = async () =>
      page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, dpr: devicePixelRatio };
      });
    const near = (a, b) => Math.abs(a - b) <= 2;
    for (const [w, h] of [[1280, 720], [600, 900]]) {
      if (w !== 1280) {
        await page.setViewportSize({ width: w, height: h });
        await page.waitForTimeout(700);
      }
      const z = await sizes();
      console.log(`web test: window ${w}x${h} -> canvas ${z.w}x${z.h} pixels (${z.cssW}x${z.cssH} css, ratio ${z.dpr})`);
      if (w !== 1280) writeFileSync(shotFor(`${w}x${h}`), await page.screenshot());
      if (!near(z.cssW, w) || !near(z.cssH, h) || !near(z.w, w * z.dpr) || !near(z.h, h * z.dpr)) {
        fail(`canvas ${z.w}x${z.h} (${z.cssW}x${z.cssH} css) does not fill a ${w}x${h} window at ratio ${z.dpr}`);
      }
    }

    // A press reaches the game through the page, the pixel ratio and the
    // letterbox: a click where the first machine card sits (view point 127,
    // 245 of the 1280 x 720 view, here in the portrait window) starts that
    // machine on the menu, and is the tap on the tap-to-play screen or the
    // skip of the intro.
    {
      const [w, h] = [600, 900];
      const scale = Math.min(w / 1280, h / 720);
      const x = (w - 1280 * scale) / 2 + 127 * scale;
      const y = (h - 720 * scale) / 2 + 245 * scale;
      const before = lines.length;
      console.log(
        `web test: audio before any press: ${await page.evaluate(() => Module.SDL2?.audioContext?.state || 'none')}`,
      );
      await page.mouse.click(x, y);
      const answers = /^(MACHINE start: |MACHINE locked: |TAP to play|INTRO ended)/;
      let answer = '';
      for (let waited = 0; waited < 10_000 && !answer; waited += 100) {
        answer = lines.slice(before).find((l) => answers.test(l)) || '';
        if (!answer) await page.waitForTimeout(100);
      }
      if (answer) console.log(`web test: click at ${x.toFixed(0)},${y.toFixed(0)} -> "${answer}"`);
      else fail(`a click at ${x.toFixed(0)},${y.toFixed(0)} (the first machine card) reached nothing`);
      // Browsers hold audio until a gesture; after the click it plays.
      const audioState = () => page.evaluate(() => Module.SDL2?.audioContext?.state || 'none');
      let state = await audioState();
      for (let waited = 0; waited < 5_000 && state !== 'running'; waited += 100) {
        await page.waitForTimeout(100);
        state = await audioState();
      }
      console.log(`web test: audio after the click: ${state}`);
      if (state !== 'running') fail(`the audio did not start after a click (AudioContext ${state})`);
      // The sound is locked until that first press, so the page opened on the
      // tap screen and the tap started the intro, whose video decodes here too.
      if (answer.startsWith('TAP to play')) {
        if (!lines.includes('TAP screen shown')) fail('the tap screen did not come first');
        const intro = lines.slice(before).find((l) => l.startsWith('INTRO playing: ')) || '';
        console.log(`web test: after the tap: "${intro}"`);
        if (intro !== 'INTRO playing: video') fail(`the intro video did not play on the web (${intro || 'nothing'})`);
      }
      await page.waitForTimeout(1500);
      writeFileSync(shotFor('after-click'), await page.screenshot());
    }
    if (errors.length) fail(`page errors:\n  ${errors.join('\n  ')}`);
    await bridgeChecks(browser, server);
    for (const device of TOUCH_DEVICES) await touchTapCheck(browser, url, device);
    await portraitCheck(browser, url);
    await lateDataChecks(browser, site.base);

    // Offline: after that visit, a reload with the server gone plays all
    // the same, user folder (and so the collection) included.
    const offline = `probe-offline-${Date.now()}`;
    const kept = await page.evaluate(
      ({ dir, token }) =>
        new Promise((ok) => {
          navigator.serviceWorker.ready
            .then(() => {
              Module.FS.writeFile(dir + '/web-test-offline.txt', token);
              Module.FS.syncfs(false, (err) => ok(err ? String(err) : ''));
            })
            .catch((e) => ok(String(e)));
        }),
      { dir: USER_DIR, token: offline },
    );
    if (kept) fail(`offline: no service worker or no user folder (${kept})`);
    await site.stop();
    serverUp = false;
    const before = lines.length;
    if (!(await load(() => page.reload({ waitUntil: 'load' })))) {
      fail(`offline: no "${READY_LINE}" after a reload with the server stopped`);
    } else {
      const back = await page.evaluate(
        (dir) => {
          try {
            return Module.FS.readFile(dir + '/web-test-offline.txt', { encoding: 'utf8' });
          } catch (e) {
            return String(e);
          }
        },
        USER_DIR,
      );
      const tap = lines.slice(before).includes('TAP screen shown');
      // The page's own texts keep the game's font without a server.
      const font = await page.evaluate(() =>
        document.fonts.load('30px "Lilita One"').then((faces) => faces.length, (e) => String(e)));
      if (font !== 1) fail(`offline: the game's font for the page's texts did not load (${font})`);
      console.log(`web test: offline reload: running, tap screen ${tap ? 'shown' : 'missing'}, user folder ${back === offline ? 'kept' : 'lost'}`);
      if (!tap) fail('offline: the tap screen did not come after the reload');
      if (back !== offline) fail(`offline: the user folder was not there (${back})`);
    }
    if (errors.length) fail(`page errors:\n  ${errors.join('\n  ')}`);
  } catch (err) {
    fail(String(err && err.stack ? err.stack : err));
  } finally {
    if (browser) await browser.close();
    if (serverUp) await site.stop();
  }
  if (process.exitCode || process.env.VERBOSE === '1') {
    console.log('--- the page said:');
    for (const line of pageLog) console.log(line);
    console.log('---');
  }
  if (!process.exitCode) console.log('browser: 1 passed, 0 failed');
  else console.log('browser: 0 passed, 1 failed');
}

await main();
