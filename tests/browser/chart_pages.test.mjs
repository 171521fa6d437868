// Opens the chart pages of a demo installation, served by a real orvo-graph server on
// 127.0.0.1, in headless Chromium, and fails on any page error, failed load or wrong charset.
// Chromium gets each chart as one SVG; the same pages asked for by Internet Explorer 6 (its
// User-Agent) get VML, as the installation's markup=auto says.
// Usage: node chart_pages.test.mjs PATH/TO/orvo-graph
// Exits 77 (skipped) when no Chromium can be found: on PATH as chromium or chromium-browser,
// or in the ORVO_CHROMIUM setting.
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';
import { demoCharts } from './demo_charts.mjs';

const program = process.argv[2];
const IE6 = 'Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)';

async function openChartPages(browser, base, userAgent, check) {
  const failures = [];
  const context = await browser.newContext(userAgent ? { userAgent } : {});
  const page = await context.newPage();
  page.on('pageerror', (error) => failures.push(`page error on ${page.url()}: ${error.message}`));
  for (const { path } of demoCharts) {
    const response = await page.goto(base + path);
    const type = response.headers()['content-type'] || '';
    if (response.status() !== 200) failures.push(`${path}: status ${response.status()}`);
    if (!/charset=GBK/i.test(type)) failures.push(`${path}: content type "${type}"`);
    const html = await page.content();
    if (html.includes('(Zorka)')) failures.push(`${path}: the chart reported an error`);
    const problem = await check(page, html);
    if (problem) failures.push(`${path}${userAgent ? ' (IE 6)' : ''}: ${problem}`);
  }
  await context.close();
  return failures;
}

async function openAsEveryBrowser({ base, browser }) {
  const svg = await openChartPages(browser, base, null, async (page) => {
    const charts = await page.locator('svg.orvo-chart').count();
    const doctype = await page.evaluate(() => document.doctype && document.doctype.name);
    if (charts !== 1) return `${charts} chart <svg> elements, not one`;
    if (doctype !== 'html') return 'no HTML5 doctype';
    return null;
  });
  const vml = await openChartPages(browser, base, IE6, async (page, html) => {
    if (!html.includes('v:')) return 'no VML shapes in the page';
    if (html.includes('<svg')) return 'an <svg> in the VML page';
    return null;
  });
  return [...svg, ...vml];
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  const failures = await withServedDemo(program, kit, 'browser-test-pw', openAsEveryBrowser);
  return report(failures, `${demoCharts.length} chart pages, in SVG and in VML`);
});
