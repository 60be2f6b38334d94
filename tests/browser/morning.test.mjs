// One classroom morning against the real binaries: the workbench aligns with
// the cloud stand-in, the teacher logs in with the keypad, the data alignment
// runs, the hub lists the cached word banks; then the cloud goes away and the
// classroom keeps working from the cache, also after a restart.
//
// The steps build on each other and run in order; after a failed step the
// rest are skipped.

import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { Stack, TEACHER_PASSWORD, steps, until } from './support/stack.mjs';
import { DEMO_BANKS, countAlignPolls, hubBanks, pressKeys } from './support/pages.mjs';

const stack = new Stack();
let page;
let origin;
const step = steps(stack);

before(async () => {
  await stack.startCloud();
  await stack.startWorkbench();
  origin = stack.workbench.origin;
  page = await stack.newPage();
});

after(() => stack.close());

const sessionFile = () => join(stack.configDir, 'session.json');
function cacheListing() {
  const dir = join(stack.configDir, 'cache', 'files');
  return Object.fromEntries(readdirSync(dir).sort().map((name) => [name, statSync(join(dir, name)).size]));
}

async function openHub() {
  const categories = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/categories');
  await page.goto(`${origin}/lumora/danci/`);
  const answer = await categories;
  return { answer, banks: await hubBanks(page) };
}

// The game page at "/" with its pictures and the word banks, from the cache.
async function checkGamePage() {
  const pictures = new Map();
  const seen = (r) => {
    const path = new URL(r.url()).pathname;
    if (path.startsWith('/assets/neon3d-')) pictures.set(path, r);
  };
  page.on('response', seen);
  try {
    const answer = await page.goto(`${origin}/`);
    assert.equal(answer.status(), 200);
    assert.equal(answer.headers()['x-lumora-cache'], 'local');
    await page.locator('#bankNote', { hasText: '选择一个课堂词库：' }).waitFor();
    const names = await page.locator('#banks button').evaluateAll((bs) => bs.map((b) => b.firstChild.textContent));
    assert.deepEqual(names.slice(0, 3), DEMO_BANKS.map(([name]) => name));
    await until('both game pictures', () => pictures.size === 2, 5000);
    for (const [path, r] of pictures) {
      assert.equal(r.status(), 200, path);
      assert.equal(r.headers()['x-lumora-cache'], 'local', path);
      assert.equal(r.headers()['content-type'], 'image/png', path);
    }
  } finally {
    page.off('response', seen);
  }
}

step('the alignment page fills and enters the home page by itself', async () => {
  const polls = countAlignPolls(page);
  const me = page.waitForResponse((r) => new URL(r.url()).pathname === '/lumora/api/me');
  await page.goto(`${origin}/align/`);
  await page.waitForURL(`${origin}/lumora/`);
  assert.ok(polls.count >= 1, 'the page polled the status');
  const status = await stack.status();
  assert.deepEqual([status.finished, status.ready, status.offline, status.partial], [true, true, false, false],
    JSON.stringify(status));
  assert.ok(status.total > 0 && status.done === status.total, JSON.stringify(status));
  // The cloud's copy of the home page, from the cache, asking the login through the proxy.
  assert.equal(await page.locator('meta[name="corvane-edition"]').getAttribute('content'), 'cloud');
  assert.equal((await me).status(), 401);
  await page.locator('#view-login').waitFor();
  assert.equal(await page.locator('#pin-display').textContent(), '····');
  assert.equal(existsSync(sessionFile()), false, 'no login stored yet');
});

