import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { MESSAGES, SITE_HOME, applyKey, loginMessage, maskPassword, safeNext } from '../pages/lumora/login.mjs';

describe('the home page login', () => {
  test('a next value is followed only into classroom pages', () => {
    const cases = [
      ['/lumora/danci/', '/lumora/danci/'],
      ['/lumora/chuqin/app/?v=preclass10', '/lumora/chuqin/app/?v=preclass10'],
      ['/lumora/', '/lumora/'],
      ['/lumora', ''],
      ['/lumora/api/x', ''],
      ['/lumora/api/', ''],
      ['//x', ''],
      ['/lumora//evil.example', ''],
      ['/lumora/danci/../api/me', ''],
      ['/lumora/..', ''],
      ['https://evil.example/lumora/', ''],
      ['/lumoraX/', ''],
      ['', ''],
      [null, ''],
    ];
    for (const [value, expected] of cases) assert.equal(safeNext(value), expected, String(value));
  });

  test('the keypad edits the same value as the field, up to 32 characters', () => {
    let value = '';
    for (const key of ['1', '2', '3', '删除', '4']) value = applyKey(value, key);
    assert.equal(value, '124');
    assert.equal(applyKey(value, '清空'), '');
    assert.equal(applyKey('', '删除'), '');
    assert.equal(applyKey('ab', 'x'), 'ab');
    const full = '9'.repeat(32);
    assert.equal(applyKey(full, '1'), full);
    assert.equal(applyKey(full.slice(1), '1'), `${full.slice(1)}1`);
  });

  test('the display shows four small dots when empty, one dot per character otherwise', () => {
    assert.equal(maskPassword(''), '····');
    assert.equal(maskPassword('7'), '●');
    assert.equal(maskPassword('pass word'), '●'.repeat(9));
  });

  test('the message follows the check and the query', () => {
    const q = (text) => new URLSearchParams(text);
    assert.equal(loginMessage({ failed: true, query: q('error=1') }), MESSAGES.noConnection);
    assert.equal(loginMessage({ failed: false, query: q('error=1&ok=1') }), '密码不正确，请重试');
    assert.equal(
      loginMessage({ failed: false, query: q('ok') }),
      '登录状态没有保存下来，请改用地址栏带锁的网址再试一次：https://classroom.zeltolumora.com/lumora/',
    );
    assert.equal(loginMessage({ failed: false, query: q('next=/lumora/danci/') }), '');
    assert.ok(SITE_HOME.endsWith('/lumora/'));
  });
});
