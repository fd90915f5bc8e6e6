// Measures a cold first visit of the web build in headless Chromium, on
// loopback and with Chromium's network throttling (20 Mbit/s, 40 ms): the
// bytes of each file, when the first package is in, when the first picture
// (the tap screen) is on the screen, when the rest of the data is in and
// loaded, and the longest task that held the page after the download. A
// measurement to read, not a test: it asserts nothing and `make test` does
// not run it.
//
//   node measure.mjs [build-web folder]
import { buildDirFromArgs, launchBrowser, startServer } from './lib.mjs';

const dir = buildDirFromArgs();
const MBIT = 1_000_000 / 8;
const RUNS = [
  { name: 'loopback', net: null },
  { name: '20 Mbit/s, 40 ms', net: { offline: false, latency: 40, downloadThroughput: 20 * MBIT, uploadThroughput: 20 * MBIT } },
];

// In the page: the game logs "TAP screen shown" while it builds, before its
// first frame; two animation frames later that frame is on the screen.
function watchFirstPicture() {
  window.__marks = {};
  window.__longest = { start: 0, duration: 0 };
  const mark = (name) => (window.__marks[name] = window.__marks[name] || performance.now());
  const log = console.log;
  console.log = function (text) {
    const t = String(text);
    if (t.includes('TAP screen shown')) requestAnimationFrame(() => requestAnimationFrame(() => mark('firstPicture')));
    if (t.includes('DATA late package in')) mark('lateIn');
    if (t.includes('DATA late pictures loaded')) mark('lateLoaded');
    return log.apply(this, arguments);
  };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks = (window.__longTasks || []).concat([[e.startTime, e.duration]]);
  }).observe({ entryTypes: ['longtask'] });
}

const site = await startServer(dir);
const browser = site && (await launchBrowser());
if (browser) {
  try {
    for (const run of RUNS) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (run.net) await cdp.send('Network.emulateNetworkConditions', run.net);
      await page.addInitScript(watchFirstPicture);
      await page.goto(site.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.__marks.lateLoaded, null, { timeout: 120_000, polling: 100 });
      const got = await page.evaluate(() => ({
        marks: window.__marks,
        longTasks: window.__longTasks || [],
        files: performance.getEntriesByType('resource').map((r) => ({
          name: new URL(r.name).pathname.slice(1), bytes: r.encodedBodySize, end: r.responseEnd,
        })),
      }));
      const first = ['grabbleton.js', 'grabbleton.wasm', 'grabbleton.data'];
      const downloaded = Math.max(...got.files.filter((f) => first.includes(f.name)).map((f) => f.end));
      const s = (ms) => (ms / 1000).toFixed(2) + ' s';
      console.log(`measure (${run.name}):`);
      for (const f of got.files) console.log(`  ${String(f.bytes).padStart(9)} B  in at ${s(f.end).padStart(7)}  ${f.name}`);
      const after = got.longTasks.filter(([start]) => start >= downloaded);
      const longest = after.reduce((a, [, d]) => Math.max(a, d), 0);
      console.log(`  first package in at ${s(downloaded)}; first picture at ${s(got.marks.firstPicture)} ` +
        `(${s(got.marks.firstPicture - downloaded)} after the download)`);
      console.log(`  late package in at ${s(got.marks.lateIn)}, its pictures loaded at ${s(got.marks.lateLoaded)}; ` +
        `longest task after the first download ${longest.toFixed(0)} ms`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
}
if (site) await site.stop();
