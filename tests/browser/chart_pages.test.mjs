// Opens the chart pages of a demo installation, served by a real orvo-graph server on
// 127.0.0.1, in headless Chromium, and fails on any page error, failed load or wrong charset.
// Usage: node chart_pages.test.mjs PATH/TO/orvo-graph
// Exits 77 (skipped) when no Chromium can be found: on PATH as chromium or chromium-browser,
// or in the ORVO_CHROMIUM setting.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

const SKIP = 77;
const program = process.argv[2];

function findChromium() {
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

// The demo charts with their stored test values; 华东 percent-encoded in GBK.
const chartPages = [
  'id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB&str2=&int1=0&int2=0',
  'id_tu=2&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0',
  'id_tu=3&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0',
  'id_tu=4&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=10&int2=0',
  'id_tu=5&time1=2026-11-01&time2=2026-11-14&str1=&str2=&int1=0&int2=0',
].map((query) => `/tu_dll.asp?${query}`);

async function main() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.log('SKIPPED: no Chromium found (install Debian\'s chromium or set ORVO_CHROMIUM)');
    return SKIP;
  }
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    console.log('SKIPPED: playwright-core is not installed (run scripts/install-deps)');
    return SKIP;
  }

  const dir = mkdtempSync(join(tmpdir(), 'orvo-browser-'));
  const site = join(dir, 'site');
  execFileSync(program, ['init', site, '--demo', '--password', 'browser-test-pw']);
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const server = spawn(program, ['serve', site, '--listen', `127.0.0.1:${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const failures = [];
  let browser;
  try {
    await waitUntilServing(base, server);
    browser = await chromium.launch({
      executablePath,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const page = await browser.newPage();
    page.on('pageerror', (error) => failures.push(`page error on ${page.url()}: ${error.message}`));
    for (const path of chartPages) {
      const response = await page.goto(base + path);
      const type = response.headers()['content-type'] || '';
      if (response.status() !== 200) failures.push(`${path}: status ${response.status()}`);
      if (!/charset=GBK/i.test(type)) failures.push(`${path}: content type "${type}"`);
      const html = await page.content();
      if (!html.includes('v:')) failures.push(`${path}: no VML shapes in the page`);
      if (html.includes('(Zorka)')) failures.push(`${path}: the chart reported an error`);
    }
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
  for (const failure of failures) console.error(`FAILED: ${failure}`);
  if (failures.length === 0) console.log(`OK: ${chartPages.length} chart pages`);
  return failures.length === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (error) => {
  console.error(error);
  process.exit(1);
});
