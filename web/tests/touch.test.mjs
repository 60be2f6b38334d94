import assert from 'node:assert/strict';
import { test } from 'node:test';
import { HOME_LOCK_MS, createPressLock, onPress } from '../shared/touch.mjs';

test('a press locks out further presses for the lock time', () => {
  let now = 1000;
  const lock = createPressLock(HOME_LOCK_MS, () => now);
  const taken = [];
  for (const t of [1000, 1100, 1259, 1260, 1300, 1600]) {
    now = t;
    if (lock()) taken.push(t);
  }
  assert.deepEqual(taken, [1000, 1260, 1600]);
});

test('touch start and left mouse down press once each; other buttons and click do not', () => {
  const listeners = {};
  const element = { addEventListener: (name, fn) => (listeners[name] = fn) };
  const pressed = [];
  onPress(element, (event) => pressed.push(event.type), () => true);
  const event = (type, extra = {}) => ({ type, prevented: false, preventDefault() { this.prevented = true; }, ...extra });
  const touch = event('touchstart');
  listeners.touchstart(touch);
  listeners.mousedown(event('mousedown', { button: 2 }));
  listeners.mousedown(event('mousedown', { button: 0 }));
  listeners.keydown(event('keydown', { key: 'a' }));
  listeners.keydown(event('keydown', { key: 'Enter' }));
  assert.deepEqual(pressed, ['touchstart', 'mousedown', 'keydown']);
  assert.ok(touch.prevented, 'a touch must not turn into mouse events as well');
  assert.equal(listeners.click, undefined);
});
