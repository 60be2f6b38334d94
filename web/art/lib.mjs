// Small helpers for the vector drawings: fonts, text, seeded randomness and a few
// recurring shapes.

export const FONT_FILES = [
  '/usr/share/fonts/truetype/andika/Andika-Regular.ttf',
  '/usr/share/fonts/truetype/andika/Andika-Bold.ttf',
  '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc',
  '/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc',
  '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
  '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
];

export const HAND = 'Andika';
export const CJK = 'Noto Sans CJK SC';
export const SANS = 'DejaVu Sans';

export function svgDoc(width, height, body, defs = '') {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}"><defs>${defs}</defs>${body}</svg>`;
}

const escapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
export const esc = (text) => String(text).replace(/[&<>"]/g, (c) => escapes[c]);

export function text(x, y, content, { size = 40, family = SANS, weight = 400, fill = '#000', anchor = 'middle', extra = '' } = {}) {
  return `<text x="${x}" y="${y}" font-family="${family}" font-size="${size}" font-weight="${weight}"${fill === null ? '' : ` fill="${fill}"`} text-anchor="${anchor}" ${extra}>${esc(content)}</text>`;
}

// Deterministic randomness, so a redraw gives the same picture.
export function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const linear = (id, stops, { x1 = 0, y1 = 0, x2 = 0, y2 = 1 } = {}) =>
  `<linearGradient id="${id}" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}">${stops
    .map(([offset, color, opacity = 1]) => `<stop offset="${offset}" stop-color="${color}" stop-opacity="${opacity}"/>`)
    .join('')}</linearGradient>`;

export const radial = (id, stops, { cx = 0.5, cy = 0.5, r = 0.5, fx = cx, fy = cy } = {}) =>
  `<radialGradient id="${id}" cx="${cx}" cy="${cy}" r="${r}" fx="${fx}" fy="${fy}">${stops
    .map(([offset, color, opacity = 1]) => `<stop offset="${offset}" stop-color="${color}" stop-opacity="${opacity}"/>`)
    .join('')}</radialGradient>`;

export const blur = (id, amount) =>
  `<filter id="${id}" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="${amount}"/></filter>`;

export const shadow = (id, dy = 8, amount = 8, opacity = 0.35) =>
  `<filter id="${id}" x="-30%" y="-30%" width="160%" height="160%"><feDropShadow dx="0" dy="${dy}" stdDeviation="${amount}" flood-color="#000" flood-opacity="${opacity}"/></filter>`;

// A five-pointed star centred at (cx, cy).
export function starPath(cx, cy, outer, inner = outer * 0.45, rotate = -90) {
  const points = [];
  for (let i = 0; i < 10; i += 1) {
    const r = i % 2 ? inner : outer;
    const a = ((rotate + i * 36) * Math.PI) / 180;
    points.push(`${(cx + r * Math.cos(a)).toFixed(1)},${(cy + r * Math.sin(a)).toFixed(1)}`);
  }
  return `M${points.join('L')}Z`;
}

// Snowflakes and falling snow.
export function snowfall(width, height, count, seed, { min = 2, max = 6, opacity = 0.85 } = {}) {
  const random = seeded(seed);
  let out = '';
  for (let i = 0; i < count; i += 1) {
    const r = min + random() * (max - min);
    out += `<circle cx="${(random() * width).toFixed(1)}" cy="${(random() * height).toFixed(1)}" r="${r.toFixed(1)}" fill="#fff" opacity="${(opacity * (0.5 + random() * 0.5)).toFixed(2)}"/>`;
  }
  return out;
}

export function snowflake(cx, cy, r, stroke = '#fff', width = r / 7) {
  let arms = '';
  for (let i = 0; i < 6; i += 1) {
    const a = (i * 60 * Math.PI) / 180;
    const x = cx + r * Math.cos(a);
    const y = cy + r * Math.sin(a);
    arms += `M${cx},${cy}L${x.toFixed(1)},${y.toFixed(1)}`;
    for (const side of [-1, 1]) {
      const bx = cx + r * 0.6 * Math.cos(a);
      const by = cy + r * 0.6 * Math.sin(a);
      const b = a + (side * 40 * Math.PI) / 180;
      arms += `M${bx.toFixed(1)},${by.toFixed(1)}L${(bx + r * 0.32 * Math.cos(b)).toFixed(1)},${(by + r * 0.32 * Math.sin(b)).toFixed(1)}`;
    }
  }
  return `<path d="${arms}" stroke="${stroke}" stroke-width="${width.toFixed(1)}" stroke-linecap="round" fill="none"/>`;
}
