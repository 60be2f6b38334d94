// Renders the ten classroom images from their vector drawings in images/ into
// static/assets/ at their exact pixel sizes. The PNGs are committed; run this again
// only after changing a drawing:
//
//   node art/render.mjs [name ...]
//
// Text in the pictures uses Debian's font packages fonts-sil-andika (letters and
// sentences), fonts-noto-cjk (Chinese) and fonts-dejavu-core.

import { existsSync } from 'node:fs';
import { mkdir, readdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Resvg } from '@resvg/resvg-js';
import { FONT_FILES } from './lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(here, '..', '..', 'static', 'assets');

const missing = FONT_FILES.filter((file) => !existsSync(file));
if (missing.length) {
  console.error(`missing fonts (apt-get install fonts-sil-andika fonts-noto-cjk fonts-dejavu-core):\n  ${missing.join('\n  ')}`);
  process.exit(1);
}

const wanted = process.argv.slice(2);
await mkdir(outDir, { recursive: true });
for (const entry of (await readdir(join(here, 'images'))).sort()) {
  if (!entry.endsWith('.mjs')) continue;
  const image = await import(pathToFileURL(join(here, 'images', entry)));
  if (wanted.length && !wanted.includes(image.file.replace(/\.png$/, ''))) continue;
  const svg = image.draw();
  const resvg = new Resvg(svg, {
    fitTo: { mode: 'original' },
    font: { loadSystemFonts: false, fontFiles: FONT_FILES, defaultFontFamily: 'DejaVu Sans' },
  });
  const rendered = resvg.render();
  if (rendered.width !== image.width || rendered.height !== image.height) {
    throw new Error(`${image.file}: drawn ${rendered.width}×${rendered.height}, wanted ${image.width}×${image.height}`);
  }
  const png = rendered.asPng();
  await writeFile(join(outDir, image.file), png);
  console.log(`static/assets/${image.file}  ${image.width}×${image.height}  ${png.length} bytes`);
}
