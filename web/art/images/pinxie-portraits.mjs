// Six team portraits for the spelling arena, side by side: fox, panda, tiger,
// rabbit, owl and frog, each on its team colour.
import { linear, radial, seeded, starPath, svgDoc } from '../lib.mjs';

export const file = 'pinxie-portraits.png';
export const width = 2172;
export const height = 724;

const PANEL = width / 6;
const line = 'stroke="#23202b" stroke-width="7" stroke-linejoin="round"';

const teams = [
  { name: 'fox', bg: ['#ffb347', '#e0541b'], fur: 'furFox', jersey: '#1f5fcf' },
  { name: 'panda', bg: ['#9be7a8', '#2d9a55'], fur: 'furWhite', jersey: '#e2463b' },
  { name: 'tiger', bg: ['#ffe066', '#f08c00'], fur: 'furTiger', jersey: '#2b2b6b' },
  { name: 'rabbit', bg: ['#ffc2e2', '#d9468f'], fur: 'furWhite', jersey: '#8a4df0' },
  { name: 'owl', bg: ['#a9d8ff', '#2f6fde'], fur: 'furOwl', jersey: '#f5a623' },
  { name: 'frog', bg: ['#d3f58a', '#5aa51f'], fur: 'furFrog', jersey: '#e2463b' },
];

function eyes(cx, cy, gap, r = 22) {
  return [-1, 1]
    .map(
      (side) => `<ellipse cx="${cx + side * gap}" cy="${cy}" rx="${r}" ry="${r * 1.15}" fill="#23202b"/>
      <circle cx="${cx + side * gap + r * 0.35}" cy="${cy - r * 0.45}" r="${r * 0.38}" fill="#fff"/>`,
    )
    .join('');
}

const smile = (cx, cy, w = 34) => `<path d="M${cx - w} ${cy}q${w} ${w * 0.9} ${w * 2} 0" fill="#c2334d" ${line}/>`;
const cheeks = (cx, cy, gap) => `<ellipse cx="${cx - gap}" cy="${cy}" rx="24" ry="14" fill="#ff7f9f" opacity=".55"/><ellipse cx="${cx + gap}" cy="${cy}" rx="24" ry="14" fill="#ff7f9f" opacity=".55"/>`;

