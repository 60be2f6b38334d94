// The rules of the bridge battle on the cloud's game page, taken from the page
// itself and run without a browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const page = readFileSync(fileURLToPath(new URL('../../cloud/site/index.html', import.meta.url)), 'utf8');
const logic = page.match(/<script id="game-logic">([\s\S]*?)<\/script>/)[1];
const context = {};
vm.runInNewContext(logic + '\nthis.BridgeLogic = BridgeLogic;', context);
const L = context.BridgeLogic;

// A repeatable random source.
function seeded(seed) {
  let s = seed;
  return () => ((s = (s * 16807) % 2147483647) / 2147483647);
}

const words = [['apple', '苹果'], ['pear', '梨'], ['plum', '李子'], ['kiwi', '猕猴桃'], ['fig', '无花果'], ['lime', '青柠']];

test('banks are read from every answer form, pairs need both sides, repeats keep the first', () => {
  const forms = [
    [{ id: 3, name: 'A', words: [['cat', '猫'], ['Cat', '猫咪'], ['dog', ''], [' cow ', ' 牛 ']] }],
    { categories: [], list: [{ id: 3, name: 'A', items: [{ en: 'cat', zh: '猫' }, { word: 'cow', meaning: '牛' }] }] },
    { data: [{ id: 3, name: 'A', list: [{ english: 'cat', chinese: '猫' }, ['cow', '牛']] }] },
  ];
  for (const answer of forms) {
    const banks = L.readBanks(answer);
    assert.equal(banks.length, 1);
    assert.deepEqual(JSON.parse(JSON.stringify(banks[0].words)), [['cat', '猫'], ['cow', '牛']]);
  }
  const fallback = L.readBanks([{ words: [] }, { words: [['a', '一']] }]);
  assert.equal(fallback[0].id, 'c-1');
  assert.equal(fallback[0].name, '词库 2');
  assert.equal(L.readBanks({ error: 'x' }).length, 0);
});

test('every question offers distinct choices with exactly one right answer', () => {
  for (const mode of ['en', 'zh', 'mix']) {
    const m = L.newMatch({ words, mode, questions: 30, rng: seeded(7) });
    for (let i = 0; i < 30 && !m.over; i++) {
      const q = L.nextQuestion(m);
      assert.equal(q.choices.length, 4);
      assert.equal(new Set(q.choices).size, 4);
      const want = q.direction === 'en' ? q.chinese : q.english;
      assert.equal(q.choices[q.right], want);
      L.answer(m, (q.right + 1) % 4);
    }
  }
  // A bank of two words still plays, with two choices.
  const small = L.newMatch({ words: words.slice(0, 2), questions: 2, rng: seeded(3) });
  assert.equal(L.nextQuestion(small).choices.length, 2);
});

test('turns alternate; a right answer hits the other tower harder with each answer of a streak', () => {
  const m = L.newMatch({ words, questions: 40, rng: seeded(11) });
  const hits = [];
  for (let i = 0; i < 6; i++) {
    const q = L.nextQuestion(m);
    assert.equal(q.team, i % 2);
    const rightForBlue = q.team === 0;
    const r = L.answer(m, rightForBlue ? q.right : (q.right + 1) % q.choices.length);
    if (rightForBlue) hits.push(r.damage);
    else assert.equal(r.damage, 0);
  }
  assert.deepEqual(hits, [12, 15, 18]);
  assert.equal(m.teams[1].hp, 100 - 45);
  assert.equal(m.teams[0].best, 3);
  // A miss ends the streak.
  let q = L.nextQuestion(m);
  L.answer(m, (q.right + 1) % q.choices.length);
  L.nextQuestion(m);
  L.answer(m, -1);
  q = L.nextQuestion(m);
  assert.equal(L.answer(m, q.right).damage, 12);
});

test('the match ends when a crystal breaks, or after its questions with the stronger tower winning', () => {
  const m = L.newMatch({ words, questions: 40, rng: seeded(5) });
  let last;
  while (!m.over) {
    const q = L.nextQuestion(m);
    last = L.answer(m, q.team === 1 ? q.right : -1);
  }
  assert.equal(m.winner, 1);
  assert.equal(m.teams[0].hp, 0);
  assert.equal(last.over, true);
  assert.equal(L.nextQuestion(m), null);

  const short = L.newMatch({ words, questions: 4, rng: seeded(9) });
  const plan = [true, false, false, false];
  for (const right of plan) {
    const q = L.nextQuestion(short);
    L.answer(short, right ? q.right : -1);
  }
  assert.equal(short.over, true);
  assert.equal(short.winner, 0);

  const draw = L.newMatch({ words, questions: 2, rng: seeded(9) });
  for (let i = 0; i < 2; i++) {
    L.nextQuestion(draw);
    L.answer(draw, -1);
  }
  assert.equal(draw.winner, null);
});
