// Three cartoon knights for the bridge battle game: sword, shield and staff.
import { characterDefs, knight } from '../characters.mjs';
import { svgDoc } from '../lib.mjs';

export const file = 'neon3d-figures.png';
export const width = 2172;
export const height = 724;

export function draw() {
  const cell = width / 3;
  const figures = [
    knight('blue', 'sword', { arm: 0 }),
    knight('red', 'shield', { arm: 10, off: -10 }),
    knight('green', 'staff', { arm: 0 }),
  ];
  const body = figures
    .map((figure, i) => `<g transform="translate(${cell * i + cell / 2 - 10} ${height - 40}) scale(1.08)">${figure}</g>`)
    .join('');
  return svgDoc(width, height, body, characterDefs());
}
