// The real binaries for the end-to-end tests: the classroom cloud stand-in and
// the workbench pointed at it, each on a free loopback port with its own
// temporary folder, plus the headless browser. Everything started here is
// stopped by `close`, and by the exit handler if a test run dies first.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { chromium } from 'playwright-core';

const here = (rel) => fileURLToPath(new URL(rel, import.meta.url));
export const CORVANE_BIN = process.env.CORVANE_BIN || here('../../../build/corvane');
export const CORVANE_CLOUD_BIN = process.env.CORVANE_CLOUD_BIN || here('../../../build/corvane-cloud');
export const TEACHER_PASSWORD = '2468';

const START_MS = 20000;
const STOP_MS = 10000;

// Children still running, killed outright if the test process exits without closing them.
const running = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

export async function until(what, check, ms = 10000, every = 50) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, every));
  }
}

// A child process whose output is kept for the failure report.
function launch(bin, args, env) {
  if (!existsSync(bin)) throw new Error(`${bin} is missing: build it or set CORVANE_BIN / CORVANE_CLOUD_BIN`);
  const child = spawn(bin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const proc = { child, out: '', exited: null };
  child.stdout.setEncoding('utf8').on('data', (s) => { proc.out += s; });
  child.stderr.setEncoding('utf8').on('data', (s) => { proc.out += s; });
  proc.done = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      running.delete(child);
      proc.exited = { code, signal };
      resolve(proc.exited);
    });
  });
  child.on('error', (err) => { proc.out += `\n[spawn error] ${err.message}`; });
  running.add(child);
  return proc;
}

// SIGTERM, a bounded wait for the exit, then SIGKILL.
async function stop(proc) {
  if (proc.exited) return proc.exited;
  proc.child.kill('SIGTERM');
  const timer = new Promise((r) => setTimeout(() => r(null), STOP_MS));
  const exit = await Promise.race([proc.done, timer]);
  if (exit) return exit;
  proc.child.kill('SIGKILL');
  await proc.done;
  throw new Error(`${proc.child.spawnfile} ignored SIGTERM for ${STOP_MS} ms:\n${proc.out}`);
}

function env(extra) {
  const base = { ...process.env };
  for (const key of Object.keys(base)) {
    if (key.startsWith('LUMORA_') || key.startsWith('CORVANE_CLOUD_')) delete base[key];
  }
  return { ...base, ...extra };
}

export class Stack {
  constructor() {
    this.root = mkdtempSync(join(tmpdir(), 'corvane-e2e-'));
    this.cloudDir = join(this.root, 'cloud');
    this.configDir = join(this.root, 'workbench');
    this.cloud = null;
    this.workbench = null;
    this.browser = null;
  }

  // Starts the stand-in with its demo content; gives its origin and CA file.
  async startCloud() {
    const proc = launch(CORVANE_CLOUD_BIN, ['--data', this.cloudDir, '--listen', '127.0.0.1:0', '--demo'],
      env({ CORVANE_CLOUD_TEACHER_PASSWORD: TEACHER_PASSWORD }));
    this.cloud = proc;
    const line = (name) => proc.out.match(new RegExp(`^corvane-cloud: ${name} (.+)$`, 'm'))?.[1];
    await until('the stand-in to print its origin', () => {
      if (proc.exited) throw new Error(`corvane-cloud exited ${JSON.stringify(proc.exited)}:\n${proc.out}`);
      return line('origin');
    }, START_MS);
    proc.origin = line('origin');
    proc.caFile = line('CA file');
    if (!proc.caFile) throw new Error(`corvane-cloud printed no CA file:\n${proc.out}`);
    return proc;
  }

  async stopCloud() {
    const exit = await stop(this.cloud);
    return { exit, out: this.cloud.out };
  }

