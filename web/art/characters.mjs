// Cartoon figures shared by the sprite pictures: a knight with sword, shield or
// staff, and a mage. Each is drawn standing on (0, 0), about 560 units tall, facing
// right; poses move the limbs and the weapon.
import { linear, radial } from './lib.mjs';

export const PALETTES = {
  blue: { main: '#2f7df6', dark: '#1846a8', light: '#8cc4ff', plume: '#ffcf3a' },
  red: { main: '#e2463b', dark: '#8f1d18', light: '#ff9a8a', plume: '#ffffff' },
  green: { main: '#2fae63', dark: '#14683a', light: '#93e6b0', plume: '#b06bff' },
  purple: { main: '#8a4df0', dark: '#4a1f9e', light: '#c9a6ff', plume: '#ffd23f' },
};

export function characterDefs() {
  const defs = [
    linear('metal', [[0, '#f4f7fb'], [0.45, '#b9c4d3'], [1, '#6d7a8f']], { x2: 1, y2: 1 }),
    linear('metalDark', [[0, '#9aa6b8'], [1, '#4a5566']], { x2: 1, y2: 1 }),
    linear('blade', [[0, '#ffffff'], [0.5, '#d7e3f2'], [1, '#8b9bb3']], { x2: 1, y2: 0 }),
    linear('gold', [[0, '#fff2a8'], [0.5, '#ffc83a'], [1, '#c98a00']], { x2: 1, y2: 1 }),
    linear('wood', [[0, '#b5773f'], [1, '#6b3d17']], { x2: 1, y2: 0 }),
    radial('skin', [[0, '#ffe2cc'], [1, '#f0ad86']], { fx: 0.4, fy: 0.35 }),
    radial('orbBlue', [[0, '#ffffff'], [0.35, '#9ef0ff'], [1, '#1b8fe0']], { fx: 0.35, fy: 0.35 }),
    radial('orbGlow', [[0, '#9ef0ff', 0.8], [1, '#9ef0ff', 0]]),
    radial('orbPink', [[0, '#ffffff'], [0.35, '#ffb3f0'], [1, '#c21fb0']], { fx: 0.35, fy: 0.35 }),
    radial('pinkGlow', [[0, '#ff9cf0', 0.85], [1, '#ff9cf0', 0]]),
    radial('groundShadow', [[0, '#000', 0.38], [1, '#000', 0]]),
  ];
  for (const [name, p] of Object.entries(PALETTES)) {
    defs.push(linear(`cloth-${name}`, [[0, p.light], [0.35, p.main], [1, p.dark]], { x2: 1, y2: 1 }));
  }
  return defs.join('');
}

const outline = 'stroke="#1d2333" stroke-width="6" stroke-linejoin="round"';

function sword(angle) {
  return `<g transform="rotate(${angle})">
    <rect x="-9" y="-26" width="18" height="52" rx="6" fill="url(#wood)" ${outline}/>
    <rect x="-44" y="-40" width="88" height="18" rx="9" fill="url(#gold)" ${outline}/>
    <path d="M-17-40V-250L0-290 17-250V-40z" fill="url(#blade)" ${outline}/>
    <path d="M0-60V-262" stroke="#ffffff" stroke-width="5" opacity=".8"/>
    <circle cx="0" cy="34" r="12" fill="url(#gold)" ${outline}/>
  </g>`;
}

function staff(angle, orb = 'orbBlue', glow = 'orbGlow', charge = 1) {
  return `<g transform="rotate(${angle})">
    <rect x="-10" y="-300" width="20" height="380" rx="10" fill="url(#wood)" ${outline}/>
    <path d="M-26-300q26-40 52 0" fill="none" stroke="url(#gold)" stroke-width="12" stroke-linecap="round"/>
    <circle cx="0" cy="-330" r="${70 * charge}" fill="url(#${glow})"/>
    <circle cx="0" cy="-330" r="34" fill="url(#${orb})" ${outline}/>
    <circle cx="-10" cy="-342" r="9" fill="#fff" opacity=".9"/>
  </g>`;
}

