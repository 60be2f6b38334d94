import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createStorage } from '../shared/storage.mjs';

function memoryBacking({ failWrites = false } = {}) {
  const data = new Map();
  return {
    data,
    getItem: (key) => (data.has(key) ? data.get(key) : null),
    setItem: (key, value) => {
      if (failWrites && key !== '__lumora_probe__') throw new Error('QuotaExceededError');
      data.set(key, String(value));
    },
    removeItem: (key) => data.delete(key),
  };
}

test('values are kept in the browser when it allows', () => {
  const backing = memoryBacking();
  const store = createStorage(() => backing);
  assert.equal(store.persistent, true);
  assert.equal(store.setJSON('k', ['a', 'b']), true);
  assert.deepEqual(createStorage(() => backing).getJSON('k'), ['a', 'b']);
  assert.equal(backing.data.has('__lumora_probe__'), false);
});

test('refused storage keeps working in memory for the session', () => {
  const refusals = [
    () => {
      throw new Error('SecurityError');
    },
    () => null,
    () => ({ getItem() { throw new Error(); }, setItem() { throw new Error(); }, removeItem() {} }),
  ];
  for (const getBacking of refusals) {
    const store = createStorage(getBacking);
    assert.equal(store.persistent, false);
    assert.equal(store.get('k'), null);
    assert.equal(store.set('k', 'v'), false);
    assert.equal(store.get('k'), 'v');
    store.remove('k');
    assert.equal(store.get('k'), null);
  }
});

test('a failed write does not bring back the older stored value', () => {
  const backing = memoryBacking({ failWrites: true });
  backing.data.set('k', 'old');
  const store = createStorage(() => backing);
  assert.equal(store.get('k'), 'old');
  assert.equal(store.set('k', 'new'), false);
  assert.equal(store.get('k'), 'new');
  assert.equal(store.getJSON('k', 'fallback'), 'fallback');
});
