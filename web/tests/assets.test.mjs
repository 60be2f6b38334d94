// The ten images at their catalogue sizes, and the Christmas boxes where the pages'
// invisible buttons lie.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { CHRISTMAS_SENTENCES, CHRISTMAS_WORDS } from '../shared/christmas.mjs';

const assets = join(import.meta.dirname, '..', '..', 'static', 'assets');
const SIZES = {
  'animation.png': [1536, 1024],
  'atlas.png': [1536, 1024],
  'background.png': [1536, 1024],
  'christmas-magic.png': [1672, 941],
  'christmas-words.png': [1672, 941],
  'letter-fanben.png': [1079, 1546],
  'letter-writing.png': [1774, 832],
  'neon3d-figures.png': [2172, 724],
  'neon3d-landscape.png': [2022, 778],
  'pinxie-portraits.png': [2172, 724],
};

test('each image is a PNG of its catalogue size, large enough to be a real picture', () => {
  for (const [name, [width, height]] of Object.entries(SIZES)) {
    const png = readFileSync(join(assets, name));
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], name);
    assert.equal(png.toString('ascii', 12, 16), 'IHDR', name);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [width, height], name);
    assert.ok(png.length > 50_000, `${name} is only ${png.length} bytes`);
  }
});

test('the ten word cards lie in two columns of five', () => {
  assert.deepEqual(
    CHRISTMAS_WORDS.map((word) => `${word.en} ${word.zh}`),
    ['Christmas 圣诞节', 'Santa 圣诞老人', 'star 星星', 'bell 铃铛', 'candy 糖果', 'snow 雪', 'card 贺卡', 'sleigh 雪橇', 'reindeer 驯鹿', 'present 礼物'],
  );
  const tops = [23.5, 37.1, 50.7, 64.3, 77.9];
  CHRISTMAS_WORDS.forEach(({ box }, i) => {
    assert.deepEqual(box, { left: [27.3, 51.4][Math.floor(i / 5)], top: tops[i % 5], width: 23.1, height: 12.1 });
  });
});

test('the sixteen sentences lie in two columns of eight, inside the picture, without overlap', () => {
  assert.equal(CHRISTMAS_SENTENCES.length, 16);
  assert.equal(CHRISTMAS_SENTENCES[0].en, 'Hello, everyone!');
  assert.equal(CHRISTMAS_SENTENCES.at(-1).en, 'Thank you!');
  const boxes = CHRISTMAS_SENTENCES.map((sentence) => sentence.box);
  for (const box of boxes) {
    assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.width <= 100 && box.top + box.height <= 100, JSON.stringify(box));
  }
  for (let i = 0; i < boxes.length; i += 1) {
    for (let j = i + 1; j < boxes.length; j += 1) {
      const [a, b] = [boxes[i], boxes[j]];
      const apart = a.left + a.width <= b.left || b.left + b.width <= a.left || a.top + a.height <= b.top || b.top + b.height <= a.top;
      assert.ok(apart, `sentences ${i + 1} and ${j + 1} overlap`);
    }
  }
  assert.deepEqual([...new Set(boxes.map((box) => box.left))].length, 2);
});
