// Sci-fi figures on a transparent sheet: a soldier, a mech and a cluster of crystals.
import { linear, radial, svgDoc } from '../lib.mjs';

export const file = 'atlas.png';
export const width = 1536;
export const height = 1024;

const line = 'stroke="#141a2e" stroke-width="6" stroke-linejoin="round"';

function soldier(x, y) {
  return `<g transform="translate(${x} ${y})">
    <ellipse cx="0" cy="8" rx="150" ry="24" fill="url(#floorShadow)"/>
    <rect x="-70" y="-200" width="56" height="196" rx="18" fill="url(#armorDark)" ${line}/><rect x="14" y="-200" width="56" height="196" rx="18" fill="url(#armorDark)" ${line}/>
    <rect x="-80" y="-30" width="72" height="34" rx="10" fill="#2a3048" ${line}/><rect x="8" y="-30" width="72" height="34" rx="10" fill="#2a3048" ${line}/>
    <rect x="-64" y="-130" width="44" height="30" rx="8" fill="url(#armorLight)" ${line}/><rect x="20" y="-130" width="44" height="30" rx="8" fill="url(#armorLight)" ${line}/>
    <path d="M-110-430q110-40 220 0l-20 230q-90 30-180 0z" fill="url(#armorLight)" ${line}/>
    <path d="M-60-400h120l-10 150h-100z" fill="url(#armorDark)"/>
    <circle cx="0" cy="-330" r="24" fill="url(#coreCyan)"/><circle cx="0" cy="-330" r="60" fill="url(#glowCyan)"/>
    <circle cx="-120" cy="-410" r="48" fill="url(#armorLight)" ${line}/><circle cx="120" cy="-410" r="48" fill="url(#armorLight)" ${line}/>
    <rect x="-150" y="-400" width="50" height="170" rx="22" fill="url(#armorDark)" ${line}/>
    <circle cx="0" cy="-530" r="96" fill="url(#armorLight)" ${line}/>
    <path d="M-76-550h152q10 0 8 12l-10 40q-70 22-148 0l-10-40q-2-12 8-12z" fill="url(#visor)" ${line}/>
    <path d="M-60-540h70" stroke="#ffffff" stroke-width="8" stroke-linecap="round" opacity=".8"/>
    <rect x="-10" y="-640" width="20" height="40" rx="6" fill="url(#armorDark)" ${line}/><circle cx="0" cy="-650" r="12" fill="#35f2ff"/>
    <g transform="translate(110 -300) rotate(-12)">
      <rect x="-40" y="-40" width="300" height="70" rx="18" fill="url(#gun)" ${line}/>
      <rect x="230" y="-26" width="90" height="40" rx="10" fill="#2a3048" ${line}/>
      <rect x="20" y="20" width="50" height="80" rx="12" fill="#2a3048" ${line}/>
      <path d="M0-10h200" stroke="#35f2ff" stroke-width="8" stroke-linecap="round"/>
      <circle cx="-20" cy="0" r="34" fill="url(#armorLight)" ${line}/>
    </g>
  </g>`;
}

function mech(x, y) {
  return `<g transform="translate(${x} ${y})">
    <ellipse cx="0" cy="10" rx="260" ry="34" fill="url(#floorShadow)"/>
    <path d="M-170 0l30-200h90L-30 0z" fill="url(#armorDark)" ${line}/><path d="M170 0l-30-200h-90L30 0z" fill="url(#armorDark)" ${line}/>
    <rect x="-210" y="-24" width="180" height="36" rx="12" fill="#2a3048" ${line}/><rect x="30" y="-24" width="180" height="36" rx="12" fill="#2a3048" ${line}/>
    <circle cx="-110" cy="-200" r="44" fill="url(#armorLight)" ${line}/><circle cx="110" cy="-200" r="44" fill="url(#armorLight)" ${line}/>
    <path d="M-220-560h440l40 150-60 190h-400l-60-190z" fill="url(#mechBody)" ${line}/>
    <path d="M-150-520h300l20 100-40 140h-260l-40-140z" fill="url(#armorDark)" opacity=".55"/>
    <circle cx="0" cy="-400" r="54" fill="url(#coreOrange)" ${line}/><circle cx="0" cy="-400" r="120" fill="url(#glowOrange)"/>
    <rect x="-120" y="-640" width="240" height="100" rx="30" fill="url(#mechBody)" ${line}/>
    <rect x="-90" y="-610" width="180" height="40" rx="16" fill="url(#visor)" ${line}/>
    <g transform="translate(-270 -470)"><rect x="-90" y="-60" width="140" height="120" rx="30" fill="url(#mechBody)" ${line}/><rect x="-70" y="40" width="90" height="220" rx="24" fill="url(#armorDark)" ${line}/><rect x="-90" y="240" width="130" height="70" rx="16" fill="#2a3048" ${line}/><circle cx="-25" cy="300" r="18" fill="#ff9a3c"/></g>
    <g transform="translate(270 -470)"><rect x="-50" y="-60" width="140" height="120" rx="30" fill="url(#mechBody)" ${line}/><rect x="-20" y="40" width="90" height="200" rx="24" fill="url(#armorDark)" ${line}/>
      <rect x="-40" y="230" width="130" height="60" rx="14" fill="url(#gun)" ${line}/><rect x="0" y="280" width="20" height="70" rx="8" fill="#2a3048" ${line}/><rect x="40" y="280" width="20" height="70" rx="8" fill="#2a3048" ${line}/></g>
    <path d="M-180-540l-30 40M180-540l30 40" stroke="#ffb347" stroke-width="10" stroke-linecap="round"/>
  </g>`;
}

