// The alignment page in headless Chromium, served from its source file next
// to a scripted status, retry and host-update route.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const pageFile = fileURLToPath(new URL('../../src/align/page/align.html', import.meta.url));
const html = readFileSync(pageFile);

const RUNNING_MSG = '请稍等。对齐完成前先不要进入课堂，这样上课时打开游戏和出勤就不用再下载。';
const UPDATE_MSG = '程序有新版本。现在更新会关闭并重新打开。正在上课请先进入课堂，下次再更新。';

function status(fields) {
  return {
    phase: 'running', done: 0, total: 0, label: '', message: '',
    offline: false, finished: false, partial: false, ready: false, hostNewer: false,
    ...fields,
  };
}
const finishedReady = (fields) =>
  status({ phase: 'ready', done: 5, total: 5, label: '课堂内容已经对齐', finished: true, ready: true, ...fields });

// What the fake workbench answers and what it saw. `next` gives the answer to
// the next status poll: an object (sent as JSON), a string (sent as is) or
// null (the answer breaks off).
const fake = {
  next: () => status({}),
  polls: [],
  posts: [],
  entered: [],
  enterDelay: 0,  // ms before the classroom answers, to keep a navigation pending
  reset(next) {
    this.next = next;
    this.enterDelay = 0;
    this.polls = [];
    this.posts = [];
    this.entered = [];
  },
};

const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/align/' || url.pathname === '/align') {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(html);
  } else if (url.pathname === '/lumora/desktop/align') {
    fake.polls.push(Date.now());
    const answer = fake.next(fake.polls.length);
    if (answer === null) {
      // Cut short after the head: the request fails and the browser does not
      // retry it, as it would a connection dropped before any answer.
      res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': '100' });
      res.write('{"phase":', () => req.socket.destroy());
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(typeof answer === 'string' ? answer : JSON.stringify(answer));
  } else if (url.pathname === '/lumora/desktop/align-retry' || url.pathname === '/lumora/desktop/host-update') {
    fake.posts.push({ method: req.method, path: url.pathname, at: Date.now() });
    res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
    res.end('{"ok":true}');
  } else if (url.pathname === '/lumora/') {
    fake.entered.push(Date.now());
    setTimeout(() => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><title>classroom</title><p id="home">home</p>');
    }, fake.enterDelay);
  } else {
    res.writeHead(404);
    res.end();
  }
});

let browser;
let origin;

before(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  // Each launch runs on a fresh temporary profile.
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server.close();
});

// One tab for the whole file: each test loads the page afresh, after a blank
// page has ended the previous one's polling.
let tab;
async function open(next, path = '/align/') {
  if (!tab) tab = await (await browser.newContext({ viewport: { width: 1920, height: 1080 } })).newPage();
  await tab.goto('about:blank');
  fake.reset(next);
  await tab.goto(origin + path);
  return { page: tab, close: async () => {} };
}

async function view(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const shown = (id) => $(id).checkVisibility();
    return {
      title: $('title').textContent,
      count: $('count').textContent,
      msg: $('msg').textContent,
      bar: $('bar').style.width,
      actions: shown('actions'),
      go: shown('go'),
      retry: shown('retry'),
      upd: shown('upd'),
    };
  });
}

