// One demo chart of every kind drawn in SVG by headless Chromium, against a real orvo-graph
// server on 127.0.0.1 (a new installation draws SVG for every browser but old Internet
// Explorer): its bars, sectors and lines are painted inside the plot area, and its labels are
// text in the DOM at their boxes. A screenshot of each chart goes to the output folder.
// Usage: node chart_pictures.test.mjs PATH/TO/orvo-graph OUTPUT_FOLDER
// Exits 77 (skipped) when no Chromium or playwright-core can be found.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';
import { demoCharts } from './demo_charts.mjs';

const program = process.argv[2];
const outDir = process.argv[3] || '.';

// The data shapes of every kind, hidden to see the page without them.
const SHAPES = '.bar, .sector, .series, .point';

// The pixels of `shot` that differ from `bare` (the same page without its data shapes) in each
// rectangle, counted in a blank page's canvas.
async function paintedPixels(analysis, shot, bare, rects) {
  return analysis.evaluate(async ({ a, b, rects }) => {
    const load = async (png) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const [x, y] = [await load(a), await load(b)];
    return rects.map((r) => {
      let count = 0;
      for (let row = Math.ceil(r.top); row < Math.floor(r.bottom); row++) {
        for (let col = Math.ceil(r.left); col < Math.floor(r.right); col++) {
          const i = (row * x.width + col) * 4;
          const d = Math.abs(x.data[i] - y.data[i]) + Math.abs(x.data[i + 1] - y.data[i + 1]) +
            Math.abs(x.data[i + 2] - y.data[i + 2]);
          if (d > 24) count++;
        }
      }
      return count;
    });
  }, { a: shot.toString('base64'), b: bare.toString('base64'), rects });
}

// Every label box with its text's box and alignment, as the browser laid them out.
function labelsOf(page) {
  return page.$$eval('svg.orvo-chart svg.label, svg.orvo-chart svg.title', (boxes) =>
    boxes.map((box) => {
      const text = box.querySelector('text');
      const inner = text.getBoundingClientRect();
      return {
        text: text.textContent,
        align: text.getAttribute('text-anchor') || 'start',
        box: { left: Number(box.getAttribute('x')), top: Number(box.getAttribute('y')),
          width: Number(box.getAttribute('width')), height: Number(box.getAttribute('height')) },
        inner: { left: inner.left, right: inner.right, top: inner.top, bottom: inner.bottom },
      };
    }));
}

// Where the chart's <svg> is laid out, against its viewBox: equal when a user unit is a page
// pixel at the page's own coordinates.
function placementOf(page) {
  return page.$eval('svg.orvo-chart', (svg) => {
    const r = svg.getBoundingClientRect();
    const [x, y, width, height] = svg.getAttribute('viewBox').split(' ').map(Number);
    return { laidOut: [r.left, r.top, r.width, r.height], viewBox: [x, y, width, height] };
  });
}

// A label's text stands in its box (page coordinates) as the VML table cell puts it: 3 px in
// from the edge it is aligned to (or centred), and centred vertically.
function labelProblem(label) {
  const { box, inner } = label;
  const middle = (inner.top + inner.bottom) / 2;
  if (Math.abs(middle - (box.top + box.height / 2)) > 3) return `text middle at ${middle}`;
  const at = { start: inner.left - 3, middle: (inner.left + inner.right) / 2 - box.width / 2,
    end: inner.right + 3 - box.width }[label.align];
  if (Math.abs(at - box.left) > 1.5) return `${label.align}-aligned text at ${at}`;
  return null;
}

async function drawCharts({ base, browser }) {
  const failures = [];
  mkdirSync(outDir, { recursive: true });
  const context = await browser.newContext({ viewport: { width: 900, height: 500 } });
  const page = await context.newPage();
  const analysis = await context.newPage();
  page.on('pageerror', (e) => failures.push(`page error on ${page.url()}: ${e.message}`));
  for (const chart of demoCharts) {
    const fail = (what) => failures.push(`${chart.name}: ${what}`);
    await page.goto(`${base}${chart.path}`);
    if (await page.locator('svg.orvo-chart').count() !== 1) {
      fail('the page has not exactly one chart <svg>');
      continue;
    }
    const shot = await page.screenshot();
    await page.screenshot({ path: join(outDir, `chart-${chart.file}.png`) });

    // Painted: the data shapes change the pixels inside the plot area.
    const boxes = await page.$$eval(SHAPES, (shapes) => shapes.map((s) => {
      const r = s.getBoundingClientRect();
      return { cls: s.getAttribute('class'), left: r.left, top: r.top, right: r.right,
        bottom: r.bottom };
    }));
    const kinds = boxes.filter((b) => chart.shapes.includes(b.cls));
    if (kinds.length !== chart.count) fail(`${kinds.length} ${chart.shapes}, not ${chart.count}`);
    const style = await page.addStyleTag({ content: `${SHAPES} { visibility: hidden }` });
    const bare = await page.screenshot();
    await style.evaluate((node) => node.remove());
    const painted = await paintedPixels(analysis, shot, bare, kinds);
    kinds.forEach((box, i) => {
      const area = (box.right - box.left) * (box.bottom - box.top);
      // A line covers at least part of its length; a filled shape part of its box.
      const needed = box.cls === 'series' ? (box.right - box.left) * chart.filled
        : area * chart.filled;
      if (painted[i] < needed) fail(`${box.cls} ${i + 1} has ${painted[i]} painted pixels`);
    });

    // The chart at the page coordinates of its shapes; its labels real text at their boxes.
    const { laidOut, viewBox } = await placementOf(page);
    if (laidOut.some((v, i) => Math.abs(v - viewBox[i]) > 0.01)) {
      fail(`the <svg> is laid out at ${laidOut}, its viewBox is ${viewBox}`);
    }
    const labels = await labelsOf(page);
    for (const text of chart.labels) {
      if (!labels.some((l) => l.text === text)) fail(`no label "${text}"`);
    }
    for (const label of labels) {
      const problem = labelProblem(label);
      if (problem) fail(`label "${label.text}": ${problem}`);
    }
  }
  await context.close();
  return failures;
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  const failures = await withServedDemo(program, kit, 'browser-chart-pw', drawCharts);
  return report(failures, `${demoCharts.length} charts drawn in SVG`);
});
