// What the browser tests share: the system's Chromium found and launched
// headless (driven by playwright-core), the build folder served on
// 127.0.0.1, and a page whose console lines are collected and awaited.
import { accessSync, constants, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const READY_LINE = 'Grabbleton running: 60 frames rendered';
export const USER_DIR = '/home/web_user/.local/share/grabbleton';

export function buildDirFromArgs(argv = process.argv) {
  return resolve(argv[2] || join(here, '..', '..', 'build-web'));
}

export function fail(message) {
  console.error(`web test FAILED: ${message}`);
  process.exitCode = 1;
}

export function findChromium() {
  const candidates = [];
  if (process.env.CHROMIUM) candidates.push(process.env.CHROMIUM);
  for (const dir of (process.env.PATH || '').split(':')) {
    if (!dir) continue;
    for (const name of ['chromium', 'chromium-browser']) candidates.push(join(dir, name));
  }
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {
      // keep looking
    }
  }
  return '';
}

// Headless Chromium with WebGL on the CPU (no GPU here). Null, with the
// failure reported, when there is no browser.
export async function launchBrowser() {
  const executablePath = findChromium();
  if (!executablePath) {
    fail("Chromium not found: install Debian's chromium or set CHROMIUM");
    return null;
  }
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath, headless: true, args });
}

// The build folder on a free port; `stop()` also drops kept-alive
// connections, so the page really finds no server afterwards.
export async function startServer(buildDir) {
  if (!existsSync(join(buildDir, 'grabbleton.html'))) {
    fail(`no web build in ${buildDir} (run make web)`);
    return null;
  }
  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const stop = () =>
    new Promise((ok) => {
      server.close(() => ok());
      server.closeAllConnections?.();
    });
  return { server, base, url: base + 'grabbleton.html', stop };
}

// Follows a page's console: every line in `lines` (and in `log` for a
// failure report); `waitFor(pattern, ms, from)` resolves to the first line
// from index `from` on that matches, or '' after ms; a script error or a
// crash is kept in `errors` and ends the waits at once.
export function watchPage(page, log = []) {
  const lines = [];
  const errors = [];
  const waiters = new Set();
  const wake = () => {
    for (const w of waiters) w();
  };
  page.on('console', (msg) => {
    const text = msg.text();
    lines.push(text);
    log.push(`[page ${msg.type()}] ${text}`);
    if (log.length > 5000) log.shift();
    if (/^Aborted\(|RuntimeError|exception thrown/.test(text)) errors.push(text);
    wake();
  });
  page.on('pageerror', (err) => {
    errors.push(String(err));
    wake();
  });
  page.on('crash', () => {
    errors.push('page crashed');
    wake();
  });
  page.on('response', (r) => {
    if (r.status() >= 400) log.push(`[page] ${r.status()} ${r.url()}`);
  });
  const waitFor = (pattern, ms, from = 0) =>
    new Promise((ok) => {
      const test = typeof pattern === 'string' ? (l) => l.includes(pattern) : (l) => pattern.test(l);
      let timer;
      const check = () => {
        const hit = lines.slice(from).find(test);
        if (hit || errors.length) {
          clearTimeout(timer);
          waiters.delete(check);
          ok(hit || '');
        }
      };
      timer = setTimeout(() => {
        waiters.delete(check);
        ok('');
      }, ms);
      waiters.add(check);
      check();
    });
  return { lines, errors, waitFor };
}

// The page's AudioContext state, polled until `want` or `ms` have passed.
export async function audioStateAfter(page, want, ms) {
  const state = () => page.evaluate(() => globalThis.Module?.SDL2?.audioContext?.state || 'none');
  let s = await state();
  for (let waited = 0; waited < ms && s !== want; waited += 100) {
    await page.waitForTimeout(100);
    s = await state();
  }
  return s;
}
