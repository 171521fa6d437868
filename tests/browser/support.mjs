// What the browser tests share: finding Chromium, a fresh installation served by a real
// orvo-graph server on 127.0.0.1, and launching headless Chromium against it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

export const SKIP = 77;

// Chromium from the ORVO_CHROMIUM setting, else chromium or chromium-browser on PATH.
export function findChromium() {
  if (process.env.ORVO_CHROMIUM) return process.env.ORVO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitUntilServing(base, server) {
  for (let i = 0; i < 100; i++) {
    if (server.exitCode !== null) throw new Error(`server exited with ${server.exitCode}`);
    try {
      const res = await fetch(`${base}/bg1.gif`);
      if (res.ok) return;
    } catch { /* not listening yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('server did not answer within 10 s');
}

// Loads playwright-core and finds Chromium; null (after saying why) when either is missing.
export async function browserKit() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.log('SKIPPED: no Chromium found (install Debian\'s chromium or set ORVO_CHROMIUM)');
    return null;
  }
  try {
    const { chromium } = await import('playwright-core');
    return { chromium, executablePath };
  } catch {
    console.log('SKIPPED: playwright-core is not installed (run scripts/install-deps)');
    return null;
  }
}

// Creates a demo installation with `password`, lets `prepare(site)` add to it, serves it, runs
// `body({ base, browser })` and stops everything. Returns the failures: those `body` reported
// and the server's own.
export async function withServedDemo(program, kit, password, body, prepare = () => {}) {
  const dir = mkdtempSync(join(tmpdir(), 'orvo-browser-'));
  const site = join(dir, 'site');
  execFileSync(program, ['init', site, '--demo', '--password', password]);
  prepare(site);
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const server = spawn(program, ['serve', site, '--listen', `127.0.0.1:${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const failures = [];
  let browser;
  try {
    await waitUntilServing(base, server);
    browser = await kit.chromium.launch({
      executablePath: kit.executablePath,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    failures.push(...await body({ base, browser }));
  } finally {
    if (browser) await browser.close();
    server.kill('SIGTERM');
    const code = await new Promise((resolve) => {
      if (server.exitCode !== null) resolve(server.exitCode);
      else server.once('exit', (c) => resolve(c));
    });
    if (code !== 0) failures.push(`server exited with ${code} after SIGTERM`);
    rmSync(dir, { recursive: true, force: true });
  }
  return failures;
}

// Runs a test's main and exits with its code (0, 1 or SKIP).
export function run(main) {
  main().then((code) => process.exit(code), (error) => {
    console.error(error);
    process.exit(1);
  });
}

export function report(failures, okText) {
  for (const failure of failures) console.error(`FAILED: ${failure}`);
  if (failures.length === 0) console.log(`OK: ${okText}`);
  return failures.length === 0 ? 0 : 1;
}
