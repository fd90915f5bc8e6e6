// Offline play: every file of one build is cached together under that build's
// version and served from there, network or not. A new build is a new worker
// with a new version: it fetches all of its files first, waits until no page
// of the old version is open, and only then replaces the old cache at once,
// so a page never runs on a mix of two builds.
const VERSION = '__VERSION__';
const FILES = __FILES__;
const CACHE = 'grabbleton-' + VERSION;

self.addEventListener('install', (event) => {
  // Revalidated against the HTTP cache, so a first visit does not download
  // everything twice.
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('grabbleton-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  const url = new URL(req.url);
  // The folder itself, and a host's index.html, are the page.
  const page = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html');
  const key = page ? new Request(new URL('grabbleton.html', url).href) : req;
  // Files fetched only when needed (the intro's still frames) join this
  // version's cache when they first come, so they play offline afterwards.
  const keep = url.pathname.includes('/intro_frames/');
  event.respondWith(
    caches.open(CACHE).then((c) =>
      c.match(key, { ignoreSearch: true }).then(
        (hit) =>
          hit ||
          fetch(req).then((res) => {
            if (keep && res.ok) c.put(req, res.clone());
            return res;
          }),
      ),
    ),
  );
});
