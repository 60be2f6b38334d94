// Sprite sheet: an armoured knight (top row) and a mage (bottom row), four frames
// each, 384 × 512 per frame.
import { characterDefs, knight, mage } from '../characters.mjs';
import { svgDoc } from '../lib.mjs';

export const file = 'animation.png';
export const width = 1536;
export const height = 1024;

const FRAME_W = 384;
const FRAME_H = 512;

export function draw() {
  const knightFrames = [
    { bob: 0 },
    { bob: 10, step: 8, lean: 2 },
    { bob: 4, arm: -14, lean: -5, step: 4 },
    { bob: 0, arm: 60, lean: 6, step: 10 },
  ];
  const mageFrames = [
    { bob: 0, arm: 0, charge: 0.8 },
    { bob: 8, arm: -20, charge: 1.1 },
    { bob: 12, arm: -40, charge: 1.5 },
    { bob: 4, arm: -30, charge: 1.9, burst: 1 },
  ];
  let body = '';
  knightFrames.forEach((pose, i) => {
    body += `<g transform="translate(${i * FRAME_W + FRAME_W / 2} ${FRAME_H - 34}) scale(0.72)">${knight('blue', 'sword', pose)}</g>`;
  });
  mageFrames.forEach((pose, i) => {
    body += `<g transform="translate(${i * FRAME_W + FRAME_W / 2 - 20} ${2 * FRAME_H - 34}) scale(0.72)">${mage('purple', pose)}</g>`;
  });
  return svgDoc(width, height, body, characterDefs());
}