  // Starts the workbench headless on a free port against the stand-in's origin
  // (which need not be up) and reads its address from the run log.
  async startWorkbench() {
    const logFile = join(this.configDir, '运行日志.txt');
    const logStart = existsSync(logFile) ? statSync(logFile).size : 0;
    const proc = launch(CORVANE_BIN, [], env({
      LUMORA_NO_UI: '1',
      LUMORA_LISTEN: '127.0.0.1:0',
      LUMORA_CONFIG_DIR: this.configDir,
      LUMORA_UPSTREAM: this.cloud.origin,
      LUMORA_CA_FILE: this.cloud.caFile,
    }));
    this.workbench = proc;
    const started = () => {
      if (!existsSync(logFile)) return null;
      const text = readFileSync(logFile).subarray(logStart).toString('utf8');
      return text.match(/Corvane已启动，先对齐云端 (http:\/\/127\.0\.0\.1:\d+)\/align\//)?.[1];
    };
    proc.origin = await until('the workbench to log its address', () => {
      if (proc.exited) {
        const log = existsSync(logFile) ? readFileSync(logFile, 'utf8') : '';
        throw new Error(`corvane exited ${JSON.stringify(proc.exited)}:\n${proc.out}\n${log}`);
      }
      return started();
    }, START_MS);
    return proc;
  }

  async stopWorkbench() {
    return stop(this.workbench);
  }

  // The workbench's alignment status as the alignment page reads it.
  async status() {
    const answer = await fetch(`${this.workbench.origin}/lumora/desktop/align`, { signal: AbortSignal.timeout(5000) });
    return answer.json();
  }

  // Waits (without a browser) until the running alignment has finished.
  async alignment(ms = 30000) {
    return until('the alignment to finish', async () => {
      const status = await this.status();
      return status.finished ? status : null;
    }, ms, 100);
  }

  // A request straight to the stand-in, trusting its own CA.
  cloudGet(path) {
    const ca = readFileSync(this.cloud.caFile);
    return new Promise((resolve, reject) => {
      const req = request(this.cloud.origin + path, { ca, timeout: 10000 }, (res) => {
        let body = '';
        res.setEncoding('utf8').on('data', (s) => { body += s; }).on('end', () => resolve({ status: res.statusCode, body }));
      });
      req.on('timeout', () => req.destroy(new Error(`stand-in ${path}: time-out`)));
      req.on('error', reject);
      req.end();
    });
  }

  async newPage(viewport = { width: 1920, height: 1080 }) {
    if (!this.browser) {
      this.browser = await chromium.launch({
        executablePath: process.env.CHROMIUM_BIN || '/usr/bin/chromium',
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
          '--disable-component-update', '--disable-sync'],
        timeout: START_MS,
      });
    }
    const context = await this.browser.newContext({ viewport });
    context.setDefaultTimeout(15000);
    context.setDefaultNavigationTimeout(15000);
    return context.newPage();
  }

  async close() {
    const errors = [];
    await this.browser?.close().catch((e) => errors.push(e));
    for (const proc of [this.workbench, this.cloud]) {
      if (proc) await stop(proc).catch((e) => errors.push(e));
    }
    rmSync(this.root, { recursive: true, force: true });
    if (errors.length) throw errors[0];
  }

  // The output of both processes, for a failing test's message.
  logs() {
    const log = join(this.configDir, '运行日志.txt');
    return [
      `--- corvane-cloud\n${this.cloud?.out ?? ''}`,
      `--- corvane\n${this.workbench?.out ?? ''}`,
      `--- 运行日志.txt\n${existsSync(log) ? readFileSync(log, 'utf8') : ''}`,
    ].join('\n');
  }
}

// Tests that build on each other: each runs only when the ones before it
// passed, and a failure carries the end of both processes' output. A step
// marked `todo` (a known fault) reports its failure without stopping the rest.
export function steps(stack) {
  let failed = false;
  return (name, fn, options = {}) =>
    test(name, { timeout: 90000, ...options }, async (t) => {
      if (failed) return t.skip('an earlier step failed');
      try {
        await fn(t);
      } catch (err) {
        if (!options.todo) failed = true;
        if (err && typeof err.message === 'string') err.message += `\n${stack.logs().slice(-6000)}`;
        throw err;
      }
    });
}
