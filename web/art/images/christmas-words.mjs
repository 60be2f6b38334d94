// Poster with the ten Christmas word cards, in the boxes of the page's buttons.
import { CHRISTMAS_WORDS, PICTURE_HEIGHT as H, PICTURE_WIDTH as W } from '../../shared/christmas.mjs';
import { picture, pictureDefs } from '../christmas-pictures.mjs';
import { CJK, HAND, blur, linear, radial, shadow, snowfall, starPath, svgDoc, text } from '../lib.mjs';

export const file = 'christmas-words.png';
export const width = W;
export const height = H;

function card(word, index) {
  const x = (word.box.left / 100) * W;
  const y = (word.box.top / 100) * H;
  const w = (word.box.width / 100) * W;
  const h = (word.box.height / 100) * H;
  const ribbon = ['#d92b2b', '#1f8a3c'][index % 2];
  return `<g filter="url(#cardShadow)">
    <rect x="${x}" y="${y}" width="${w}" height="${h}" rx="22" fill="url(#cardFace)" stroke="${ribbon}" stroke-width="5"/>
    <rect x="${x + 8}" y="${y + 8}" width="${w - 16}" height="${h - 16}" rx="16" fill="none" stroke="#e9d9b8" stroke-width="2" stroke-dasharray="8 6"/>
  </g>
  <circle cx="${x + h / 2 + 6}" cy="${y + h / 2}" r="${h / 2 - 12}" fill="#fff" stroke="${ribbon}" stroke-width="3" opacity=".95"/>
  ${picture(word.picture, x + 18, y + 13, h - 26)}
  ${text(x + h + 10, y + h * 0.55, word.en, { size: word.en.length > 8 ? 44 : 50, family: HAND, weight: 700, fill: '#7a1010', anchor: 'start' })}
  ${text(x + h + 12, y + h * 0.86, word.zh, { size: 26, family: CJK, weight: 700, fill: '#1f6b34', anchor: 'start' })}`;
}

function tree(cx, base, size) {
  const s = size / 100;
  return `<g transform="translate(${cx - 50 * s} ${base - 100 * s}) scale(${s})">${picture('tree', 0, 0, 100)}</g>`;
}

function snowman(x, y, s) {
  return `<g transform="translate(${x} ${y}) scale(${s})">
    <ellipse cx="0" cy="150" rx="78" ry="70" fill="url(#snowBall)"/>
    <ellipse cx="0" cy="40" rx="56" ry="52" fill="url(#snowBall)"/>
    <ellipse cx="0" cy="-50" rx="42" ry="40" fill="url(#snowBall)"/>
    <path d="M-46-76h92l-10-8h-72z" fill="#222"/><rect x="-30" y="-140" width="60" height="60" rx="6" fill="#2b2b2b"/><rect x="-30" y="-98" width="60" height="10" fill="#d92b2b"/>
    <circle cx="-14" cy="-56" r="5" fill="#222"/><circle cx="14" cy="-56" r="5" fill="#222"/>
    <path d="M0-44l34 8-34 6z" fill="#ff8a1f"/>
    <path d="M-16-28q16 10 32 0" stroke="#222" stroke-width="4" fill="none" stroke-linecap="round"/>
    <path d="M-52-6q52 26 104 0l-4 22q-48 18-96 0z" fill="#d92b2b"/><path d="M30 6l16 56-20 2-8-52z" fill="#b81d24"/>
    <circle cx="0" cy="30" r="6" fill="#222"/><circle cx="0" cy="60" r="6" fill="#222"/><circle cx="0" cy="130" r="7" fill="#222"/>
    <path d="M-52 40l-60-40M-112 0l-14-12M-112 0l-18 4M52 40l60-44M112-4l10-16M112-4l18 0" stroke="#6b3b17" stroke-width="7" stroke-linecap="round" fill="none"/>
  </g>`;
}

export function draw() {
  const defs = [
    linear('sky', [[0, '#0b1d4a'], [0.6, '#1d3f86'], [1, '#3f6fbf']]),
    linear('cardFace', [[0, '#fffdf6'], [1, '#f7ecd6']]),
    radial('moon', [[0, '#fffbe6'], [0.7, '#fff1b3'], [1, '#f5d66b']], { fx: 0.4, fy: 0.4 }),
    radial('glow', [[0, '#fff6c8', 0.55], [1, '#fff6c8', 0]]),
    radial('snowBall', [[0, '#ffffff'], [0.75, '#eef5ff'], [1, '#c9dcf2']], { fx: 0.35, fy: 0.3 }),
    linear('ground', [[0, '#ffffff'], [1, '#d7e6f7']]),
    linear('banner', [[0, '#e53935'], [1, '#a31515']]),
    shadow('cardShadow', 8, 7, 0.35),
    blur('soft', 18),
    pictureDefs,
  ].join('');

  let stars = '';
  const twinkles = [[120, 70], [300, 140], [520, 40], [1180, 60], [1380, 150], [1560, 80], [860, 30], [700, 160], [1000, 150], [230, 300], [1500, 320]];
  for (const [x, y] of twinkles) stars += `<path d="${starPath(x, y, 9, 3.5)}" fill="#fff6c8" opacity=".9"/>`;

  const body = `
  <rect width="${W}" height="${H}" fill="url(#sky)"/>
  ${stars}
  <circle cx="1530" cy="110" r="120" fill="url(#glow)"/>
  <circle cx="1530" cy="110" r="58" fill="url(#moon)"/>
  ${snowfall(W, H, 220, 7, { min: 2, max: 6, opacity: 0.8 })}
  <path d="M0 ${H - 150} Q300 ${H - 230} 620 ${H - 170} T1240 ${H - 180} T${W} ${H - 210} V${H} H0z" fill="#e6f0fb" opacity=".9"/>
  <path d="M0 ${H - 90} Q420 ${H - 170} 860 ${H - 100} T${W} ${H - 120} V${H} H0z" fill="url(#ground)"/>
  ${tree(200, H - 60, 470)}
  ${tree(70, H - 70, 220)}
  ${snowman(1430, 560, 1.25)}
  <g>
    <path d="M470 34h732l-26 44 26 44H470l26-44z" fill="url(#banner)" filter="url(#cardShadow)"/>
    ${text(836, 94, 'Merry Christmas!', { size: 62, family: HAND, weight: 700, fill: '#fff7d6' })}
  </g>
  ${text(836, 182, '圣诞节词汇 · Christmas Words', { size: 36, family: CJK, weight: 700, fill: '#ffffff' })}
  ${CHRISTMAS_WORDS.map(card).join('')}
  `;
  return svgDoc(W, H, body, defs);
}