const heads = {
  fox: (c) => `<path d="M${c - 150} -330l20-190 110 110zM${c + 150} -330l-20-190-110 110z" fill="url(#furFox)" ${line}/>
    <path d="M${c - 130} -360l10-110 60 60zM${c + 130} -360l-10-110-60 60z" fill="#ffe3c8"/>
    <path d="M${c - 170} -300q0-150 170-150t170 150q-20 120-170 160-150-40-170-160z" fill="url(#furFox)" ${line}/>
    <path d="M${c - 120} -250q60-30 120 60 60-90 120-60-30 110-120 126-90-16-120-126z" fill="#fff4e6"/>
    ${eyes(c, -300, 62)}<ellipse cx="${c}" cy="-214" rx="20" ry="14" fill="#23202b"/>${smile(c, -190, 26)}${cheeks(c, -232, 108)}`,
  panda: (c) => `<circle cx="${c - 130}" cy="-440" r="52" fill="#23202b"/><circle cx="${c + 130}" cy="-440" r="52" fill="#23202b"/>
    <circle cx="${c}" cy="-300" r="170" fill="url(#furWhite)" ${line}/>
    <ellipse cx="${c - 64}" cy="-300" rx="46" ry="58" fill="#23202b" transform="rotate(-25 ${c - 64} -300)"/><ellipse cx="${c + 64}" cy="-300" rx="46" ry="58" fill="#23202b" transform="rotate(25 ${c + 64} -300)"/>
    <circle cx="${c - 60}" cy="-304" r="18" fill="#fff"/><circle cx="${c + 60}" cy="-304" r="18" fill="#fff"/><circle cx="${c - 56}" cy="-302" r="10" fill="#23202b"/><circle cx="${c + 64}" cy="-302" r="10" fill="#23202b"/>
    <ellipse cx="${c}" cy="-226" rx="24" ry="16" fill="#23202b"/>${smile(c, -200, 26)}${cheeks(c, -236, 112)}`,
  tiger: (c) => `<circle cx="${c - 130}" cy="-430" r="50" fill="url(#furTiger)" ${line}/><circle cx="${c + 130}" cy="-430" r="50" fill="url(#furTiger)" ${line}/>
    <circle cx="${c - 130}" cy="-430" r="24" fill="#fff2dc"/><circle cx="${c + 130}" cy="-430" r="24" fill="#fff2dc"/>
    <ellipse cx="${c}" cy="-300" rx="180" ry="165" fill="url(#furTiger)" ${line}/>
    <path d="M${c - 20} -460l20 60 20-60M${c - 70} -450l30 50M${c + 70} -450l-30 50M${c - 176} -320h50M${c - 172} -280h44M${c + 176} -320h-50M${c + 172} -280h-44" stroke="#23202b" stroke-width="14" stroke-linecap="round"/>
    <ellipse cx="${c}" cy="-220" rx="92" ry="62" fill="#fff2dc"/>
    ${eyes(c, -320, 64)}<path d="M${c - 20} -250h40l-20 20z" fill="#23202b"/>${smile(c, -214, 26)}`,
  rabbit: (c) => `<ellipse cx="${c - 70}" cy="-520" rx="44" ry="130" fill="url(#furWhite)" ${line} transform="rotate(-10 ${c - 70} -520)"/><ellipse cx="${c + 70}" cy="-520" rx="44" ry="130" fill="url(#furWhite)" ${line} transform="rotate(10 ${c + 70} -520)"/>
    <ellipse cx="${c - 70}" cy="-520" rx="20" ry="96" fill="#ffb3cf" transform="rotate(-10 ${c - 70} -520)"/><ellipse cx="${c + 70}" cy="-520" rx="20" ry="96" fill="#ffb3cf" transform="rotate(10 ${c + 70} -520)"/>
    <ellipse cx="${c}" cy="-290" rx="160" ry="150" fill="url(#furWhite)" ${line}/>
    ${eyes(c, -310, 60)}<path d="M${c - 14} -250h28l-14 14z" fill="#ff7f9f"/><path d="M${c} -236v18" ${line}/>
    <path d="M${c - 26} -206h22v30h-22zM${c + 4} -206h22v30h-22z" fill="#fff" stroke="#23202b" stroke-width="4"/>${cheeks(c, -240, 104)}`,
  owl: (c) => `<path d="M${c - 160} -400l-10-110 80 60zM${c + 160} -400l10-110-80 60z" fill="url(#furOwl)" ${line}/>
    <ellipse cx="${c}" cy="-300" rx="175" ry="170" fill="url(#furOwl)" ${line}/>
    <circle cx="${c - 70}" cy="-320" r="66" fill="#fff8e6" ${line}/><circle cx="${c + 70}" cy="-320" r="66" fill="#fff8e6" ${line}/>
    <circle cx="${c - 66}" cy="-318" r="30" fill="#23202b"/><circle cx="${c + 74}" cy="-318" r="30" fill="#23202b"/><circle cx="${c - 56}" cy="-330" r="10" fill="#fff"/><circle cx="${c + 84}" cy="-330" r="10" fill="#fff"/>
    <path d="M${c - 24} -264l24 44 24-44z" fill="#ffb400" ${line}/>
    <path d="M${c - 90} -200q30 20 60 0q30 20 60 0q30 20 60 0" stroke="#7a4a22" stroke-width="6" fill="none"/>`,
  frog: (c) => `<circle cx="${c - 84}" cy="-420" r="62" fill="url(#furFrog)" ${line}/><circle cx="${c + 84}" cy="-420" r="62" fill="url(#furFrog)" ${line}/>
    <ellipse cx="${c}" cy="-290" rx="185" ry="140" fill="url(#furFrog)" ${line}/>
    <circle cx="${c - 84}" cy="-424" r="40" fill="#fff"/><circle cx="${c + 84}" cy="-424" r="40" fill="#fff"/>
    <circle cx="${c - 78}" cy="-420" r="22" fill="#23202b"/><circle cx="${c + 90}" cy="-420" r="22" fill="#23202b"/><circle cx="${c - 70}" cy="-430" r="7" fill="#fff"/><circle cx="${c + 98}" cy="-430" r="7" fill="#fff"/>
    <path d="M${c - 110} -260q110 90 220 0" fill="#c2334d" ${line}/><path d="M${c - 40} -236q40 26 80 0" fill="#ff8fa3"/>
    <circle cx="${c - 20}" cy="-320" r="6" fill="#23202b"/><circle cx="${c + 20}" cy="-320" r="6" fill="#23202b"/>${cheeks(c, -300, 130)}`,
};