function shield(p, big = true) {
  const s = big ? 1 : 0.8;
  return `<g transform="scale(${s})">
    <path d="M0-120C50-120 86-104 96-92 96 10 60 74 0 110-60 74-96 10-96-92-86-104-50-120 0-120z" fill="url(#metal)" ${outline}/>
    <path d="M0-96C38-96 64-84 72-76 72 4 44 54 0 82-44 54-72 4-72-76-64-84-38-96 0-96z" fill="url(#cloth-${p})"/>
    <path d="M0-70 14-30 56-28 22-4 34 38 0 14-34 38-22-4-56-28-14-30z" fill="url(#gold)" stroke="#7a5200" stroke-width="3"/>
  </g>`;
}

// pose: { bob, lean, arm (weapon arm angle), off (shield/other arm angle), step (leg spread), weapon }
export function knight(palette, weapon, pose = {}) {
  const { bob = 0, lean = 0, arm = 0, off = 0, step = 0, blink = false } = pose;
  const p = palette;
  const pal = PALETTES[p];
  const weaponArm =
    weapon === 'sword' ? sword(24 + arm) : weapon === 'staff' ? staff(6 + arm) : sword(34 + arm);
  const eyes = blink
    ? `<path d="M-30-378h22M18-378h22" stroke="#1d2333" stroke-width="7" stroke-linecap="round"/>`
    : `<ellipse cx="-18" cy="-380" rx="10" ry="14" fill="#1d2333"/><ellipse cx="30" cy="-380" rx="10" ry="14" fill="#1d2333"/><circle cx="-14" cy="-386" r="4" fill="#fff"/><circle cx="34" cy="-386" r="4" fill="#fff"/>`;
  return `<g>
    <ellipse cx="0" cy="6" rx="150" ry="26" fill="url(#groundShadow)"/>
    <g transform="translate(0 ${-bob}) rotate(${lean} 0 -120)">
      <!-- legs -->
      <g transform="rotate(${-step} 0 -120)"><rect x="-62" y="-130" width="50" height="120" rx="20" fill="url(#metalDark)" ${outline}/><path d="M-76-8h70q8 0 8 10v6h-86v-6q0-10 8-10z" fill="#3b2a1d" ${outline}/></g>
      <g transform="rotate(${step} 0 -120)"><rect x="12" y="-130" width="50" height="120" rx="20" fill="url(#metalDark)" ${outline}/><path d="M8-8h70q8 0 8 10v6H0v-6q0-10 8-10z" fill="#3b2a1d" ${outline}/></g>
      <!-- back arm -->
      <g transform="translate(-88 -250) rotate(${off})">
        <rect x="-22" y="-10" width="44" height="110" rx="20" fill="url(#metal)" ${outline}/>
        ${weapon === 'shield' ? `<g transform="translate(-10 70)">${shield(p)}</g>` : '<circle cx="0" cy="104" r="22" fill="url(#metalDark)" stroke="#1d2333" stroke-width="6"/>'}
      </g>
      <!-- body -->
      <path d="M-96-276q96-40 192 0l-14 150q-82 26-164 0z" fill="url(#metal)" ${outline}/>
      <path d="M-62-250q62-24 124 0l-8 116q-54 16-108 0z" fill="url(#cloth-${p})"/>
      <path d="M0-232l16 32 34 4-26 22 8 34-32-18-32 18 8-34-26-22 34-4z" fill="url(#gold)" stroke="#7a5200" stroke-width="3"/>
      <rect x="-100" y="-140" width="200" height="30" rx="12" fill="#5a3a1e" ${outline}/><rect x="-20" y="-144" width="40" height="38" rx="8" fill="url(#gold)" ${outline}/>
      <!-- head -->
      <circle cx="0" cy="-370" r="118" fill="url(#metal)" ${outline}/>
      <path d="M-88-412q88-52 176 0v34q-88 40-176 0z" fill="#f7d9c4"/>
      <path d="M-90-414q90-50 180 0" stroke="#1d2333" stroke-width="6" fill="none"/>
      ${eyes}
      <path d="M-4-346q10 10 20 0" stroke="#1d2333" stroke-width="6" fill="none" stroke-linecap="round"/>
      <ellipse cx="-52" cy="-356" rx="16" ry="9" fill="#ff9c9c" opacity=".7"/><ellipse cx="62" cy="-356" rx="16" ry="9" fill="#ff9c9c" opacity=".7"/>
      <path d="M-118-350q-8 60 40 92M118-350q8 60-40 92" stroke="#1d2333" stroke-width="6" fill="none"/>
      <path d="M-40-470q34-120 120-90-40 10-50 80z" fill="${pal.plume}" ${outline}/>
      <path d="M-60-470h120l-10-20h-100z" fill="url(#gold)" ${outline}/>
      <path d="M-70-300q-10-60 10-96" stroke="#fff" stroke-width="10" opacity=".35" fill="none" stroke-linecap="round"/>
      <!-- front arm -->
      <g transform="translate(92 -250) rotate(${-arm * 0.4})">
        <rect x="-22" y="-10" width="44" height="104" rx="20" fill="url(#metal)" ${outline}/>
        <g transform="translate(6 96)">${weaponArm}<circle cx="0" cy="0" r="24" fill="url(#metalDark)" stroke="#1d2333" stroke-width="6"/></g>
      </g>
      <circle cx="-88" cy="-258" r="40" fill="url(#cloth-${p})" ${outline}/><circle cx="92" cy="-258" r="40" fill="url(#cloth-${p})" ${outline}/>
    </g>
  </g>`;
}

