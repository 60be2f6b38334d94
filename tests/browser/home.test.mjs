// The workbench home page and the word-game hub, served by the real workbench
// against the cloud stand-in: the keypad login, the dashboard, the fit to the
// classroom screen, and saving and deleting a word bank through the hub.
//
// CORVANE_SCREENSHOT_DIR, when set, receives screenshots of both pages at
// both screen sizes.

import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { Stack, TEACHER_PASSWORD, steps } from './support/stack.mjs';
import { DEMO_BANKS, hubBanks, pressKeys } from './support/pages.mjs';

const TILES = [
  '/lumora/danci/', '/lumora/bangdan/', '/lumora/puding/', '/lumora/shiji/',
  '/lumora/chuqin/', '/lumora/yingyuan/', '/lumora/shuxie/', '/lumora/shengdan/',
];
const SCREENS = [
  { width: 1920, height: 1080 },
  { width: 1024, height: 768 },
];
const shots = process.env.CORVANE_SCREENSHOT_DIR;

const stack = new Stack();
const step = steps(stack);
let origin;
let page;

before(async () => {
  await stack.startCloud();
  await stack.startWorkbench();
  origin = stack.workbench.origin;
  const status = await stack.alignment();
  assert.equal(status.ready, true, JSON.stringify(status));
  page = await stack.newPage();
});

after(() => stack.close());

const message = () => page.locator('#login-message').textContent();
const display = () => page.locator('#pin-display').textContent();

// The page's content fits the window: nothing reaches past its edges and
// nothing scrolls. Saves a screenshot when asked to.
async function checkFit(target, name) {
  const outside = await target.evaluate(() => {
    const w = window.innerWidth;
    const h = window.innerHeight;
    const out = [];
    if (document.documentElement.scrollWidth > w || document.documentElement.scrollHeight > h) out.push('page scrolls');
    for (const el of document.querySelectorAll('#stage, #stage button, #stage a, #stage input, #stage textarea')) {
      if (!el.checkVisibility()) continue;
      const r = el.getBoundingClientRect();
      if (r.left < -1 || r.top < -1 || r.right > w + 1 || r.bottom > h + 1) {
        out.push(`${el.tagName}#${el.id}.${el.className} ${Math.round(r.left)},${Math.round(r.top)}-${Math.round(r.right)},${Math.round(r.bottom)}`);
      }
    }
    return out;
  });
  assert.deepEqual(outside, [], `${name}: content outside the window`);
  if (shots) {
    mkdirSync(shots, { recursive: true });
    const { width, height } = target.viewportSize();
    await target.screenshot({ path: join(shots, `${name}-${width}x${height}.png`) });
  }
}

async function atEachScreen(path, ready, name) {
  for (const viewport of SCREENS) {
    const other = await stack.newPage(viewport);
    try {
      await other.goto(origin + path);
      await ready(other);
      await checkFit(other, name);
    } finally {
      await other.context().close();
    }
  }
}

step('the login view: keypad display, press lock, field limit, empty and wrong password; fits both screens', async () => {
  await page.goto(`${origin}/lumora/`);
  await page.locator('#view-login').waitFor();
  assert.equal(await display(), '····');
  assert.equal(await message(), '');

  const logins = [];
  page.on('request', (r) => { if (r.url().includes('/lumora/api/login')) logins.push(r.url()); });
  await page.locator('#login-button').click();
  await page.locator('#login-message', { hasText: '请输入密码' }).waitFor();
  assert.deepEqual(logins, [], 'an empty password is not sent');

  // Two presses inside the lock count once, as a board's double tap should.
  await page.locator('.key[data-key="7"]').evaluate((key) => {
    for (let i = 0; i < 2; i++) key.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }));
  });
  assert.equal(await display(), '●');
  await pressKeys(page, ['9', '删除']);
  assert.equal(await page.locator('#password').inputValue(), '7');
  await page.locator('#password').focus();
  await page.keyboard.type('1'.repeat(40));
  assert.equal(await page.locator('#password').inputValue(), `7${'1'.repeat(31)}`, 'at most 32 characters');
  assert.equal(await display(), '●'.repeat(32));
  await pressKeys(page, ['清空']);
  assert.equal(await page.locator('#password').inputValue(), '');
  assert.equal(await display(), '····');

  await pressKeys(page, '1357');
  await page.locator('#login-button').click();
  await page.waitForURL(`${origin}/lumora/?error=1`);
  await page.locator('#view-login').waitFor();
  assert.equal(await message(), '密码不正确，请重试');
  assert.equal(existsSync(join(stack.configDir, 'session.json')), false);

  await atEachScreen('/lumora/', (p) => p.locator('#view-login').waitFor(), 'home-login');
});

step('the home page posts its forms to the workbench and names no upstream origin', async () => {
  const answer = await page.goto(`${origin}/lumora/`);
  const html = await answer.text();
  for (const text of [stack.cloud.origin, 'classroom.zeltolumora.com', 'upgrade-insecure-requests']) {
    assert.equal(html.includes(text), false, `the home page holds ${text}`);
  }
  const actions = await page.evaluate(() => [
    document.getElementById('login-form').action,
    document.getElementById('logout-form').action,
  ]);
  assert.deepEqual(actions, [`${origin}/lumora/api/login`, `${origin}/lumora/api/logout`]);
});

