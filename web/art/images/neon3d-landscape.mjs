// The bridge battlefield: a stone bridge over a chasm between a blue and a red
// crystal tower, under an evening sky.
import { blur, linear, radial, seeded, svgDoc } from '../lib.mjs';

export const file = 'neon3d-landscape.png';
export const width = 2022;
export const height = 778;

const DECK = 470;

function mountains(seed, base, amp, colour, step = 90) {
  const random = seeded(seed);
  let d = `M0 ${height}L0 ${base}`;
  for (let x = 0; x <= width + step; x += step) d += `L${x} ${(base - random() * amp).toFixed(1)}`;
  return `<path d="${d}L${width} ${height}z" fill="${colour}"/>`;
}

function tower(cx, team) {
  const crystal = team === 'blue' ? 'crystalBlue' : 'crystalRed';
  const glow = team === 'blue' ? 'glowBlue' : 'glowRed';
  const flag = team === 'blue' ? '#2f7df6' : '#e2463b';
  let bricks = '';
  for (let row = 0; row < 6; row += 1) {
    const y = DECK - 20 - row * 38;
    bricks += `<path d="M${cx - 92} ${y}H${cx + 92}" stroke="#5b5f6e" stroke-width="3"/>`;
    for (let i = 0; i < 4; i += 1) {
      const x = cx - 92 + ((i + (row % 2) * 0.5) * 184) / 4;
      bricks += `<path d="M${x.toFixed(1)} ${y}v-38" stroke="#5b5f6e" stroke-width="3"/>`;
    }
  }
  const top = DECK - 250;
  return `<g>
    <ellipse cx="${cx}" cy="${top - 110}" rx="160" ry="170" fill="url(#${glow})"/>
    <path d="M${cx - 110} ${DECK + 120}L${cx - 96} ${top}h192l14 ${DECK + 120 - top}z" fill="url(#stoneTower)" stroke="#2d3040" stroke-width="6"/>
    ${bricks}
    <path d="M${cx - 130} ${top}h260v-44h-30v22h-34v-22h-34v22h-34v-22h-34v22h-34v-22h-34v22h-26z" fill="url(#stoneTower)" stroke="#2d3040" stroke-width="6"/>
    <rect x="${cx - 30}" y="${DECK - 130}" width="60" height="110" rx="30" fill="#2a1d14" stroke="#2d3040" stroke-width="6"/>
    <rect x="${cx - 20}" y="${top + 40}" width="40" height="54" rx="20" fill="#ffd96a" opacity=".9"/>
    <path d="M${cx} ${top - 210}L${cx + 56} ${top - 110}L${cx} ${top - 36}L${cx - 56} ${top - 110}z" fill="url(#${crystal})" stroke="#ffffff" stroke-width="4" stroke-opacity=".7"/>
    <path d="M${cx} ${top - 210}L${cx + 14} ${top - 110}L${cx} ${top - 36}" fill="#ffffff" opacity=".35"/>
    <path d="M${cx - 140} ${top + 10}v-120" stroke="#4a3a2a" stroke-width="6"/><path d="M${cx - 140} ${top - 110}h70l-16 22 16 22h-70z" fill="${flag}" stroke="#2d3040" stroke-width="3"/>
  </g>`;
}

