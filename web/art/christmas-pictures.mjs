// The ten Christmas word pictures, each drawn in a 100 × 100 box.
import { linear, radial, snowflake, starPath } from './lib.mjs';

export const pictureDefs = [
  linear('xTree', [[0, '#3fbf5a'], [1, '#15702f']]),
  linear('xTrunk', [[0, '#9a5b2b'], [1, '#5e3414']]),
  radial('xGold', [[0, '#fff6b0'], [0.55, '#ffd23f'], [1, '#e39a00']], { fx: 0.35, fy: 0.3 }),
  linear('xRed', [[0, '#ff5b5b'], [1, '#b81d24']]),
  radial('xSkin', [[0, '#ffe3cf'], [1, '#f2b48f']], { fx: 0.4, fy: 0.35 }),
  linear('xBrown', [[0, '#b8733b'], [1, '#7a4520']]),
  linear('xEnvelope', [[0, '#fffaf0'], [1, '#f0dcc0']]),
  linear('xBlue', [[0, '#d9f1ff'], [1, '#7cc7f2']]),
  linear('xWood', [[0, '#d23a3a'], [1, '#8f1a1a']]),
  linear('xBox', [[0, '#4aa8ff'], [1, '#1f5fcf']]),
].join('');

const drawings = {
  tree: `<path d="M50 8 74 40H62l20 26H66l22 22H12l22-22H18l20-26H26z" fill="url(#xTree)" stroke="#0d4d20" stroke-width="2.5" stroke-linejoin="round"/>
    <rect x="43" y="88" width="14" height="10" rx="2" fill="url(#xTrunk)"/>
    <path d="M36 52q14 8 30-4M28 74q24 10 46-6" stroke="#ffd23f" stroke-width="3" fill="none" stroke-linecap="round"/>
    <circle cx="40" cy="40" r="4.5" fill="url(#xRed)"/><circle cx="62" cy="62" r="4.5" fill="#4db8ff"/><circle cx="34" cy="68" r="4.5" fill="url(#xGold)"/><circle cx="56" cy="80" r="4.5" fill="url(#xRed)"/><circle cx="72" cy="80" r="4" fill="#4db8ff"/>
    <path d="${starPath(50, 10, 10)}" fill="url(#xGold)" stroke="#c47f00" stroke-width="1.5"/>`,
  santa: `<path d="M22 44Q30 6 66 12q16 4 16 22l-6 8z" fill="url(#xRed)"/><circle cx="84" cy="36" r="8" fill="#fff"/>
    <rect x="18" y="40" width="64" height="12" rx="6" fill="#fff"/>
    <ellipse cx="50" cy="62" rx="24" ry="20" fill="url(#xSkin)"/>
    <path d="M22 62q2 34 28 36 26-2 28-36-8 10-28 10T22 62z" fill="#fff" stroke="#e6e6e6" stroke-width="1.5"/>
    <path d="M36 72q7-6 14 0 7-6 14 0-7 6-14 2-7 4-14-2z" fill="#f4f4f4" stroke="#dcdcdc"/>
    <circle cx="41" cy="58" r="3.5" fill="#3a2a20"/><circle cx="59" cy="58" r="3.5" fill="#3a2a20"/>
    <circle cx="50" cy="66" r="5" fill="#ff8f8f"/><circle cx="34" cy="65" r="4" fill="#ffb0b0" opacity=".7"/><circle cx="66" cy="65" r="4" fill="#ffb0b0" opacity=".7"/>`,
  star: `<path d="${starPath(50, 54, 44, 20)}" fill="url(#xGold)" stroke="#c47f00" stroke-width="3" stroke-linejoin="round"/>
    <path d="M38 40l8-4" stroke="#fff" stroke-width="4" stroke-linecap="round" opacity=".8"/>
    <circle cx="42" cy="56" r="3.5" fill="#6b4300"/><circle cx="58" cy="56" r="3.5" fill="#6b4300"/><path d="M44 64q6 5 12 0" stroke="#6b4300" stroke-width="3" fill="none" stroke-linecap="round"/>`,
  bell: `<path d="M50 12c-18 0-26 14-26 32v18l-10 12h72L76 62V44c0-18-8-32-26-32z" fill="url(#xGold)" stroke="#b57400" stroke-width="2.5"/>
    <circle cx="50" cy="82" r="9" fill="#c47f00"/><circle cx="50" cy="10" r="5" fill="none" stroke="#b57400" stroke-width="3"/>
    <path d="M34 30q4-10 12-12" stroke="#fff8d0" stroke-width="5" fill="none" stroke-linecap="round"/>
    <path d="M18 60q32 14 64 0" stroke="#d92b2b" stroke-width="6" fill="none"/><path d="M40 18q-14-10-20 0 6 10 20 0zM60 18q14-10 20 0-6 10-20 0z" fill="url(#xRed)"/>`,
  candy: `<path d="M34 94V38a18 18 0 0 1 36 0v6" fill="none" stroke="#fff" stroke-width="16" stroke-linecap="round"/>
    <path d="M34 94V38a18 18 0 0 1 36 0v6" fill="none" stroke="#e23b3b" stroke-width="16" stroke-linecap="round" stroke-dasharray="9 9"/>
    <path d="M34 94V38a18 18 0 0 1 36 0v6" fill="none" stroke="#8a1717" stroke-width="1.5" opacity=".4"/>
    <path d="M28 60v-22" stroke="#fff" stroke-width="3" opacity=".7" stroke-linecap="round"/>`,
  snow: `<circle cx="50" cy="50" r="44" fill="url(#xBlue)" opacity=".55"/>${snowflake(50, 50, 38, '#ffffff', 7)}${snowflake(50, 50, 38, '#2d86c8', 2.5)}`,
  card: `<rect x="10" y="24" width="80" height="56" rx="6" fill="url(#xEnvelope)" stroke="#c9a675" stroke-width="2.5"/>
    <path d="M10 28l40 30 40-30" fill="none" stroke="#c9a675" stroke-width="2.5"/>
    <path d="M50 78c-12-8-20-16-20-24a10 10 0 0 1 20-4 10 10 0 0 1 20 4c0 8-8 16-20 24z" fill="url(#xRed)" stroke="#8f1a1a" stroke-width="2"/>
    <path d="M22 18l6 6M80 14l-4 8M50 8v8" stroke="#ffd23f" stroke-width="3" stroke-linecap="round"/>`,
  sleigh: `<path d="M14 36h50q18 0 20 22l2 10H24Q14 68 14 52z" fill="url(#xWood)" stroke="#5e0f0f" stroke-width="2.5"/>
    <path d="M22 44h36" stroke="#ffd23f" stroke-width="4" stroke-linecap="round"/>
    <path d="M8 82h74q10 0 12-10" fill="none" stroke="#c47f00" stroke-width="5" stroke-linecap="round"/>
    <path d="M30 68v14M70 68v14" stroke="#c47f00" stroke-width="5"/>
    <rect x="34" y="16" width="24" height="20" rx="3" fill="url(#xBox)"/><path d="M46 16v20" stroke="#ffd23f" stroke-width="4"/>`,
  reindeer: `<path d="M34 28q-8-14-2-24M34 20l-10-6M66 28q8-14 2-24M66 20l10-6" stroke="#7a4520" stroke-width="5" fill="none" stroke-linecap="round"/>
    <ellipse cx="24" cy="46" rx="10" ry="6" fill="url(#xBrown)" transform="rotate(-25 24 46)"/><ellipse cx="76" cy="46" rx="10" ry="6" fill="url(#xBrown)" transform="rotate(25 76 46)"/>
    <path d="M30 40q20-16 40 0 8 18 0 36-8 18-20 18T30 76q-8-18 0-36z" fill="url(#xBrown)" stroke="#5a3114" stroke-width="2"/>
    <ellipse cx="50" cy="76" rx="14" ry="11" fill="#e8c19a"/>
    <circle cx="50" cy="70" r="8" fill="url(#xRed)"/><circle cx="47" cy="67" r="2.5" fill="#fff" opacity=".8"/>
    <circle cx="40" cy="52" r="4" fill="#2a1a10"/><circle cx="60" cy="52" r="4" fill="#2a1a10"/><circle cx="41" cy="51" r="1.3" fill="#fff"/><circle cx="61" cy="51" r="1.3" fill="#fff"/>`,
  present: `<rect x="14" y="42" width="72" height="50" rx="5" fill="url(#xBox)" stroke="#153f8f" stroke-width="2.5"/>
    <rect x="10" y="30" width="80" height="16" rx="4" fill="#5fb6ff" stroke="#153f8f" stroke-width="2.5"/>
    <rect x="44" y="30" width="12" height="62" fill="url(#xRed)"/>
    <path d="M50 30q-28-22-28-4 0 8 28 4zM50 30q28-22 28-4 0 8-28 4z" fill="url(#xRed)" stroke="#8f1a1a" stroke-width="2"/>
    <circle cx="50" cy="30" r="5" fill="#8f1a1a"/>`,
};

// The picture named `name`, scaled from its 100 × 100 box to `size` at (x, y).
export function picture(name, x, y, size) {
  return `<g transform="translate(${x} ${y}) scale(${size / 100})">${drawings[name]}</g>`;
}