step('the right password shows the dashboard with its eight tiles', async () => {
  await page.goto(`${origin}/lumora/`);
  await page.locator('#view-login').waitFor();
  await pressKeys(page, TEACHER_PASSWORD);
  await page.locator('#login-button').click();
  await page.locator('#view-dashboard').waitFor({ timeout: 20000 });
  assert.equal(page.url(), `${origin}/lumora/`);
  assert.equal(await page.locator('#view-login').isVisible(), false);

  const tiles = await page.locator('a.tile').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
  assert.deepEqual(tiles, TILES);
  for (const a of await page.locator('a.tile').all()) assert.ok(await a.isVisible());
  assert.ok(await page.locator('#fullscreen').isVisible());
  assert.ok(await page.locator('#logout-form button[type="submit"]').isVisible());

  await page.locator('a.tile[href="/lumora/danci/"]').click();
  await page.waitForURL(`${origin}/lumora/danci/`);
  assert.equal(await page.title(), '单词游戏 · Zelto');
});

step('next leads only to classroom pages', async () => {
  const cases = [
    ['/lumora/danci/', `${origin}/lumora/danci/`],
    ['/lumora/api/x', null],
    ['//x', null],
    ['/lumora/../lumora/danci/', null],
  ];
  for (const [next, lands] of cases) {
    const start = `${origin}/lumora/?next=${encodeURIComponent(next)}`;
    await page.goto(start);
    if (lands) {
      await page.waitForURL(lands);
    } else {
      await page.locator('#view-dashboard').waitFor();
      assert.equal(page.url(), start, next);
    }
  }
});

step('the dashboard and the hub fit 1920×1080 and 1024×768', async () => {
  await atEachScreen('/lumora/', (p) => p.locator('#view-dashboard').waitFor(), 'home-dashboard');
  await atEachScreen('/lumora/danci/', async (p) => assert.deepEqual(await hubBanks(p), DEMO_BANKS), 'hub');
});

const BANK = '四年级 Weather 天气';
const cloudBanks = async () => JSON.parse((await stack.cloudGet('/api/categories')).body).categories;

step('a new bank is saved through the hub and deleted again', async () => {
  await page.goto(`${origin}/lumora/danci/`);
  assert.deepEqual(await hubBanks(page), DEMO_BANKS);
  await page.locator('#new-bank').click();
  await page.locator('#bank-name').fill(BANK);
  await page.locator('#bank-words').fill('English, Chinese\nsun, 太阳\nrain - 雨\nsnow\t雪\n[wind, 风]\nSun, 太阳\n');
  await page.locator('#save-bank').click();
  await page.locator('#panel-message', { hasText: '已保存到共用课堂词库，各单词游戏都可以选用。' }).waitFor();
  // The message comes first; the list is read again after it, with the saved bank picked.
  await page.locator('#bank-list [aria-pressed="true"]', { hasText: BANK }).waitFor();
  assert.deepEqual(await hubBanks(page), [...DEMO_BANKS, [BANK, '4 个单词']]);
  const saved = (await cloudBanks()).find((b) => b.name === BANK);
  assert.deepEqual(saved.words, [['sun', '太阳'], ['rain', '雨'], ['snow', '雪'], ['wind', '风']]);

  await page.locator('#delete-bank').click();
  await page.locator('#confirm').waitFor();
  assert.match(await page.locator('#confirm-text').textContent(), new RegExp(`「${BANK}」`));
  await page.locator('#confirm-yes').click();
  await page.locator('#panel-message', { hasText: '词库已从云端删除。' }).waitFor();
  assert.deepEqual((await cloudBanks()).map((b) => b.name), DEMO_BANKS.map(([n]) => n));
});

// The delete passes through the proxy, which must drop the cached list so the
// hub's next read does not come from a stale cache.
step('after the delete, the hub and /api/categories no longer list the bank', async () => {
  const answer = await page.request.get(`${origin}/api/categories`);
  assert.deepEqual((await answer.json()).categories.map((b) => b.name), DEMO_BANKS.map(([n]) => n),
    `answered with X-Lumora-Cache ${answer.headers()['x-lumora-cache']}`);
  assert.deepEqual(await hubBanks(page), DEMO_BANKS);
});

step('after a logout elsewhere, a save asks the teacher to log in first', async () => {
  await page.goto(`${origin}/lumora/danci/`);
  const banks = await hubBanks(page);
  assert.deepEqual(banks.slice(0, 3), DEMO_BANKS);

  const home = await stack.newPage();
  try {
    await home.goto(`${origin}/lumora/`);
    await home.locator('#view-dashboard').waitFor();
    const logout = home.waitForRequest((r) => r.method() === 'POST' && r.url().endsWith('/lumora/api/logout'));
    await home.locator('#logout-form button[type="submit"]').click();
    assert.equal((await logout).url(), `${origin}/lumora/api/logout`);
    await home.locator('#view-login').waitFor();
  } finally {
    await home.context().close();
  }

  await page.locator('#bank-list li button').first().click();
  await page.locator('#save-bank').click();
  await page.locator('#panel-message', { hasText: '请先返回工作台登录，再上传词库。' }).waitFor();
  assert.deepEqual(await hubBanks(page), banks);
  assert.equal((await cloudBanks())[0].revision, 1, 'nothing was saved');
});
