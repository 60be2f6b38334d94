// The built documents as the workbench will serve them: self-contained, and with the
// upstream origin only where the host's rewriting removes it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

const UPSTREAM = 'classroom.zeltolumora.com';
const CSP = '<meta http-equiv="Content-Security-Policy" content="upgrade-insecure-requests">';
const out = mkdtempSync(join(tmpdir(), 'corvane-pages-'));
const pages = {};

// What the host does to every built-in page, short of adding its fit block.
function served(html) {
  let text = html;
  for (const form of [`https://www.${UPSTREAM}`, `http://www.${UPSTREAM}`, `https://${UPSTREAM}`, `http://${UPSTREAM}`]) {
    text = text.split(form).join('');
  }
  return text.split(CSP).join('');
}

const hrefs = (html) => [...html.matchAll(/\bhref="([^"]*)"/g)].map((m) => m[1]);

before(() => {
  execFileSync(process.execPath, [join(import.meta.dirname, '..', 'build.mjs'), '--out', out], { stdio: 'pipe' });
  for (const name of ['lumora', 'lumora-danci']) pages[name] = readFileSync(join(out, `${name}.html`), 'utf8');
});
after(() => rmSync(out, { recursive: true, force: true }));

describe('built pages', () => {
  test('each is one document with inline styles and script, and a closing body tag', () => {
    for (const [name, html] of Object.entries(pages)) {
      assert.match(html, /^<!doctype html>/i, name);
      assert.match(html, /<style>[^]+<\/style>/, name);
      assert.match(html, /<script>[^]+<\/script>\s*<\/body>/, name);
      assert.doesNotMatch(html, /<script[^>]+src=|<link[^>]+stylesheet|inline:(style|script)/, name);
    }
    assert.match(pages.lumora, /<title>Zelto · Corvane<\/title>/);
    assert.match(pages['lumora-danci'], /<title>单词游戏 · Zelto<\/title>/);
    // Texts set by the scripts stay readable (not escaped) in the built file.
    assert.ok(pages.lumora.includes('无法连接登录服务，请检查网络后重试'));
    assert.ok(pages['lumora-danci'].includes('请先填写或上传词汇，每行一组：英文, 中文。'));
  });

  test('served, the pages reach only root-relative addresses on the local server', () => {
    for (const [name, html] of Object.entries(pages)) {
      const text = served(html);
      assert.ok(!text.includes(UPSTREAM), `${name} still names the upstream host`);
      assert.doesNotMatch(text, /(src|href|action)="(https?:)?\/\//, name);
      for (const link of hrefs(text)) assert.match(link, /^\/lumora\//, `${name}: ${link}`);
    }
  });

  test('the home page forms post to the local login and logout after rewriting', () => {
    const html = pages.lumora;
    assert.ok(html.includes(CSP));
    assert.ok(html.includes(`action="https://${UPSTREAM}/lumora/api/login"`));
    assert.ok(html.includes(`action="https://${UPSTREAM}/lumora/api/logout"`));
    const text = served(html);
    const login = /<form id="login-form"[^>]*>([^]*?)<\/form>/.exec(text);
    assert.match(login[0], /method="post" action="\/lumora\/api\/login" accept-charset="UTF-8"/);
    assert.deepEqual([...login[1].matchAll(/<input[^>]*name="([^"]+)"/g)].map((m) => m[1]), ['password', 'next']);
    assert.match(text, /maxlength="32"/);
    const logout = /<form id="logout-form"[^>]*>([^]*?)<\/form>/.exec(text);
    assert.match(logout[0], /method="post" action="\/lumora\/api\/logout"/);
    assert.doesNotMatch(logout[1], /<input/);
    assert.ok(text.includes('登录状态没有保存下来，请改用地址栏带锁的网址再试一次：'));
    assert.ok(text.includes('"/lumora/"') || text.includes("'/lumora/'") || text.includes('`/lumora/`'));
  });

  test('the dashboard has its eight tiles and the hub its seven games', () => {
    assert.deepEqual(hrefs(pages.lumora), [
      '/lumora/danci/',
      '/lumora/bangdan/',
      '/lumora/puding/',
      '/lumora/shiji/',
      '/lumora/chuqin/',
      '/lumora/yingyuan/',
      '/lumora/shuxie/',
      '/lumora/shengdan/',
    ]);
    assert.deepEqual(hrefs(pages['lumora-danci']), [
      '/lumora/',
      '/lumora/danci/spelling-bee/',
      '/lumora/danci/qianxian/',
      '/lumora/danci/shouta/',
      '/lumora/danci/pinxie/',
      '/lumora/danci/huayuan/',
      '/lumora/danci/hangman/',
      '/lumora/danci/buquan/',
    ]);
  });

  test('the pages avoid the class names that the host fit block restyles', () => {
    for (const [name, html] of Object.entries(pages)) {
      assert.doesNotMatch(html, /class="[^"]*\b(word|options|bar)\b/, name);
    }
  });
});
