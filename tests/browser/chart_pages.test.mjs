// Opens the chart pages of a demo installation, served by a real orvo-graph server on
// 127.0.0.1, in headless Chromium, and fails on any page error, failed load or wrong charset.
// Usage: node chart_pages.test.mjs PATH/TO/orvo-graph
// Exits 77 (skipped) when no Chromium can be found: on PATH as chromium or chromium-browser,
// or in the ORVO_CHROMIUM setting.
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';

const program = process.argv[2];

// The demo charts with their stored test values; 华东 percent-encoded in GBK.
const chartPages = [
  'id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB&str2=&int1=0&int2=0',
  'id_tu=2&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0',
  'id_tu=3&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=0&int2=0',
  'id_tu=4&time1=2026-01-01&time2=2026-12-31&str1=&str2=&int1=10&int2=0',
  'id_tu=5&time1=2026-11-01&time2=2026-11-14&str1=&str2=&int1=0&int2=0',
].map((query) => `/tu_dll.asp?${query}`);

async function openChartPages({ base, browser }) {
  const failures = [];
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
  return failures;
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  const failures = await withServedDemo(program, kit, 'browser-test-pw', openChartPages);
  return report(failures, `${chartPages.length} chart pages`);
});
