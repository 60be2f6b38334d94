// Full screen and the no-copy guard against small stand-ins for the browser objects.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { toggleFullscreen } from '../shared/fullscreen.mjs';
import { GUARDED_EVENTS, NO_COPY_STYLE_ID, installNoCopy } from '../shared/nocopy.mjs';

function fakeDocument({ refuse = false, webkit = false } = {}) {
  const doc = { fullscreenElement: null, calls: [] };
  const root = {};
  const request = async () => {
    doc.calls.push('request');
    if (refuse) throw new TypeError('Permissions check failed');
    doc[webkit ? 'webkitFullscreenElement' : 'fullscreenElement'] = root;
  };
  root[webkit ? 'webkitRequestFullscreen' : 'requestFullscreen'] = request;
  doc.documentElement = root;
  doc[webkit ? 'webkitExitFullscreen' : 'exitFullscreen'] = async () => {
    doc.calls.push('exit');
    doc.fullscreenElement = null;
    doc.webkitFullscreenElement = null;
  };
  return doc;
}

describe('full screen button', () => {
  test('first press enters, second press leaves', async () => {
    for (const webkit of [false, true]) {
      const doc = fakeDocument({ webkit });
      assert.equal(await toggleFullscreen(doc), true);
      assert.equal(await toggleFullscreen(doc), false);
      assert.deepEqual(doc.calls, ['request', 'exit']);
    }
  });

  test('a refused request leaves the page as it was', async () => {
    const doc = fakeDocument({ refuse: true });
    assert.equal(await toggleFullscreen(doc), false);
    assert.equal(doc.fullscreenElement, null);
    assert.equal(await toggleFullscreen({ documentElement: {} }), false);
  });
});

function fakeDoc() {
  const doc = {
    listeners: {},
    head: { children: [], appendChild: (child) => doc.head.children.push(child) },
    frames: [],
    getElementById: (id) => doc.head.children.find((child) => child.id === id) || null,
    createElement: (tag) => ({ tag }),
    addEventListener: (name, fn, capture) => (doc.listeners[name] = [...(doc.listeners[name] || []), { fn, capture }]),
    querySelectorAll: () => doc.frames,
  };
  return doc;
}

describe('no-copy guard', () => {
  test('guards the page and same-origin frames, again after 800 ms', () => {
    const doc = fakeDoc();
    const frameDoc = fakeDoc();
    const lateDoc = fakeDoc();
    const timers = [];
    const win = { document: doc, setTimeout: (fn, ms) => timers.push({ fn, ms }) };
    const foreign = {
      get contentDocument() {
        throw new Error('cross-origin');
      },
    };
    doc.frames = [{ contentDocument: frameDoc }, foreign];

    installNoCopy(win);
    installNoCopy(win);
    assert.equal(win.__lumoraNoCopy, true);
    assert.deepEqual(timers.map((timer) => timer.ms), [800]);
    for (const guarded of [doc, frameDoc]) {
      assert.equal(guarded.head.children.length, 1);
      assert.equal(guarded.head.children[0].id, NO_COPY_STYLE_ID);
      assert.match(guarded.head.children[0].textContent, /user-select:none/);
      assert.deepEqual(Object.keys(guarded.listeners).sort(), [...GUARDED_EVENTS].sort());
    }
    const event = { prevented: false, preventDefault() { this.prevented = true; } };
    doc.listeners.copy[0].fn(event);
    assert.ok(event.prevented);

    doc.frames.push({ contentDocument: lateDoc });
    timers[0].fn();
    assert.equal(lateDoc.head.children.length, 1);
    assert.equal(doc.listeners.copy.length, 1, 'a document is guarded once');
  });
});
