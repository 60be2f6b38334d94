// Builds every folder under pages/ into one self-contained document,
// static/pages/<folder>.html: the page's styles and bundled script inline, and
// pictures or sounds that the code imports inline as data URLs.
//
//   node build.mjs            build all pages
//   node build.mjs lumora     build the named pages only
//   node build.mjs --out DIR  write somewhere else (the tests do)

import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const here = dirname(fileURLToPath(import.meta.url));
const pagesDir = join(here, 'pages');

const STYLE_SLOT = '<!--inline:style-->';
const SCRIPT_SLOT = '<!--inline:script-->';

const common = {
  bundle: true,
  minify: true,
  write: false,
  charset: 'utf8', // the Chinese texts stay readable in the built file
  legalComments: 'none',
  logLevel: 'silent',
  loader: {
    '.png': 'dataurl',
    '.jpg': 'dataurl',
    '.webp': 'dataurl',
    '.mp3': 'dataurl',
    '.wav': 'dataurl',
    '.ogg': 'dataurl',
    '.svg': 'text',
  },
};

async function bundle(entry, options) {
  const result = await esbuild.build({ ...common, ...options, entryPoints: [entry] });
  return result.outputFiles[0].text.trim();
}

function fill(template, slot, content, page) {
  const at = template.indexOf(slot);
  if (at < 0 || template.indexOf(slot, at + 1) >= 0) throw new Error(`${page}: index.html needs ${slot} exactly once`);
  return template.slice(0, at) + content + template.slice(at + slot.length);
}

async function buildPage(name, outDir) {
  const dir = join(pagesDir, name);
  const template = await readFile(join(dir, 'index.html'), 'utf8');
  const css = existsSync(join(dir, 'page.css')) ? await bundle(join(dir, 'page.css'), {}) : '';
  const js = await bundle(join(dir, 'main.mjs'), { format: 'iife', target: ['chrome90'] });
  // Inline text must not close its own element early.
  const style = `<style>${css.replace(/<\/style/gi, '<\\/style')}</style>`;
  const script = `<script>${js.replace(/<\/script/gi, '<\\/script')}</script>`;
  let html = fill(template, STYLE_SLOT, style, name);
  html = fill(html, SCRIPT_SLOT, script, name);
  if (!/<\/body>/i.test(html)) throw new Error(`${name}: the page needs a closing body tag`);
  const target = join(outDir, `${name}.html`);
  await writeFile(target, html);
  return { name, bytes: Buffer.byteLength(html) };
}

async function main() {
  const args = process.argv.slice(2);
  const outAt = args.indexOf('--out');
  const outDir = outAt >= 0 ? resolve(args[outAt + 1]) : resolve(here, '..', 'static', 'pages');
  const wanted = outAt >= 0 ? args.filter((_, i) => i !== outAt && i !== outAt + 1) : args;
  const names = (await readdir(pagesDir, { withFileTypes: true }))
    .filter((entry) => entry.isDirectory() && existsSync(join(pagesDir, entry.name, 'index.html')))
    .map((entry) => entry.name)
    .filter((name) => wanted.length === 0 || wanted.includes(name))
    .sort();
  const unknown = wanted.filter((name) => !names.includes(name));
  if (unknown.length) throw new Error(`no such page: ${unknown.join(', ')}`);
  await mkdir(outDir, { recursive: true });
  for (const name of names) {
    const { bytes } = await buildPage(name, outDir);
    console.log(`${join(outDir, name)}.html  ${bytes} bytes`);
  }
}

main().catch((error) => {
  console.error(error.message || error);
  process.exit(1);
});
