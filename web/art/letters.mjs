// Letters on the four-line guides of an English copybook: capitals stand on the third
// line and reach the first; the x-height fills the middle space.
import { HAND, text } from './lib.mjs';

// Andika's proportions (units per em 2048: x-height 1040, capital height 1485).
const X_HEIGHT = 1040 / 2048;
const CAP_HEIGHT = 1485 / 2048;

export const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('');

export function fourLines(x, top, width, space, { colour = '#8fb3e0', baseline = '#e06a6a', weight = 2 } = {}) {
  let out = '';
  for (let i = 0; i < 4; i += 1) {
    const y = top + i * space;
    out += `<line x1="${x}" y1="${y}" x2="${x + width}" y2="${y}" stroke="${i === 2 ? baseline : colour}" stroke-width="${i === 2 ? weight * 1.3 : weight}"/>`;
  }
  return out;
}

export const capitalSize = (space) => (2 * space) / CAP_HEIGHT;
export const smallSize = (space) => space / X_HEIGHT;

// "Aa" with its baseline on the third line of guides starting at `top`; the pair is
// centred on cx.
export function letterPair(letter, cx, top, space, { upper = '#17306b', lower = '#a3202a', traced = false } = {}) {
  const baseline = top + 2 * space;
  const style = traced
    ? (colour) => `fill="none" stroke="${colour}" stroke-width="2.4" stroke-dasharray="5 4"`
    : () => '';
  const cap = text(cx - space * 0.08, baseline, letter, {
    size: capitalSize(space).toFixed(1),
    family: HAND,
    fill: traced ? null : upper,
    anchor: 'end',
    extra: style(upper),
  });
  const small = text(cx + space * 0.22, baseline, letter.toLowerCase(), {
    size: smallSize(space).toFixed(1),
    family: HAND,
    fill: traced ? null : lower,
    anchor: 'start',
    extra: style(lower),
  });
  return cap + small;
}
