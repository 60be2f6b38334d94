// Renders the workbench's window icon from src/desktop/icon/icon.svg:
//   (cd web && node art/window-icon.mjs)
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Resvg } from '@resvg/resvg-js';

const folder = join(dirname(fileURLToPath(import.meta.url)), '../../src/desktop/icon');
const svg = readFileSync(join(folder, 'icon.svg'), 'utf8');
writeFileSync(join(folder, 'icon.png'), new Resvg(svg, { fitTo: { mode: 'width', value: 256 } }).render().asPng());