function crystal(x, y, h, w, gradient, glow, tilt = 0) {
  return `<g transform="translate(${x} ${y}) rotate(${tilt})">
    <ellipse cx="0" cy="-${h * 0.45}" rx="${w * 1.6}" ry="${h * 0.7}" fill="url(#${glow})"/>
    <path d="M0 ${-h}L${w} ${-h * 0.72}V${-h * 0.12}L0 0L${-w} ${-h * 0.12}V${-h * 0.72}z" fill="url(#${gradient})" stroke="#ffffff" stroke-opacity=".75" stroke-width="4"/>
    <path d="M0 ${-h}V0M${-w} ${-h * 0.72}L0 ${-h * 0.55}L${w} ${-h * 0.72}" stroke="#ffffff" stroke-width="3" opacity=".5" fill="none"/>
    <path d="M${-w * 0.6} ${-h * 0.66}V${-h * 0.2}" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity=".7"/>
  </g>`;
}

export function draw() {
  const defs = [
    linear('armorLight', [[0, '#f2f6ff'], [0.5, '#aab8d6'], [1, '#5d6c90']], { x2: 1, y2: 1 }),
    linear('armorDark', [[0, '#6f7ea3'], [1, '#2c3552']], { x2: 1, y2: 1 }),
    linear('mechBody', [[0, '#ffd36b'], [0.5, '#f29b2c'], [1, '#a85410']], { x2: 1, y2: 1 }),
    linear('visor', [[0, '#b6fbff'], [0.5, '#35c7ff'], [1, '#1a4fd0']], { x2: 1, y2: 1 }),
    linear('gun', [[0, '#8a96b5'], [1, '#39425e']]),
    linear('crystalCyan', [[0, '#e8fdff'], [0.5, '#3ee6ff'], [1, '#1565d8']], { x2: 1, y2: 1 }),
    linear('crystalViolet', [[0, '#f5e6ff'], [0.5, '#b06bff'], [1, '#5a1fc2']], { x2: 1, y2: 1 }),
    linear('crystalGreen', [[0, '#eaffe8'], [0.5, '#4cf08a'], [1, '#128a4a']], { x2: 1, y2: 1 }),
    radial('coreCyan', [[0, '#ffffff'], [1, '#35f2ff']]),
    radial('coreOrange', [[0, '#ffffff'], [0.4, '#ffe08a'], [1, '#ff7a1a']]),
    radial('glowCyan', [[0, '#35f2ff', 0.55], [1, '#35f2ff', 0]]),
    radial('glowOrange', [[0, '#ffb347', 0.5], [1, '#ffb347', 0]]),
    radial('glowViolet', [[0, '#c58cff', 0.55], [1, '#c58cff', 0]]),
    radial('glowGreen', [[0, '#5cff9a', 0.5], [1, '#5cff9a', 0]]),
    radial('floorShadow', [[0, '#000', 0.4], [1, '#000', 0]]),
  ].join('');
  const body = `
    ${soldier(250, 960)}
    <g transform="translate(1000 960) scale(0.85) translate(-1000 -960)">${mech(1000, 960)}</g>
    ${crystal(1390, 960, 320, 70, 'crystalCyan', 'glowCyan')}
    ${crystal(1485, 985, 200, 46, 'crystalViolet', 'glowViolet', 10)}
    ${crystal(1320, 1000, 150, 40, 'crystalGreen', 'glowGreen', -14)}
    ${crystal(1330, 420, 240, 60, 'crystalViolet', 'glowViolet', 8)}
    ${crystal(1450, 360, 150, 40, 'crystalGreen', 'glowGreen', -10)}
    ${crystal(1220, 330, 130, 36, 'crystalCyan', 'glowCyan', 18)}
  `;
  return svgDoc(width, height, body, defs);
}
