// Every demo chart drawn in SVG by headless Chromium, against a real orvo-graph server on
// 127.0.0.1: the text of each label and of the title, measured as the browser lays it out in
// the chart's font (getBBox), stands apart from every other, at least a pixel between them.
// Labels are laid out in boxes sized for 9pt text in a CJK face; text drawn wider runs into
// its neighbours ("2026-012026-02...").
// Usage: node chart_labels.test.mjs PATH/TO/orvo-graph
// Exits 77 (skipped) when no Chromium or playwright-core can be found.
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';
import { demoCharts } from './demo_charts.mjs';

const program = process.argv[2];

// The least space between two texts, in pixels: less and they read as one.
const GAP = 1;

// Each label's text and the box its glyphs take, in the chart's coordinates: getBBox is in the
// label's own <svg>, which lies at its x and y.
function textBoxesOf(page) {
  return page.$$eval('svg.orvo-chart svg.label, svg.orvo-chart svg.title', (labels) =>
    labels.map((label) => {
      const text = label.querySelector('text');
      const b = text.getBBox();
      const left = label.x.baseVal.value + b.x, top = label.y.baseVal.value + b.y;
      return { text: text.textContent, left, top, right: left + b.width, bottom: top + b.height };
    }));
}

// True when the two boxes, each grown by half the gap, share some area.
function tooClose(a, b) {
  const h = GAP / 2;
  return a.left - h < b.right + h && b.left - h < a.right + h &&
    a.top - h < b.bottom + h && b.top - h < a.bottom + h;
}

const where = (box) => `${box.left.toFixed(1)}..${box.right.toFixed(1)} x ` +
  `${box.top.toFixed(1)}..${box.bottom.toFixed(1)}`;

async function measureCharts({ base, browser }) {
  const failures = [];
  const page = await browser.newPage();
  page.on('pageerror', (e) => failures.push(`page error on ${page.url()}: ${e.message}`));
  for (const chart of demoCharts) {
    await page.goto(`${base}${chart.path}`);
    const boxes = await textBoxesOf(page);
    if (boxes.length < chart.labels.length || boxes.some((b) => b.right <= b.left)) {
      failures.push(`${chart.name}: ${boxes.length} labels, not all of them laid out`);
      continue;
    }
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const [a, b] = [boxes[i], boxes[j]];
        if (tooClose(a, b)) {
          failures.push(`${chart.name}: "${a.text}" (${where(a)}) runs into "${b.text}" ` +
            `(${where(b)})`);
        }
      }
    }
  }
  await page.close();
  return failures;
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  const failures = await withServedDemo(program, kit, 'browser-labels-pw', measureCharts);
  return report(failures, `the labels of ${demoCharts.length} charts stand apart`);
});
