// A static file server for the web build, on 127.0.0.1 only: no listing,
// nothing outside the folder. Used by the browser test, and on its own to
// play the web build locally:
//
//   node serve.mjs [build-web folder or its site/] [port]     (default port 8080)
import { createServer } from 'node:http';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.ttf': 'font/ttf',
  '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

// A static server for the build folder only: no listing, nothing outside it.
export function serve(root, port = 0) {
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    // A hosting folder (make web) has the page as index.html.
    if (path === '/') path = existsSync(join(root, 'index.html')) ? '/index.html' : '/grabbleton.html';
    const file = resolve(root, '.' + path);
    if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    // Every file may be kept, but is checked again on each use (an ETag
    // answer of 304 costs no body): a new build is seen at once, an
    // unchanged one is not downloaded again. The service worker keeps the
    // copies for offline play.
    const st = statSync(file);
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: etag,
    };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    res.writeHead(200, { ...headers, 'Content-Length': st.size });
    res.end(req.method === 'HEAD' ? undefined : readFileSync(file));
  });
  return new Promise((ok, bad) => {
    server.once('error', bad);
    server.listen(port, '127.0.0.1', () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = dirname(fileURLToPath(import.meta.url));
  const root = resolve(process.argv[2] || join(here, '..', '..', 'build-web'));
  const port = Number(process.argv[3] || process.env.PORT || 8080);
  if (!existsSync(join(root, 'index.html')) && !existsSync(join(root, 'grabbleton.html'))) {
    console.error(`no web build in ${root} (run make web)`);
    process.exit(1);
  }
  const server = await serve(root, port);
  console.log(`Grabbleton web build at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
