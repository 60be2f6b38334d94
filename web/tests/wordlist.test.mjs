import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  LIST_MESSAGES,
  badLine,
  checkImportFile,
  checkName,
  fileBaseName,
  longLine,
  pairsToText,
  parseWordList,
} from '../pages/lumora-danci/wordlist.mjs';

const body = 'pear, 梨\nplum, 李子\nfig, 无花果\nkiwi, 猕猴桃';
const pairsOf = (text) => {
  const result = parseWordList(text);
  assert.ok(result.ok, result.message);
  return result.pairs;
};

describe('reading a typed or imported list', () => {
  test('every separator, bracketed rows and quotes', () => {
    assert.deepEqual(
      pairsOf(
        [
          'apple\t苹果',
          'banana,香蕉',
          'cherry，樱桃',
          'ice-cream - 冰淇淋',
          'good morning = 早上好',
          '[dog, 狗]',
          '["cat", "猫"],',
          '  "bird" ,  \'鸟\'  ',
          '“fish”, “鱼”',
          'tea, 茶, 饮料',
        ].join('\n'),
      ),
      [
        ['apple', '苹果'],
        ['banana', '香蕉'],
        ['cherry', '樱桃'],
        ['ice-cream', '冰淇淋'],
        ['good morning', '早上好'],
        ['dog', '狗'],
        ['cat', '猫'],
        ['bird', '鸟'],
        ['fish', '鱼'],
        ['tea', '茶, 饮料'],
      ],
    );
  });

  test('a byte-order mark, blank lines and Windows line ends', () => {
    assert.deepEqual(pairsOf(`\uFEFF\r\n\r\n${body.replaceAll('\n', '\r\n\r\n')}\r\n`).length, 4);
  });

  test('a header row is dropped only as the first row', () => {
    for (const header of ['English, Chinese', 'WORD\t中文', '英文, 中文', '单词，释义']) {
      assert.deepEqual(pairsOf(`${header}\n${body}`).map(([en]) => en), ['pear', 'plum', 'fig', 'kiwi']);
    }
    assert.equal(pairsOf(`${body}\nword, 单词`).length, 5);
  });

  test('later repeats of an English word are dropped', () => {
    assert.deepEqual(pairsOf(`${body}\nPEAR, 另一个梨\nfig, 无花果`).map(([, zh]) => zh), ['梨', '李子', '无花果', '猕猴桃']);
  });

  test('refusals and their messages', () => {
    const long = 'x'.repeat(151);
    const cases = [
      ['', LIST_MESSAGES.empty],
      ['\uFEFF  \n\t\n', LIST_MESSAGES.empty],
      [`${body}\nlonely`, badLine(5)],
      ['pear, 梨\n\nplum,', badLine(3)],
      ['pear, ""', badLine(1)],
      [' - 梨', badLine(1)],
      [`${body}\n${long}, 长`, longLine(5)],
      [`pear, ${'梨'.repeat(151)}`, longLine(1)],
      ['pear, 梨\nplum, 李子\nfig, 无花果', LIST_MESSAGES.tooFew],
      ['pear, 水果\nplum, 水果\nfig, 水果\nkiwi, 水果', LIST_MESSAGES.tooFew],
      ['English, Chinese\npear, 梨\nplum, 李子\nfig, 无花果', LIST_MESSAGES.tooFew],
      [`${body}\npear, 梨`.replace('kiwi', 'PEAR'), LIST_MESSAGES.tooFew],
      [Array.from({ length: 3001 }, (_, i) => `w${i}, 词${i}`).join('\n'), LIST_MESSAGES.tooMany],
    ];
    for (const [text, message] of cases) assert.deepEqual(parseWordList(text), { ok: false, message }, JSON.stringify(text.slice(0, 40)));
    assert.ok(parseWordList(Array.from({ length: 3000 }, (_, i) => `w${i}, 词${i}`).join('\n')).ok);
    assert.ok(parseWordList(`${body}\n${'x'.repeat(150)}, ${'长'.repeat(150)}`).ok);
  });

  test('a bank loaded into the form reads back to the same pairs', () => {
    const pairs = [['ice cream', '冰淇淋'], ['T-shirt', 'T恤'], ['apple', '苹果'], ['pear', '梨']];
    assert.deepEqual(pairsOf(pairsToText(pairs)), pairs);
  });
});

describe('bank name and import file', () => {
  test('the name is required and at most 50 characters', () => {
    assert.deepEqual(checkName('  '), { ok: false, message: LIST_MESSAGES.nameMissing });
    assert.deepEqual(checkName('词'.repeat(51)), { ok: false, message: LIST_MESSAGES.nameTooLong });
    assert.deepEqual(checkName(` ${'词'.repeat(50)} `), { ok: true, name: '词'.repeat(50) });
  });

  test('only text files below 500 KB are imported', () => {
    const cases = [
      ['Unit 1.txt', 10, null],
      ['words.CSV', 512000 - 1, null],
      ['words.tsv', 512000, LIST_MESSAGES.fileTooLarge],
      ['words.xlsx', 10, LIST_MESSAGES.spreadsheet],
      ['words.xls', 10, LIST_MESSAGES.spreadsheet],
      ['words.docx', 10, LIST_MESSAGES.spreadsheet],
      ['words', 10, LIST_MESSAGES.spreadsheet],
    ];
    for (const [name, size, message] of cases) {
      assert.deepEqual(checkImportFile(name, size), message ? { ok: false, message } : { ok: true }, name);
    }
  });

  test('an empty name takes the file base name', () => {
    assert.equal(fileBaseName('三年级 Unit 1.csv'), '三年级 Unit 1');
    assert.equal(fileBaseName('C:\\fakepath\\fruit.list.txt'), 'fruit.list');
    assert.equal(fileBaseName('.hidden'), '.hidden');
  });
});
