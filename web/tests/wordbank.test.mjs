import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { bankArray, deleteBank, readBanks, saveBank } from '../shared/wordbank.mjs';

const four = [['apple', '苹果'], ['pear', '梨'], ['plum', '李子'], ['fig', '无花果']];

describe('reading the cloud list', () => {
  test('both answer forms give the same banks', () => {
    const banks = [{ id: 'a', name: 'Fruit', words: four }];
    const plain = readBanks(banks);
    for (const answer of [{ categories: banks }, { data: banks }, { list: banks }]) {
      assert.deepEqual(readBanks(answer), plain);
    }
    assert.equal(plain[0].words.length, 4);
  });

  test('the first non-empty member holds the banks', () => {
    const inList = [{ id: 'l', words: four }];
    assert.deepEqual(bankArray({ categories: [], list: inList }), inList);
    assert.deepEqual(bankArray({ categories: [], data: 'x', list: inList }), inList);
    assert.deepEqual(bankArray({ data: [{ id: 'd' }], list: inList }), [{ id: 'd' }]);
    for (const answer of [null, 'text', 3, {}, { categories: [] }, { categories: {} }]) {
      assert.deepEqual(readBanks(answer), []);
    }
  });

  test('absent members fall back by the bank index', () => {
    const [first, second, third] = readBanks([
      { words: four },
      { id: 0, name: '  ', items: four, revision: '7' },
      { id: '', name: ' Fruit ', list: four, revision: 4 },
    ]);
    assert.deepEqual([first.id, first.name, first.revision], ['c-0', '词库 1', 1]);
    assert.deepEqual([second.id, second.name, second.revision], [0, '词库 2', 1]);
    assert.deepEqual([third.id, third.name, third.revision], ['c-2', 'Fruit', 4]);
  });

  test('words wins over items and list; a bank without pairs is skipped', () => {
    const banks = readBanks([
      { id: 'w', words: [['one', '一']], items: [['two', '二']], list: [['three', '三']] },
      { id: 'i', words: 'not a list', items: [['two', '二']] },
      { id: 'none', name: 'no pairs' },
      { id: 'empty', words: [['', '空'], { zh: '只有中文' }] },
      'not a bank',
    ]);
    assert.deepEqual(banks.map((bank) => [bank.id, bank.words]), [
      ['w', [['one', '一']]],
      ['i', [['two', '二']]],
    ]);
  });

  test('pairs in both forms, trimmed, first non-empty member in order', () => {
    const [bank] = readBanks([
      {
        id: 1,
        words: [
          ['  apple ', ' 苹果  '],
          { en: ' ', english: 'banana', word: 'ignored', zh: '', chinese: ' 香蕉 ', meaning: 'ignored' },
          { word: 'cherry', meaning: '樱桃' },
          { english: 'date' },
          [' '],
          42,
        ],
      },
    ]);
    assert.deepEqual(bank.words, [
      ['apple', '苹果'],
      ['banana', '香蕉'],
      ['cherry', '樱桃'],
      ['date', ''],
    ]);
  });

  test('the hub also drops pairs without Chinese, and a bank left empty', () => {
    const banks = readBanks(
      [
        { id: 'a', words: [['apple', '苹果'], ['date', ''], { en: 'fig' }] },
        { id: 'b', words: [['kiwi', ' ']] },
      ],
      { requireChinese: true },
    );
    assert.deepEqual(banks.map((bank) => [bank.id, bank.words]), [['a', [['apple', '苹果']]]]);
  });

  test('a repeated English word keeps its first pair, compared in lower case', () => {
    const [bank] = readBanks([{ words: [['Apple', '苹果'], ['APPLE ', '苹果公司'], ['pear', '梨'], ['apple', '又一个']] }]);
    assert.deepEqual(bank.words, [['Apple', '苹果'], ['pear', '梨']]);
  });
});

function fakeFetch(status, body) {
  const calls = [];
  const fetchImpl = async (url, init = {}) => {
    calls.push({ url, init });
    if (status === 'offline') throw new TypeError('Failed to fetch');
    return {
      ok: status >= 200 && status < 300,
      status,
      json: async () => (typeof body === 'string' ? JSON.parse(body) : body),
    };
  };
  return { fetchImpl, calls };
}

describe('saving and deleting banks', () => {
  test('a new bank is posted without id and revision; a replacement carries both', async () => {
    const fresh = fakeFetch(200, { id: 'n1' });
    assert.deepEqual(await saveBank(fresh.fetchImpl, { name: 'Fruit', words: four }), { ok: true, id: 'n1' });
    assert.equal(fresh.calls[0].url, '/api/categories');
    assert.equal(fresh.calls[0].init.method, 'POST');
    assert.equal(fresh.calls[0].init.credentials, 'same-origin');
    assert.deepEqual(JSON.parse(fresh.calls[0].init.body), { name: 'Fruit', words: four });

    const replace = fakeFetch(200, { id: 7 });
    await saveBank(replace.fetchImpl, { name: 'Fruit', words: four, id: 7, revision: 3 });
    assert.deepEqual(JSON.parse(replace.calls[0].init.body), { name: 'Fruit', words: four, id: 7, revision: 3 });
  });

  test('save outcomes', async () => {
    const cases = [
      [200, { id: 'x' }, { ok: true, id: 'x' }],
      [200, { saved: true }, { ok: false, status: 200, error: '' }],
      [200, [{ id: 'x' }], { ok: false, status: 200, error: '' }],
      [409, { error: ' 词库已被修改 ' }, { ok: false, status: 409, error: '词库已被修改' }],
      [401, { error: 'unauthorized' }, { ok: false, status: 401, error: 'unauthorized' }],
      [502, '<html>bad gateway', { ok: false, status: 502, error: '' }],
      ['offline', null, { ok: false, status: 0, error: '' }],
    ];
    for (const [status, body, expected] of cases) {
      const { fetchImpl } = fakeFetch(status, body);
      assert.deepEqual(await saveBank(fetchImpl, { name: 'n', words: four }), expected, `status ${status}`);
    }
  });

  test('delete escapes the id and takes any JSON as success', async () => {
    const done = fakeFetch(200, null);
    assert.deepEqual(await deleteBank(done.fetchImpl, 'a b/c?'), { ok: true });
    assert.equal(done.calls[0].url, '/api/categories/a%20b%2Fc%3F');
    assert.equal(done.calls[0].init.method, 'DELETE');

    const cases = [
      [200, '', { ok: false, status: 200, error: '' }],
      [404, { error: '不存在' }, { ok: false, status: 404, error: '不存在' }],
      ['offline', null, { ok: false, status: 0, error: '' }],
    ];
    for (const [status, body, expected] of cases) {
      const { fetchImpl } = fakeFetch(status, body);
      assert.deepEqual(await deleteBank(fetchImpl, 5), expected, `status ${status}`);
    }
  });
});
