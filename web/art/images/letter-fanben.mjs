// Model sheet: each letter pair in ink, then twice as a dashed outline to trace.
import { CJK, HAND, linear, svgDoc, text } from '../lib.mjs';
import { LETTERS, fourLines, letterPair } from '../letters.mjs';

export const file = 'letter-fanben.png';
export const width = 1079;
export const height = 1546;

const SPACE = 25;
const ROW = 104;
const COLUMN = 500;

export function draw() {
  const defs = [linear('sheet', [[0, '#ffffff'], [1, '#f7f3ea']])].join('');
  let body = `<rect width="${width}" height="${height}" fill="url(#sheet)"/>
    <rect x="14" y="14" width="${width - 28}" height="${height - 28}" rx="20" fill="none" stroke="#c9d8ef" stroke-width="4"/>
    ${text(width / 2, 82, '英文字母书写范本', { size: 48, family: CJK, weight: 700, fill: '#17306b' })}
    ${text(width / 2, 126, 'Handwriting Model · Aa – Zz', { size: 28, family: HAND, weight: 700, fill: '#a3202a' })}`;
  LETTERS.forEach((letter, i) => {
    const column = Math.floor(i / 13);
    const row = i % 13;
    const x = 40 + column * (COLUMN + 0);
    const top = 170 + row * ROW + 20;
    body += fourLines(x, top, COLUMN - 20, SPACE, { weight: 1.6 });
    body += letterPair(letter, x + 82, top, SPACE);
    body += letterPair(letter, x + 242, top, SPACE, { traced: true, upper: '#6f8cc0', lower: '#cc7f88' });
    body += letterPair(letter, x + 392, top, SPACE, { traced: true, upper: '#6f8cc0', lower: '#cc7f88' });
  });
  return svgDoc(width, height, body, defs);
}
