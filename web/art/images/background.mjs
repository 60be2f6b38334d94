// A neon sci-fi arena floor seen from above at an angle: glowing grid in perspective,
// a central ring and light strips along the edges.
import { blur, linear, radial, svgDoc } from '../lib.mjs';

export const file = 'background.png';
export const width = 1536;
export const height = 1024;

const HORIZON = 300;
const VANISH_X = width / 2;

export function draw() {
  const defs = [
    linear('night', [[0, '#05021a'], [0.3, '#120a3a'], [1, '#1a0b3d']]),
    linear('floor', [[0, '#0a0f33'], [1, '#1c0f45']]),
    linear('horizonGlow', [[0, '#ff3cf2', 0], [0.5, '#ff3cf2', 0.6], [1, '#ff3cf2', 0]], { x2: 1, y2: 0 }),
    radial('ringGlow', [[0, '#35f2ff', 0], [0.72, '#35f2ff', 0], [0.86, '#35f2ff', 0.55], [1, '#35f2ff', 0]]),
    radial('centre', [[0, '#6a4bff', 0.45], [1, '#6a4bff', 0]]),
    blur('neonBlur', 6),
    blur('wideBlur', 16),
  ].join('');

  let grid = '';
  for (let i = -16; i <= 16; i += 1) {
    const xBottom = VANISH_X + i * 150;
    grid += `<line x1="${VANISH_X + i * 14}" y1="${HORIZON}" x2="${xBottom}" y2="${height}"/>`;
  }
  for (let k = 1; k <= 14; k += 1) {
    const t = (k / 14) ** 2.1;
    const y = HORIZON + t * (height - HORIZON);
    grid += `<line x1="0" y1="${y.toFixed(1)}" x2="${width}" y2="${y.toFixed(1)}"/>`;
  }
  let towers = '';
  for (let i = 0; i < 18; i += 1) {
    const x = i * 90 + ((i * 37) % 50);
    const h = 60 + ((i * 53) % 140);
    towers += `<rect x="${x}" y="${HORIZON - h}" width="${50 + ((i * 17) % 40)}" height="${h}" fill="#0d0830"/>`;
    towers += `<rect x="${x + 10}" y="${HORIZON - h + 14}" width="8" height="8" fill="#ff3cf2" opacity=".7"/><rect x="${x + 26}" y="${HORIZON - h + 34}" width="8" height="8" fill="#35f2ff" opacity=".7"/>`;
  }

  const ringY = HORIZON + (height - HORIZON) * 0.55;
  const body = `
    <rect width="${width}" height="${height}" fill="url(#night)"/>
    <circle cx="${VANISH_X}" cy="${HORIZON - 40}" r="170" fill="#ff6a3c" opacity=".85"/>
    ${towers}
    <rect x="0" y="${HORIZON}" width="${width}" height="${height - HORIZON}" fill="url(#floor)"/>
    <g stroke="#ff3cf2" stroke-width="7" opacity=".55" filter="url(#neonBlur)">${grid}</g>
    <g stroke="#ff8af7" stroke-width="2.5">${grid}</g>
    <rect x="0" y="${HORIZON - 6}" width="${width}" height="12" fill="url(#horizonGlow)" filter="url(#wideBlur)"/>
    <ellipse cx="${VANISH_X}" cy="${ringY}" rx="520" ry="190" fill="url(#centre)"/>
    <ellipse cx="${VANISH_X}" cy="${ringY}" rx="430" ry="150" fill="none" stroke="#35f2ff" stroke-width="14" opacity=".6" filter="url(#neonBlur)"/>
    <ellipse cx="${VANISH_X}" cy="${ringY}" rx="430" ry="150" fill="none" stroke="#c9fdff" stroke-width="4"/>
    <ellipse cx="${VANISH_X}" cy="${ringY}" rx="300" ry="104" fill="none" stroke="#35f2ff" stroke-width="3" stroke-dasharray="26 18"/>
    <path d="M${VANISH_X} ${ringY - 60}l52 60-52 60-52-60z" fill="none" stroke="#ffe066" stroke-width="5"/>
    <path d="M0 ${height - 40}L260 ${HORIZON + 120}" stroke="#35f2ff" stroke-width="10" opacity=".7" filter="url(#neonBlur)"/>
    <path d="M${width} ${height - 40}L${width - 260} ${HORIZON + 120}" stroke="#35f2ff" stroke-width="10" opacity=".7" filter="url(#neonBlur)"/>
    <path d="M0 ${height - 40}L260 ${HORIZON + 120}M${width} ${height - 40}L${width - 260} ${HORIZON + 120}" stroke="#d8feff" stroke-width="3"/>
  `;
  return svgDoc(width, height, body, defs);
}
