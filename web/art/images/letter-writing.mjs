// Chart of the 26 letters, capital and small, on four-line guides.
import { CJK, linear, svgDoc, text } from '../lib.mjs';
import { LETTERS, fourLines, letterPair } from '../letters.mjs';

export const file = 'letter-writing.png';
export const width = 1774;
export const height = 832;

const PER_ROW = 7;
const CELL = 240;
const SPACE = 44;
const ROW = 190;

export function draw() {
  const defs = [linear('paper', [[0, '#fffdf7'], [1, '#f6f0e2']])].join('');
  let body = `<rect width="${width}" height="${height}" fill="url(#paper)"/>
    <rect x="10" y="10" width="${width - 20}" height="${height - 20}" rx="24" fill="none" stroke="#e0c98f" stroke-width="4"/>
    ${text(width / 2, 58, '26 个英文字母 · 大小写', { size: 38, family: CJK, weight: 700, fill: '#17306b' })}`;
  for (let row = 0; row < 4; row += 1) {
    const letters = LETTERS.slice(row * PER_ROW, row * PER_ROW + PER_ROW);
    const top = 96 + row * ROW + 20;
    const rowWidth = letters.length * CELL;
    const left = (width - rowWidth) / 2;
    body += fourLines(50, top, width - 100, SPACE);
    letters.forEach((letter, i) => {
      const cx = left + i * CELL + CELL / 2;
      body += letterPair(letter, cx, top, SPACE);
      if (i > 0) body += `<line x1="${left + i * CELL}" y1="${top - 6}" x2="${left + i * CELL}" y2="${top + 3 * SPACE + 6}" stroke="#e6dcc4" stroke-width="2"/>`;
    });
  }
  return svgDoc(width, height, body, defs);
}