export function mage(palette, pose = {}) {
  const { bob = 0, arm = 0, charge = 1, burst = 0 } = pose;
  const p = palette;
  let sparks = '';
  for (let i = 0; i < 8 * (burst > 0 ? 1 : 0); i += 1) {
    const a = (i * 45 * Math.PI) / 180;
    const r1 = 60 + burst * 40;
    const r2 = 100 + burst * 80;
    sparks += `<path d="M${(Math.cos(a) * r1).toFixed(1)} ${(Math.sin(a) * r1).toFixed(1)}L${(Math.cos(a) * r2).toFixed(1)} ${(Math.sin(a) * r2).toFixed(1)}" stroke="#ffd6fb" stroke-width="10" stroke-linecap="round"/>`;
  }
  return `<g>
    <ellipse cx="0" cy="6" rx="150" ry="26" fill="url(#groundShadow)"/>
    <g transform="translate(0 ${-bob})">
      <path d="M-130 0q20-170 58-270h144q38 100 58 270z" fill="url(#cloth-${p})" ${outline}/>
      <path d="M-30-270h60l30 270h-120z" fill="#ffffff" opacity=".18"/>
      <path d="M-120-14h240" stroke="url(#gold)" stroke-width="16"/>
      <rect x="-80" y="-170" width="160" height="26" rx="10" fill="url(#gold)" ${outline}/>
      <circle cx="0" cy="-330" r="92" fill="url(#skin)" ${outline}/>
      <path d="M-80-300q80 150 160 0-30 120-80 124-50-4-80-124z" fill="#f3f3f7" ${outline}/>
      <ellipse cx="-30" cy="-340" rx="10" ry="13" fill="#1d2333"/><ellipse cx="30" cy="-340" rx="10" ry="13" fill="#1d2333"/>
      <circle cx="-26" cy="-345" r="4" fill="#fff"/><circle cx="34" cy="-345" r="4" fill="#fff"/>
      <ellipse cx="0" cy="-312" rx="16" ry="12" fill="#f0a080"/>
      <path d="M-150-392q150-30 300 0-60 24-150 24t-150-24z" fill="url(#cloth-${p})" ${outline}/>
      <path d="M-96-400q40-130 140-220 10 120 52 220z" fill="url(#cloth-${p})" ${outline}/>
      <path d="M-60-420q50 10 104 0" stroke="url(#gold)" stroke-width="14" fill="none"/>
      <circle cx="20" cy="-520" r="10" fill="#ffd23f"/><circle cx="-20" cy="-470" r="7" fill="#ffd23f"/>
      <g transform="translate(110 -200) rotate(${arm})">
        <path d="M-30-20q50-10 60 20l-10 90q-30 10-50 0z" fill="url(#cloth-${p})" ${outline}/>
        <g transform="translate(0 70)">${staff(10, 'orbPink', 'pinkGlow', charge)}<circle cx="0" cy="0" r="24" fill="url(#skin)" stroke="#1d2333" stroke-width="6"/></g>
        <g transform="translate(${Math.sin((10 * Math.PI) / 180) * 330} ${70 - Math.cos((10 * Math.PI) / 180) * 330})">${sparks}</g>
      </g>
      <g transform="translate(-110 -200)"><path d="M30-20q-50-10-60 20l10 90q30 10 50 0z" fill="url(#cloth-${p})" ${outline}/><circle cx="-10" cy="90" r="24" fill="url(#skin)" stroke="#1d2333" stroke-width="6"/></g>
    </g>
  </g>`;
}