const until = async (what, check, ms = 5000) => {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

test('polls every 400 ms while a run is on and shows the label with the counts', async () => {
  const { page, close } = await open(() => status({ done: 3, total: 12, label: '正在对齐：单词游戏' }));
  try {
    await until('six polls', () => fake.polls.length >= 6);
    const gaps = fake.polls.slice(1).map((t, i) => t - fake.polls[i]);
    for (const gap of gaps) assert.ok(gap >= 380, `poll gap ${gap} ms`);
    const mean = gaps.reduce((a, b) => a + b) / gaps.length;
    assert.ok(mean < 520, `mean poll gap ${mean} ms`);
    assert.deepEqual(await view(page), {
      title: '正在与云端对齐…', count: '正在对齐：单词游戏\u30003 / 12', msg: RUNNING_MSG, bar: '25%',
      actions: false, go: false, retry: false, upd: false,
    });
  } finally {
    await close();
  }
});

test('rounds halves up, clamps the bar, and without a total shows the label alone', async () => {
  const cases = [
    [status({ done: 1, total: 8, label: 'a' }), '13%', 'a\u30001 / 8'],
    [status({ done: 9, total: 4, label: 'b' }), '100%', 'b\u30009 / 4'],
    [status({ done: 2, total: 0, label: 'c' }), '0%', 'c'],
    [status({ done: 0, total: 0, label: '' }), '0%', '正在与云端对齐…'],
  ];
  let current = cases[0][0];
  const { page, close } = await open(() => current);
  try {
    for (const [s, bar, count] of cases) {
      current = s;
      const seen = fake.polls.length;
      await until('a poll of the new status', () => fake.polls.length >= seen + 2);
      const v = await view(page);
      assert.equal(v.bar, bar, JSON.stringify(s));
      assert.equal(v.count, count);
    }
  } finally {
    await close();
  }
});

test('a failed or unreadable status keeps the page polling, unreadable text after 500 ms', async () => {
  const answers = [null, 'not json', '', status({ done: 1, total: 2, label: 'x' })];
  const { page, close } = await open((n) => answers[Math.min(n, answers.length) - 1]);
  try {
    await until('five polls', () => fake.polls.length >= 5);
    const gaps = fake.polls.slice(1).map((t, i) => t - fake.polls[i]);
    assert.ok(gaps[0] >= 380 && gaps[0] < 700, `after a failed request ${gaps[0]} ms`);
    assert.ok(gaps[1] >= 480 && gaps[1] < 800, `after text that is not JSON ${gaps[1]} ms`);
    assert.ok(gaps[2] >= 380 && gaps[2] < 700, `after an empty answer ${gaps[2]} ms`);
    const v = await view(page);
    assert.equal(v.title, '正在与云端对齐…');
    assert.equal(v.count, 'x\u30001 / 2');
  } finally {
    await close();
  }
});

test('enters the classroom by itself once a run finished ready, replacing the page in history', async () => {
  let n = 0;
  const { page, close } = await open(() => (++n < 3 ? status({ done: n, total: 5, label: 'x' }) : finishedReady({})));
  try {
    await page.waitForURL(origin + '/lumora/', { timeout: 5000 });
    assert.equal(fake.entered.length, 1);
    assert.equal(fake.polls.length, 3, 'polling stops with the final state');
    await page.goBack();
    assert.notEqual(page.url(), origin + '/align/', 'the alignment page left no history entry');
  } finally {
    await close();
  }
});

test('not ready shows only the retry button, and a retry resumes polling until the classroom opens', async () => {
  let phase = 'failed';
  const failed = status({
    phase: 'ready', done: 3, total: 7, label: '云端对齐没有完成', finished: true, partial: true, hostNewer: true,
  });
  const { page, close } = await open(() =>
    phase === 'failed' ? failed : phase === 'again' ? status({ label: '正在读取课堂清单' }) : finishedReady({}));
  try {
    await page.locator('#retry').waitFor({ state: 'visible' });
    assert.deepEqual(await view(page), {
      title: '云端对齐没有完成', count: '云端对齐没有完成\u30003 / 7',
      msg: 'vivu的画面还没有保存到本机，先不要进入课堂。', bar: '100%',
      actions: true, go: false, retry: true, upd: false,
    });
    const polls = fake.polls.length;
    await page.waitForTimeout(1000);
    assert.equal(fake.polls.length, polls, 'no polling while waiting for the teacher');
    assert.equal(fake.entered.length, 0);

    phase = 'again';
    await page.locator('#retry').click();
    await until('the retry post', () => fake.posts.length === 1);
    assert.deepEqual(fake.posts.map((p) => [p.method, p.path]), [['POST', '/lumora/desktop/align-retry']]);
    await until('polling again', () => fake.polls.length >= polls + 2);
    const v = await view(page);
    assert.equal(v.title, '正在与云端对齐…');
    assert.equal(v.actions, false);

    phase = 'ready';
    await page.waitForURL(origin + '/lumora/', { timeout: 5000 });
  } finally {
    await close();
  }
});

test('a message from the status replaces the default text', async () => {
  const { page, close } = await open(() =>
    status({ phase: 'ready', finished: true, label: '云端对齐没有完成', message: '清单状态 503' }));
  try {
    await page.locator('#retry').waitFor({ state: 'visible' });
    assert.equal((await view(page)).msg, '清单状态 503');
  } finally {
    await close();
  }
});

test('offline with the content ready enters after 2.5 s unless the teacher clicks first', async () => {
  const offline = status({
    phase: 'offline', done: 1, total: 1, label: '这次没能连上云端', offline: true, finished: true, ready: true,
    hostNewer: true,
  });
  let { page, close } = await open(() => offline);
  try {
    await page.locator('#go').waitFor({ state: 'visible' });
    assert.deepEqual(await view(page), {
      title: '这次没能连上云端', count: '这次没能连上云端\u30001 / 1', msg: '将使用本机上一次保存的课堂内容。',
      bar: '100%', actions: true, go: true, retry: false, upd: false,
    });
    await page.waitForURL(origin + '/lumora/', { timeout: 5000 });
    const waited = fake.entered[0] - fake.polls[0];
    assert.ok(waited >= 2450 && waited < 3300, `entered ${waited} ms after the status was sent`);
    assert.equal(fake.entered.length, 1);
    assert.equal(fake.polls.length, 1);
  } finally {
    await close();
  }

  // The classroom answers slowly, so the page is still there when its timer
  // fires after the click.
  ({ page, close } = await open(() => offline));
  fake.enterDelay = 3500;
  try {
    await page.locator('#go').waitFor({ state: 'visible' });
    await page.locator('#go').click();
    await until('the click to navigate', () => fake.entered.length >= 1, 1000);
    await page.waitForURL(origin + '/lumora/', { timeout: 6000 });
    await page.waitForTimeout(500);
    assert.equal(fake.entered.length, 1, 'a click and the timer navigate once');
  } finally {
    await close();
  }
});

test('offline without the content offers only the retry button', async () => {
  const { page, close } = await open(() =>
    status({ phase: 'offline', done: 1, total: 1, label: '这次没能连上云端', offline: true, finished: true, partial: true,
      message: 'vivu的画面还没有保存到本机，先不要进入课堂。' }));
  try {
    await page.locator('#retry').waitFor({ state: 'visible' });
    const v = await view(page);
    assert.equal(v.title, '这次没能连上云端');
    assert.equal(v.msg, 'vivu的画面还没有保存到本机，先不要进入课堂。');
    assert.deepEqual([v.actions, v.go, v.retry, v.upd], [true, false, true, false]);
    await page.waitForTimeout(3000);
    assert.equal(fake.entered.length, 0);
  } finally {
    await close();
  }
});

test('the data-only run shows its reset label alone, then its counts, then returns to the classroom', async () => {
  let n = 0;
  const { page, close } = await open(() => {
    n++;
    if (n <= 2) return status({ label: '正在与云端对齐…' });
    if (n <= 4) return status({ done: 1, total: 3, label: '正在对齐：出勤数据' });
    return finishedReady({ done: 3, total: 3 });
  }, '/align/?phase=data');
  try {
    await until('the first poll', () => fake.polls.length >= 1);
    await page.waitForFunction(() => document.getElementById('msg').textContent !== '');
    assert.deepEqual(await view(page), {
      title: '正在与云端对齐…', count: '正在与云端对齐…', msg: RUNNING_MSG, bar: '0%',
      actions: false, go: false, retry: false, upd: false,
    });
    await until('the counting polls', () => fake.polls.length >= 3);
    await page.waitForFunction(() => document.getElementById('count').textContent.includes('/'));
    const v = await view(page);
    assert.equal(v.count, '正在对齐：出勤数据\u30001 / 3');
    assert.equal(v.bar, '33%');
    await page.waitForURL(origin + '/lumora/', { timeout: 5000 });
  } finally {
    await close();
  }
});

test('a newer host is offered beside the enter button and the update texts follow a click', async () => {
  const { page, close } = await open(() => finishedReady({ hostNewer: true }));
  try {
    await page.locator('#upd').waitFor({ state: 'visible' });
    assert.deepEqual(await view(page), {
      title: '课堂内容已经对齐', count: '课堂内容已经对齐\u30005 / 5', msg: UPDATE_MSG, bar: '100%',
      actions: true, go: true, retry: false, upd: true,
    });
    await page.waitForTimeout(800);
    assert.equal(fake.entered.length, 0, 'the teacher chooses');

    await page.locator('#upd').click();
    await until('the update post', () => fake.posts.length === 1);
    assert.deepEqual(fake.posts.map((p) => [p.method, p.path]), [['POST', '/lumora/desktop/host-update']]);
    await page.waitForFunction(() => document.getElementById('title').textContent === '正在更新程序…');
    assert.equal((await view(page)).msg, '程序会关闭并重新打开。如果系统询问是否允许，请点允许。');
  } finally {
    await close();
  }
});

test('a partial run shows the update button only with a newer host', async () => {
  for (const hostNewer of [false, true]) {
    const { page, close } = await open(() => finishedReady({ partial: true, hostNewer }));
    try {
      await page.locator('#go').waitFor({ state: 'visible' });
      const v = await view(page);
      assert.equal(v.title, '还有几项没有对齐');
      assert.equal(v.msg, '必需的画面已经在本机。');
      assert.deepEqual([v.actions, v.go, v.retry, v.upd], [true, true, false, hostNewer]);
    } finally {
      await close();
    }
  }
});

test('after a failed run and a retry, a newer host still brings back the update button', async () => {
  let ok = false;
  const { page, close } = await open(() =>
    ok ? finishedReady({ hostNewer: true }) : status({ phase: 'ready', finished: true, label: '云端对齐没有完成' }));
  try {
    await page.locator('#retry').waitFor({ state: 'visible' });
    ok = true;
    await page.locator('#retry').click();
    await page.locator('#upd').waitFor({ state: 'visible', timeout: 5000 });
    const v = await view(page);
    assert.equal(v.msg, UPDATE_MSG);
    assert.deepEqual([v.go, v.retry, v.upd], [true, false, true]);
  } finally {
    await close();
  }
});