function portrait(team, i) {
  const x0 = i * PANEL;
  const c = x0 + PANEL / 2;
  const random = seeded(40 + i);
  let confetti = '';
  for (let k = 0; k < 14; k += 1) {
    confetti += `<path d="${starPath(x0 + 20 + random() * (PANEL - 40), 30 + random() * 300, 8 + random() * 8)}" fill="#fff" opacity="${(0.25 + random() * 0.35).toFixed(2)}"/>`;
  }
  return `<g clip-path="url(#panel${i})">
    <rect x="${x0}" y="0" width="${PANEL}" height="${height}" fill="url(#bg${i})"/>
    <circle cx="${c}" cy="${height * 0.45}" r="${PANEL * 0.62}" fill="url(#halo)"/>
    ${confetti}
    <g transform="translate(0 ${height})">
      <path d="M${c - 175} 0q0-260 175-260t175 260z" fill="${team.jersey}" ${line}/>
      <path d="M${c - 60} -258l60 70 60-70" fill="#fff" ${line}/>
      <path d="M${c} -130l18 34 38 5-28 26 7 38-35-18-35 18 7-38-28-26 38-5z" fill="url(#badge)" stroke="#8a5b00" stroke-width="3"/>
      <g transform="translate(${c} -50) scale(0.9) translate(${-c} 0)">${heads[team.name](c)}</g>
    </g>
    <rect x="${x0 + 4}" y="4" width="${PANEL - 8}" height="${height - 8}" rx="26" fill="none" stroke="#fff" stroke-width="8" opacity=".85"/>
  </g>`;
}

export function draw() {
  const defs = [
    linear('furFox', [[0, '#ffa24a'], [1, '#e0541b']], { x2: 1, y2: 1 }),
    linear('furWhite', [[0, '#ffffff'], [1, '#dcdde8']], { x2: 1, y2: 1 }),
    linear('furTiger', [[0, '#ffb84a'], [1, '#f07f00']], { x2: 1, y2: 1 }),
    linear('furOwl', [[0, '#c98a52'], [1, '#7a4a22']], { x2: 1, y2: 1 }),
    linear('furFrog', [[0, '#8fe36a'], [1, '#2f9a3a']], { x2: 1, y2: 1 }),
    linear('badge', [[0, '#fff2a8'], [1, '#ffb400']]),
    radial('halo', [[0, '#ffffff', 0.55], [1, '#ffffff', 0]]),
    ...teams.map((team, i) => linear(`bg${i}`, [[0, team.bg[0]], [1, team.bg[1]]])),
    ...teams.map((_, i) => `<clipPath id="panel${i}"><rect x="${i * PANEL + 4}" y="4" width="${PANEL - 8}" height="${height - 8}" rx="26"/></clipPath>`),
  ].join('');
  return svgDoc(width, height, teams.map(portrait).join(''), defs);
}
