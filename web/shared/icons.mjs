// Tile and card pictures, drawn inline so the pages need no image files.
// Each is a 96 × 96 drawing in white and a darker shade of the tile colour.

const svg = (body) =>
  `<svg viewBox="0 0 96 96" aria-hidden="true" focusable="false" xmlns="http://www.w3.org/2000/svg">${body}</svg>`;

const INK = 'rgba(0,0,0,.28)';

export const ICONS = {
  logo: svg(
    `<path d="M8 22c14-6 28-6 40 4v60c-12-10-26-10-40-4z" fill="#fff"/><path d="M88 22c-14-6-28-6-40 4v60c12-10 26-10 40-4z" fill="#fff" opacity=".82"/>` +
      `<path d="M48 4l4.7 9.6 10.6 1.5-7.7 7.5 1.8 10.5L48 28.1l-9.4 5 1.8-10.5-7.7-7.5 10.6-1.5z" fill="#ffd34d"/>`,
  ),
  blocks: svg(
    `<rect x="8" y="44" width="38" height="38" rx="7" fill="#fff"/><rect x="50" y="44" width="38" height="38" rx="7" fill="#fff"/>` +
      `<rect x="29" y="6" width="38" height="38" rx="7" fill="#fff"/>` +
      `<text x="48" y="35" text-anchor="middle" font-size="30" font-weight="900" font-family="Arial,sans-serif" fill="${INK}">A</text>` +
      `<text x="27" y="74" text-anchor="middle" font-size="30" font-weight="900" font-family="Arial,sans-serif" fill="${INK}">B</text>` +
      `<text x="69" y="74" text-anchor="middle" font-size="30" font-weight="900" font-family="Arial,sans-serif" fill="${INK}">C</text>`,
  ),
  trophy: svg(
    `<path d="M26 10h44v22c0 14-10 24-22 24S26 46 26 32z" fill="#fff"/>` +
      `<path d="M26 16H12c0 14 6 22 16 22M70 16h14c0 14-6 22-16 22" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>` +
      `<rect x="42" y="54" width="12" height="16" fill="#fff"/><rect x="28" y="70" width="40" height="14" rx="4" fill="#fff"/>` +
      `<path d="M48 18l4.4 9 9.9 1.4-7.2 7 1.7 9.8L48 40.6l-8.8 4.6 1.7-9.8-7.2-7 9.9-1.4z" fill="${INK}"/>`,
  ),
  pudding: svg(
    `<ellipse cx="48" cy="80" rx="40" ry="8" fill="${INK}"/>` +
      `<path d="M20 78 28 34h40l8 44z" fill="#fff"/>` +
      `<path d="M28 34c0-10 9-16 20-16s20 6 20 16c-3 6-6 0-9 6s-5-4-8 2-5-2-8 3-6-3-9 2-4-7-6-13z" fill="${INK}"/>` +
      `<circle cx="48" cy="14" r="7" fill="#fff"/><path d="M48 8c2-4 6-6 9-6" stroke="#fff" stroke-width="3" fill="none"/>` +
      `<circle cx="40" cy="58" r="3" fill="${INK}"/><circle cx="56" cy="58" r="3" fill="${INK}"/><path d="M42 66q6 5 12 0" stroke="${INK}" stroke-width="3" fill="none" stroke-linecap="round"/>`,
  ),
  ticket: svg(
    `<path d="M8 28h80v12a8 8 0 0 0 0 16v12H8V56a8 8 0 0 0 0-16z" fill="#fff" transform="rotate(-8 48 48)"/>` +
      `<path d="M62 26v46" stroke="${INK}" stroke-width="3" stroke-dasharray="5 4" transform="rotate(-8 48 48)"/>` +
      `<path d="M33 37l3.5 7.2 7.9 1.1-5.7 5.6 1.3 7.8-7-3.7-7 3.7 1.3-7.8-5.7-5.6 7.9-1.1z" fill="${INK}" transform="rotate(-8 48 48)"/>`,
  ),
  rocket: svg(
    `<path d="M48 6c16 10 22 30 16 52H32C26 36 32 16 48 6z" fill="#fff"/>` +
      `<circle cx="48" cy="34" r="9" fill="${INK}"/>` +
      `<path d="M32 50 18 66l16 2zM64 50l14 16-16 2z" fill="#fff"/>` +
      `<path d="M38 62h20l-4 14h-12z" fill="#ffd34d"/><path d="M42 76h12l-6 14z" fill="#ff8a3d"/>`,
  ),
  film: svg(
    `<rect x="6" y="18" width="84" height="56" rx="8" fill="#fff"/>` +
      `<path d="M40 34v24l20-12z" fill="${INK}"/>` +
      `<rect x="30" y="80" width="36" height="8" rx="4" fill="#fff"/>` +
      `<circle cx="16" cy="28" r="3" fill="${INK}"/><circle cx="80" cy="28" r="3" fill="${INK}"/>`,
  ),
  pencil: svg(
    `<path d="M68 8l20 20-50 50-26 6 6-26z" fill="#fff"/>` +
      `<path d="M18 58l20 20M60 16l20 20" stroke="${INK}" stroke-width="4"/>` +
      `<path d="M12 84l4-14 10 10z" fill="${INK}"/>`,
  ),
  tree: svg(
    `<path d="M48 6 70 34H60l18 24H66l20 22H10l20-22H18l18-24H26z" fill="#fff"/>` +
      `<rect x="42" y="80" width="12" height="12" fill="#fff"/>` +
      `<circle cx="40" cy="40" r="4" fill="#ff5a5a"/><circle cx="58" cy="54" r="4" fill="#ffd34d"/><circle cx="36" cy="66" r="4" fill="#4db8ff"/><circle cx="62" cy="72" r="4" fill="#ff5a5a"/>`,
  ),
  bee: svg(
    `<ellipse cx="30" cy="34" rx="16" ry="12" fill="#fff" opacity=".85" transform="rotate(-30 30 34)"/><ellipse cx="62" cy="30" rx="16" ry="12" fill="#fff" opacity=".85" transform="rotate(30 62 30)"/>` +
      `<ellipse cx="48" cy="58" rx="26" ry="22" fill="#ffd34d"/>` +
      `<path d="M36 40v36M50 37v42M64 42v32" stroke="#2b2b2b" stroke-width="7"/>` +
      `<circle cx="72" cy="52" r="3" fill="#2b2b2b"/>`,
  ),
  sword: svg(
    `<path d="M70 8h18v18L44 70l-18-18z" fill="#fff"/>` +
      `<path d="M20 50l26 26-6 6-26-26z" fill="${INK}"/>` +
      `<path d="M20 70 8 82l6 6 12-12z" fill="#fff"/>` +
      `<path d="M78 18 38 58" stroke="${INK}" stroke-width="3"/>`,
  ),
  castle: svg(
    `<path d="M10 88V30h12v10h10V30h12v10h8V30h12v10h10V30h12v58z" fill="#fff"/>` +
      `<path d="M40 88V66a8 8 0 0 1 16 0v22z" fill="${INK}"/>` +
      `<path d="M48 6v20" stroke="#fff" stroke-width="4"/><path d="M50 6h18l-5 6 5 6H50z" fill="#ff5a5a"/>`,
  ),
  vs: svg(
    `<path d="M6 48 48 8v24h42v32H48v24z" fill="#fff" opacity=".35"/>` +
      `<text x="48" y="62" text-anchor="middle" font-size="42" font-weight="900" font-family="Arial,sans-serif" fill="#fff" font-style="italic">VS</text>`,
  ),
  flower: svg(
    `<path d="M48 92V52" stroke="#fff" stroke-width="6"/><path d="M48 76c-14 0-22-8-24-18 12 0 22 6 24 18zM48 70c12 0 20-8 22-16-12 0-20 6-22 16z" fill="#fff"/>` +
      `<g fill="#fff"><circle cx="48" cy="18" r="12"/><circle cx="66" cy="30" r="12"/><circle cx="60" cy="50" r="12"/><circle cx="36" cy="50" r="12"/><circle cx="30" cy="30" r="12"/></g>` +
      `<circle cx="48" cy="34" r="10" fill="#ffd34d"/>`,
  ),
  hangman: svg(
    `<path d="M14 88h44M24 88V10h40v12" fill="none" stroke="#fff" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>` +
      `<circle cx="64" cy="32" r="10" fill="#fff"/><path d="M64 42v22M64 50l-12 8M64 50l12 8M64 64l-10 16M64 64l10 16" stroke="#fff" stroke-width="5" stroke-linecap="round"/>`,
  ),
  puzzle: svg(
    `<rect x="6" y="30" width="26" height="36" rx="5" fill="#fff"/><rect x="64" y="30" width="26" height="36" rx="5" fill="#fff"/>` +
      `<rect x="35" y="30" width="26" height="36" rx="5" fill="none" stroke="#fff" stroke-width="4" stroke-dasharray="6 4"/>` +
      `<text x="19" y="58" text-anchor="middle" font-size="24" font-weight="900" font-family="Arial,sans-serif" fill="${INK}">c</text>` +
      `<text x="48" y="58" text-anchor="middle" font-size="24" font-weight="900" font-family="Arial,sans-serif" fill="#fff">?</text>` +
      `<text x="77" y="58" text-anchor="middle" font-size="24" font-weight="900" font-family="Arial,sans-serif" fill="${INK}">t</text>`,
  ),
  expand: svg(
    `<path d="M10 34V10h24M62 10h24v24M86 62v24H62M34 86H10V62" fill="none" stroke="currentColor" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>`,
  ),
  door: svg(
    `<path d="M40 10h40v76H40" fill="none" stroke="currentColor" stroke-width="8" stroke-linejoin="round"/>` +
      `<path d="M60 48H12M26 32 10 48l16 16" fill="none" stroke="currentColor" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>`,
  ),
  back: svg(
    `<path d="M58 14 24 48l34 34" fill="none" stroke="currentColor" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>`,
  ),
};
