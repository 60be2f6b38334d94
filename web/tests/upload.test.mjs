import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { UPLOAD_MESSAGES, deleteMessage, saveMessage, saveTarget } from '../pages/lumora-danci/upload.mjs';

const banks = [
  { id: 'a', name: 'Fruit', revision: 3, words: [] },
  { id: 0, name: ' Animals ', revision: 1, words: [] },
];

describe('the upload panel', () => {
  test('a save replaces the picked bank, else the one with the same name in any case', () => {
    assert.deepEqual(saveTarget(banks, 'a', 'Something else'), { id: 'a', revision: 3 });
    assert.deepEqual(saveTarget(banks, null, 'fRUIT'), { id: 'a', revision: 3 });
    assert.deepEqual(saveTarget(banks, null, 'animals'), { id: 0, revision: 1 });
    assert.deepEqual(saveTarget(banks, 0, 'Fruit'), { id: 0, revision: 1 });
    assert.equal(saveTarget(banks, null, 'Colours'), null);
    assert.equal(saveTarget(banks, 'gone', 'Colours'), null);
  });

  test('messages after saving and deleting', () => {
    const cases = [
      [saveMessage, { ok: true, id: 'a' }, '已保存到共用课堂词库，各单词游戏都可以选用。'],
      [saveMessage, { ok: false, status: 409, error: '版本冲突' }, '版本冲突'],
      [saveMessage, { ok: false, status: 500, error: '' }, '云端保存失败'],
      [saveMessage, { ok: false, status: 0, error: '' }, '云端保存失败'],
      [saveMessage, { ok: false, status: 401, error: 'unauthorized' }, '请先返回工作台登录，再上传词库。'],
      [deleteMessage, { ok: true }, '词库已从云端删除。'],
      [deleteMessage, { ok: false, status: 404, error: '不存在' }, '不存在'],
      [deleteMessage, { ok: false, status: 502, error: '' }, '删除失败'],
      [deleteMessage, { ok: false, status: 401, error: '' }, UPLOAD_MESSAGES.loginFirst],
    ];
    for (const [message, outcome, text] of cases) assert.equal(message(outcome), text, JSON.stringify(outcome));
  });
});
