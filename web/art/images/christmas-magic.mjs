// Christmas scene carrying the sixteen sentences of the short text, each in the box
// of the page's button over it.
import { CHRISTMAS_SENTENCES, PICTURE_HEIGHT as H, PICTURE_WIDTH as W } from '../../shared/christmas.mjs';
import { picture, pictureDefs } from '../christmas-pictures.mjs';
import { CJK, HAND, linear, radial, shadow, snowfall, starPath, svgDoc, text } from '../lib.mjs';

export const file = 'christmas-magic.png';
export const width = W;
export const height = H;

function house(x, base, w, h, roof, windowLit = true) {
  const top = base - h;
  return `<g>
    <rect x="${x}" y="${top}" width="${w}" height="${h}" fill="${roof[0]}"/>
    <path d="M${x - 14} ${top + 4}L${x + w / 2} ${top - h * 0.55}L${x + w + 14} ${top + 4}z" fill="${roof[1]}"/>
    <path d="M${x - 16} ${top + 6}L${x + w / 2} ${top - h * 0.55 - 6}L${x + w + 16} ${top + 6}" fill="none" stroke="#fff" stroke-width="9" stroke-linejoin="round"/>
    <rect x="${x + w * 0.18}" y="${top + h * 0.25}" width="${w * 0.26}" height="${h * 0.3}" fill="${windowLit ? '#ffd96a' : '#334'}" stroke="#5a3a1a" stroke-width="3"/>
    <rect x="${x + w * 0.56}" y="${top + h * 0.42}" width="${w * 0.26}" height="${h * 0.58}" rx="4" fill="#6b3b17"/>
  </g>`;
}

function sleighTeam(x, y, s) {
  // A small silhouette of Santa's sleigh and reindeer crossing the moon.
  let deer = '';
  for (let i = 0; i < 3; i += 1) {
    const dx = 120 + i * 70;
    deer += `<path d="M${dx} 20q14-6 30 0l8-10 4 2-6 12q6 4 2 12l-6 0-2 10-4 0 0-10-18 0-4 10-4 0 2-12q-10-4-2-14z" fill="#1a2450"/>
      <path d="M${dx + 36} 8l-4-10M${dx + 38} 8l6-8" stroke="#1a2450" stroke-width="3"/>`;
  }
  return `<g transform="translate(${x} ${y}) scale(${s})">
    <path d="M0 30h70q16 0 20 18H10q-10 0-10-18z" fill="#1a2450"/>
    <path d="M-6 56h96q10 0 14-8" stroke="#1a2450" stroke-width="4" fill="none"/>
    <circle cx="34" cy="14" r="12" fill="#1a2450"/><path d="M24 8q10-22 26-6z" fill="#1a2450"/>
    <path d="M92 38L120 28" stroke="#1a2450" stroke-width="2"/>
    ${deer}
  </g>`;
}

function sentence(item, index) {
  const x = (item.box.left / 100) * W;
  const y = (item.box.top / 100) * H;
  const w = (item.box.width / 100) * W;
  const h = (item.box.height / 100) * H;
  const badge = ['#d92b2b', '#1f8a3c'][index % 2];
  const size = item.en.length > 32 ? 36 : 40;
  return `<g filter="url(#lineShadow)"><rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${h / 2}" fill="url(#lineFace)" stroke="#f3d27a" stroke-width="3"/></g>
    <circle cx="${x + h / 2}" cy="${y + h / 2}" r="${h / 2 - 10}" fill="${badge}"/>
    ${text(x + h / 2, y + h / 2 + 11, index + 1, { size: 32, family: HAND, weight: 700, fill: '#fff' })}
    ${text(x + h + 8, y + h / 2 + 13, item.en, { size, family: HAND, weight: 700, fill: '#3a1e08', anchor: 'start' })}`;
}

export function draw() {
  const defs = [
    linear('magicSky', [[0, '#081633'], [0.55, '#1b3570'], [1, '#33508f']]),
    radial('magicMoon', [[0, '#fffbe6'], [0.8, '#fff0b0'], [1, '#f0cf60']], { fx: 0.4, fy: 0.4 }),
    radial('moonGlow', [[0, '#fff6c8', 0.5], [1, '#fff6c8', 0]]),
    linear('lineFace', [[0, '#fffdf3', 0.95], [1, '#fbeed0', 0.95]]),
    linear('hill', [[0, '#ffffff'], [1, '#cfe0f5']]),
    shadow('lineShadow', 5, 5, 0.4),
    pictureDefs,
  ].join('');

  let lights = '';
  const colours = ['#ff5a5a', '#ffd23f', '#4db8ff', '#6ee07a'];
  for (let i = 0; i < 34; i += 1) {
    const x = 20 + i * 49;
    const y = 132 + Math.sin(i * 0.7) * 10;
    lights += `<circle cx="${x}" cy="${y}" r="8" fill="${colours[i % 4]}"/><circle cx="${x - 2}" cy="${y - 3}" r="2.5" fill="#fff" opacity=".8"/>`;
  }
  let stars = '';
  for (const [x, y] of [[90, 40], [260, 90], [420, 30], [1240, 40], [1420, 96], [1610, 40], [990, 28]]) {
    stars += `<path d="${starPath(x, y, 8, 3)}" fill="#fff6c8"/>`;
  }

  const body = `
  <rect width="${W}" height="${H}" fill="url(#magicSky)"/>
  ${stars}
  <circle cx="1480" cy="70" r="110" fill="url(#moonGlow)"/><circle cx="1480" cy="70" r="48" fill="url(#magicMoon)"/>
  ${sleighTeam(1290, 44, 0.72)}
  ${snowfall(W, H, 260, 11, { min: 1.5, max: 5, opacity: 0.75 })}
  <path d="M0 ${H - 190} Q260 ${H - 250} 540 ${H - 200} T1100 ${H - 210} T${W} ${H - 230} V${H} H0z" fill="#dfeaf8" opacity=".55"/>
  ${house(70, H - 120, 150, 110, ['#c0503a', '#7a2a1a'])}
  ${house(1440, H - 130, 160, 120, ['#3f6fb0', '#27406b'])}
  ${house(760, H - 110, 140, 100, ['#d6a23a', '#8a5a14'], false)}
  <path d="M0 ${H - 80} Q400 ${H - 150} 840 ${H - 90} T${W} ${H - 110} V${H} H0z" fill="url(#hill)"/>
  ${picture('tree', 1560, H - 190, 120)}${picture('tree', -10, H - 170, 110)}
  <path d="M0 118 Q420 160 836 122 T${W} 120" stroke="#2b3b2b" stroke-width="3" fill="none"/>
  ${lights}
  ${text(836, 66, 'A Little Christmas Magic', { size: 58, family: HAND, weight: 700, fill: '#fff4c8' })}
  ${text(836, 108, '短文学习 · 一点圣诞魔法', { size: 30, family: CJK, weight: 700, fill: '#ffffff' })}
  ${CHRISTMAS_SENTENCES.map(sentence).join('')}
  `;
  return svgDoc(W, H, body, defs);
}