export function draw() {
  const defs = [
    linear('eveningSky', [[0, '#1b2a6b'], [0.45, '#6a4fb3'], [0.8, '#f29a7a'], [1, '#ffd7a0']]),
    linear('stoneTower', [[0, '#b9bdcc'], [1, '#7d8294']], { x2: 1, y2: 0 }),
    linear('stoneBridge', [[0, '#c9b79a'], [1, '#8a7658']]),
    linear('chasm', [[0, '#2b2150'], [1, '#0d0a1f']]),
    linear('grass', [[0, '#6fcf5a'], [1, '#2f7d33']]),
    linear('crystalBlue', [[0, '#d6f6ff'], [0.5, '#38b6ff'], [1, '#1446c7']], { x2: 1, y2: 1 }),
    linear('crystalRed', [[0, '#ffe0dc'], [0.5, '#ff4d5e'], [1, '#a3122a']], { x2: 1, y2: 1 }),
    radial('glowBlue', [[0, '#5fd0ff', 0.7], [1, '#5fd0ff', 0]]),
    radial('glowRed', [[0, '#ff6b7a', 0.7], [1, '#ff6b7a', 0]]),
    radial('sun', [[0, '#fff6d0'], [0.5, '#ffd38a', 0.8], [1, '#ffb070', 0]]),
    blur('haze', 6),
  ].join('');

  let arches = '';
  let stones = '';
  for (let i = 0; i < 5; i += 1) {
    const x = 420 + i * 240;
    arches += `<path d="M${x} ${height}V${DECK + 150}a120 120 0 0 1 240 0V${height}" fill="url(#chasm)" stroke="#5d4d36" stroke-width="6"/>`;
  }
  for (let x = 400; x < 1640; x += 60) {
    stones += `<path d="M${x} ${DECK + 14}v44M${x + 30} ${DECK + 58}v44" stroke="#7a6648" stroke-width="3"/>`;
  }
  let posts = '';
  for (let x = 400; x <= 1620; x += 80) {
    posts += `<rect x="${x}" y="${DECK - 56}" width="22" height="56" rx="4" fill="url(#stoneBridge)" stroke="#5d4d36" stroke-width="4"/>`;
  }
  const random = seeded(5);
  let clouds = '';
  for (let i = 0; i < 7; i += 1) {
    const x = random() * width;
    const y = 60 + random() * 160;
    clouds += `<g opacity=".55" filter="url(#haze)"><ellipse cx="${x}" cy="${y}" rx="${90 + random() * 80}" ry="26" fill="#ffe6f0"/><ellipse cx="${x + 50}" cy="${y - 16}" rx="60" ry="24" fill="#ffffff"/></g>`;
  }

  const body = `
  <rect width="${width}" height="${height}" fill="url(#eveningSky)"/>
  <circle cx="1011" cy="360" r="220" fill="url(#sun)"/>
  ${clouds}
  ${mountains(3, 420, 160, '#5a4a8f')}
  ${mountains(9, 470, 110, '#3d3470', 70)}
  <rect x="0" y="${DECK + 40}" width="${width}" height="${height - DECK}" fill="url(#chasm)"/>
  <path d="M0 ${DECK + 20}C120 ${DECK}, 260 ${DECK + 10}, 380 ${DECK + 40}V${height}H0z" fill="url(#grass)"/>
  <path d="M${width} ${DECK + 20}C${width - 120} ${DECK}, ${width - 260} ${DECK + 10}, ${width - 380} ${DECK + 40}V${height}H${width}z" fill="url(#grass)"/>
  <path d="M0 ${DECK + 80}C140 ${DECK + 60}, 300 ${DECK + 90}, 380 ${DECK + 140}V${height}H0z" fill="#6b5236"/>
  <path d="M${width} ${DECK + 80}C${width - 140} ${DECK + 60}, ${width - 300} ${DECK + 90}, ${width - 380} ${DECK + 140}V${height}H${width}z" fill="#6b5236"/>
  <rect x="380" y="${DECK}" width="1262" height="120" fill="url(#stoneBridge)" stroke="#5d4d36" stroke-width="6"/>
  ${arches}
  ${stones}
  <path d="M380 ${DECK + 14}H1642" stroke="#e8d9bd" stroke-width="5" opacity=".8"/>
  ${posts}
  <rect x="390" y="${DECK - 66}" width="1242" height="14" rx="7" fill="url(#stoneBridge)" stroke="#5d4d36" stroke-width="4"/>
  ${tower(210, 'blue')}
  ${tower(width - 210, 'red')}
  `;
  return svgDoc(width, height, body, defs);
}
