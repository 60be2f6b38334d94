import assert from 'node:assert/strict';
import { test } from 'node:test';
import { computeFit } from '../shared/fit.mjs';

test('content is scaled down and centred, never up, and never below 0.4', () => {
  const cases = [
    // window, content → expected
    [[1920, 1080], [1800, 1000], { scaled: false, scale: 1, x: 0, y: 0 }],
    [[1920, 1080], [1920, 1080], { scaled: false, scale: 1, x: 0, y: 0 }],
    [[1024, 768], [1800, 1000], { scaled: true, scale: 1024 / 1800, x: 0, y: Math.round((768 - 1000 * (1024 / 1800)) / 2) }],
    [[1920, 1000], [1600, 1100], { scaled: true, scale: 1000 / 1100, x: Math.round((1920 - 1600 * (1000 / 1100)) / 2), y: 0 }],
    [[400, 300], [2000, 1000], { scaled: true, scale: 0.4, x: -200, y: -50 }],
    // just below the threshold counts as a fit already
    [[1000, 1000], [1000.5, 900], { scaled: false, scale: 1, x: 0, y: 0 }],
    // an unknown window size counts as 1024 × 768
    [[0, 0], [2048, 768], { scaled: true, scale: 0.5, x: 0, y: 192 }],
    [[undefined, 768], [2048, 768], { scaled: true, scale: 0.5, x: 0, y: 192 }],
  ];
  for (const [[ww, wh], [cw, ch], expected] of cases) {
    assert.deepEqual(computeFit(ww, wh, cw, ch), expected, `${ww}x${wh} ← ${cw}x${ch}`);
  }
});
