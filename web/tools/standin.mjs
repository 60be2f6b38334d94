// A small stand-in for the workbench, for looking at the built pages in a browser
// before the real binary can serve them: it serves static/pages at their routes with
// the same origin and meta-tag removal, static/assets under /assets/, a fake login
// (password "2468") and an in-memory word-bank interface.
//
//   node tools/standin.mjs [port]

import { readFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const UPSTREAM = 'classroom.zeltolumora.com';
const ORIGIN_FORMS = [`https://www.${UPSTREAM}`, `http://www.${UPSTREAM}`, `https://${UPSTREAM}`, `http://${UPSTREAM}`];
const CSP_TAG = '<meta http-equiv="Content-Security-Policy" content="upgrade-insecure-requests">';
export const STANDIN_PASSWORD = '2468';

function rewrite(html) {
  let text = html;
  for (const form of ORIGIN_FORMS) text = text.split(form).join('');
  text = text.split(CSP_TAG).join('');
  const block = '<style id="lumora-fit-text"></style><script id="lumora-fit-script"></script>';
  const at = text.toLowerCase().lastIndexOf('</body>');
  return at < 0 ? text + block : text.slice(0, at) + block + text.slice(at);
}

function pageFile(path) {
  const trimmed = path.replace(/\/+$/, '');
  if (!trimmed.startsWith('/lumora')) return null;
  const name = trimmed.slice(1).replaceAll('/', '-');
  const file = join(root, 'static', 'pages', `${name}.html`);
  return /^[a-z-]+$/.test(name) && existsSync(file) ? file : null;
}

function readBody(request) {
  return new Promise((done) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => done(Buffer.concat(chunks).toString('utf8')));
  });
}

export function startStandin({ port = 0, banks = [] } = {}) {
  const state = { banks: structuredClone(banks), nextId: 100, requests: [] };
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://local');
    const loggedIn = /(^|;\s*)lumora_session=ok/.test(request.headers.cookie || '');
    const body = await readBody(request);
    state.requests.push({ method: request.method, path: url.pathname, body });
    const json = (status, value) => {
      response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
      response.end(JSON.stringify(value));
    };

    if (url.pathname === '/lumora/api/me') return loggedIn ? json(200, { teacher: 'demo' }) : json(401, { error: 'login' });
    if (url.pathname === '/lumora/api/login' && request.method === 'POST') {
      const form = new URLSearchParams(body);
      const next = form.get('next') || '';
      if (form.get('password') !== STANDIN_PASSWORD) {
        response.writeHead(302, { Location: '/lumora/?error=1' });
        return response.end();
      }
      response.writeHead(302, { Location: next || '/lumora/?ok=1', 'Set-Cookie': 'lumora_session=ok; Path=/' });
      return response.end();
    }
    if (url.pathname === '/lumora/api/logout' && request.method === 'POST') {
      response.writeHead(302, { Location: '/lumora/', 'Set-Cookie': 'lumora_session=; Path=/; Max-Age=0' });
      return response.end();
    }
    if (url.pathname === '/api/categories' && request.method === 'GET') return json(200, { categories: state.banks });
    if (url.pathname === '/api/categories' && request.method === 'POST') {
      if (!loggedIn) return json(401, { error: 'unauthorized' });
      const input = JSON.parse(body);
      if (input.id !== undefined) {
        const bank = state.banks.find((candidate) => candidate.id === input.id);
        if (!bank) return json(404, { error: '词库不存在' });
        if (bank.revision !== input.revision) return json(409, { error: '词库已被其他老师修改，请刷新后再试' });
        Object.assign(bank, { name: input.name, words: input.words, revision: bank.revision + 1 });
        return json(200, { id: bank.id, revision: bank.revision });
      }
      const bank = { id: `b${state.nextId++}`, name: input.name, words: input.words, revision: 1 };
      state.banks.push(bank);
      return json(200, { id: bank.id, revision: 1 });
    }
    if (url.pathname.startsWith('/api/categories/') && request.method === 'DELETE') {
      if (!loggedIn) return json(401, { error: 'unauthorized' });
      const id = decodeURIComponent(url.pathname.slice('/api/categories/'.length));
      const before = state.banks.length;
      state.banks = state.banks.filter((bank) => String(bank.id) !== id);
      return state.banks.length < before ? json(200, { ok: true }) : json(404, { error: '词库不存在' });
    }
    if (url.pathname.startsWith('/assets/')) {
      const name = url.pathname.slice('/assets/'.length);
      const file = join(root, 'static', 'assets', name);
      if (/^[A-Za-z0-9._-]+$/.test(name) && !name.includes('..') && existsSync(file)) {
        response.writeHead(200, { 'Content-Type': 'image/png' });
        return response.end(readFileSync(file));
      }
    }
    const file = pageFile(url.pathname);
    if (file) {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      return response.end(rewrite(readFileSync(file, 'utf8')));
    }
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end('not found');
  });
  return new Promise((done) => {
    server.listen(port, '127.0.0.1', () => done({ server, state, origin: `http://127.0.0.1:${server.address().port}` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { origin } = await startStandin({ port: Number(process.argv[2] || 0) });
  console.log(`stand-in at ${origin}/lumora/`);
}