step('the keypad login goes through the proxy, then the data alignment, then the dashboard', async () => {
  await pressKeys(page, TEACHER_PASSWORD);
  assert.equal(await page.locator('#pin-display').textContent(), '●●●●');

  const navigations = [];
  page.on('framenavigated', (f) => { if (f === page.mainFrame()) navigations.push(f.url()); });
  const login = page.waitForRequest((r) => r.method() === 'POST' && r.url().endsWith('/lumora/api/login'));
  await page.locator('#login-button').click();
  const post = await login;
  assert.equal(post.url(), `${origin}/lumora/api/login`, 'the form posts to the workbench');
  assert.equal(post.postData(), `password=${TEACHER_PASSWORD}&next=`);

  await page.locator('#view-dashboard').waitFor({ timeout: 20000 });
  assert.equal(page.url(), `${origin}/lumora/`);
  assert.ok(navigations.includes(`${origin}/align/?phase=data`), navigations.join(' → '));
  // The data-only run: the word banks, the attendance and the pre-class words.
  const status = await stack.status();
  assert.deepEqual([status.finished, status.ready, status.partial, status.done, status.total],
    [true, true, false, 3, 3], JSON.stringify(status));

  const session = JSON.parse(readFileSync(sessionFile(), 'utf8'));
  assert.match(session.value, /^\d{13}\.\w+$/);
  assert.ok(session.expiresUnixMs > Date.now());
  assert.equal(Number(session.value.split('.')[0]), session.expiresUnixMs);
  assert.equal((statSync(sessionFile()).mode & 0o777).toString(8), '600');
});

step('the next visit to the home page passes without another data alignment', async () => {
  const answer = await page.goto(`${origin}/lumora/`);
  assert.equal(answer.request().redirectedFrom(), null);
  await page.locator('#view-dashboard').waitFor();
});

step('the hub lists the word banks that /api/categories answers from the cache', async () => {
  const categories = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/categories');
  await page.locator('a.tile[href="/lumora/danci/"]').click();
  await page.waitForURL(`${origin}/lumora/danci/`);
  const answer = await categories;
  assert.equal(answer.status(), 200);
  assert.equal(answer.headers()['x-lumora-cache'], 'local');
  const names = (await answer.json()).categories.map((bank) => bank.name);
  const banks = await hubBanks(page);
  assert.deepEqual(banks, DEMO_BANKS);
  assert.deepEqual(banks.map(([name]) => name), names);
});

let beforeOffline;

step('with the cloud stopped, cached content still serves', async () => {
  beforeOffline = { files: cacheListing(), session: readFileSync(sessionFile(), 'utf8') };
  const { exit, out } = await stack.stopCloud();
  assert.deepEqual(exit, { code: 0, signal: null });
  assert.match(out, /^corvane-cloud: stopped$/m);

  const home = await page.goto(`${origin}/lumora/`);
  assert.equal(home.status(), 200);
  assert.equal(await page.locator('meta[name="corvane-edition"]').getAttribute('content'), 'cloud');
  assert.equal(await page.title(), 'Zelto · Corvane');

  const hub = await openHub();
  assert.equal(hub.answer.headers()['x-lumora-cache'], 'local');
  assert.deepEqual(hub.banks, DEMO_BANKS);

  await checkGamePage();
});

step('with the cloud stopped, the rest gets the offline page', async () => {
  const host = new URL(stack.cloud.origin).host;
  for (const path of ['/classroom/notice', '/lumora/api/me']) {
    const answer = await page.goto(`${origin}${path}`);
    assert.equal(answer.status(), 502, path);
    assert.equal(await page.title(), '网络暂时不通');
    assert.equal(await page.locator('p').first().textContent(), `这一页需要联网才能从 ${host} 读取。请检查教室网络后再试。`);
    assert.equal(await page.locator('a').getAttribute('href'), '/lumora/');
  }
});

step('nothing is lost: session and cache stay, and a restart offline serves the cache', async () => {
  assert.deepEqual(cacheListing(), beforeOffline.files);
  assert.equal(readFileSync(sessionFile(), 'utf8'), beforeOffline.session);
  assert.ok(existsSync(join(stack.configDir, 'cache', 'manifest.json')));

  assert.deepEqual(await stack.stopWorkbench(), { code: 0, signal: null });
  await stack.startWorkbench();
  origin = stack.workbench.origin;

  await page.goto(`${origin}/align/`);
  await page.locator('#go').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#title').textContent(), '这次没能连上云端');
  await page.waitForURL(`${origin}/lumora/`, { timeout: 6000 });
  const status = await stack.status();
  assert.deepEqual([status.offline, status.ready], [true, true], JSON.stringify(status));

  const hub = await openHub();
  assert.equal(hub.answer.headers()['x-lumora-cache'], 'local');
  assert.deepEqual(hub.banks, DEMO_BANKS);
  await checkGamePage();

  assert.equal(readFileSync(sessionFile(), 'utf8'), beforeOffline.session);
  assert.deepEqual(cacheListing(), beforeOffline.files);
});
