// The web build's download budget, from the built files' sizes (no browser,
// no timing): what the page needs before its first picture (the tap screen),
// everything the game fetches at all (the service worker's list of the
// build, which it keeps for offline play), and the wasm alone.
//
//   node sizes.mjs [build-web folder]
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { buildDirFromArgs, fail } from './lib.mjs';

const MB = 1_000_000;
const LIMITS = { firstPicture: 5 * MB, everything: 12 * MB, wasm: 1.5 * MB };
// Fetched by the page before the game can draw: the page, its script, the
// code, the first data package (what the tap screen shows) and the favicon.
// The second package comes after the first frame; the intro's still frames
// (intro_frames/) only when the video cannot play, so they are listed apart.
const FIRST_PICTURE = ['grabbleton.html', 'grabbleton.js', 'grabbleton.wasm', 'grabbleton.data', 'icons/icon_32.png'];

const dir = buildDirFromArgs();
const sw = join(dir, 'sw.js');
if (!existsSync(sw)) {
  fail(`no sw.js in ${dir} (run make web)`);
} else {
  const m = /const FILES = (\[[^\]]*\]);/.exec(readFileSync(sw, 'utf8'));
  const files = m ? JSON.parse(m[1]) : [];
  if (!files.length) fail('sw.js lists no files');
  const size = (f) => (existsSync(join(dir, f)) ? statSync(join(dir, f)).size : NaN);
  for (const f of FIRST_PICTURE) if (!files.includes(f)) fail(`${f} is not among the offline files`);
  const all = [...files, 'sw.js'];
  for (const f of all) console.log(`web size: ${String(size(f)).padStart(9)}  ${f}`);
  const sum = (list) => list.reduce((a, f) => a + size(f), 0);
  const got = { firstPicture: sum(FIRST_PICTURE), everything: sum(all), wasm: size('grabbleton.wasm') };
  if (!files.includes('grabbleton_late.data')) fail('the late data package is not among the offline files');
  const frames = join(dir, 'intro_frames');
  const onDemand = existsSync(frames)
    ? readdirSync(frames).filter((f) => f !== 'f01.jpg').reduce((a, f) => a + statSync(join(frames, f)).size, 0)
    : 0;
  console.log(`web size: on demand, only for the slideshow: ${(onDemand / MB).toFixed(2)} MB (intro_frames/)`);
  for (const [what, bytes] of Object.entries(got)) {
    const ok = bytes <= LIMITS[what];
    console.log(`web size: ${what} ${(bytes / MB).toFixed(2)} MB (limit ${LIMITS[what] / MB} MB)${ok ? '' : ' OVER'}`);
    if (!ok || Number.isNaN(bytes)) fail(`${what} is ${bytes} bytes, over ${LIMITS[what]}`);
  }
}
console.log(process.exitCode ? 'web sizes: 0 passed, 1 failed' : 'web sizes: 1 passed, 0 failed');
