// Hostile text in headless Chromium against a real orvo-graph server on a fresh demo
// installation: a chart whose rows hold script, and a chart titled with an image that has an
// error handler, whose error text quotes a script tag value. No script of theirs may run on the
// console list, the chart page (SVG, and VML as sent to Internet Explorer 6), the workbench
// grid or the error message; each shows the text as it is instead. (A title is the author's
// markup on the chart page itself; the error page is written before any title box.)
// Usage: node hostile_text.test.mjs PATH/TO/orvo-graph
// Exits 77 (skipped) when no Chromium or playwright-core can be found.
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';

const program = process.argv[2];
const PASSWORD = 'browser-hostile-pw';
const IE6 = 'Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)';
const ROWS_TITLE = '脚本行';
const TITLE = '<img src=x onerror=alert(1)>';
const SCRIPT_ROW = '<script>alert(11)</script>';
const IMAGE_ROW = '<img src=x onerror=alert(12)>';
const SCRIPT_TAG = '<script>alert(2)</script>';

// Every dialog any page of `context` opens is a script of the data that ran.
function watchDialogs(context, failures) {
  const watch = (page) => page.on('dialog', (dialog) => {
    failures.push(`a script ran on ${page.url()}: alert("${dialog.message()}")`);
    dialog.dismiss().catch(() => {});
  });
  context.pages().forEach(watch);
  context.on('page', watch);
}

async function clickAndLoad(page, selector) {
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
}

// Shows the page of the console list that holds the preview link showing `title` as text, and
// returns the link's address; null when no page of the list has it.
async function findPreview(page, base, title) {
  for (let n = 1; n <= 3; n++) {
    await page.goto(`${base}/index.asp?page=${n}`, { waitUntil: 'load' });
    const link = page.locator('a[href^="tu_dll.asp"]', { hasText: title });
    if ((await link.count()) === 1) return link.getAttribute('href');
  }
  return null;
}

// Adds a bar chart through the editor, then finds its preview (findPreview).
async function addChart(page, base, title, sql) {
  await clickAndLoad(page, 'text=新建图表');
  await page.fill('input[name=biaoti]', title);
  await page.fill('textarea[name=sjk]', 'provider=sqlite; data source=$path_ky$demo.db');
  await page.fill('textarea[name=SQL]', sql);
  await page.selectOption('select[name=kind]', '1');
  await page.fill('input[name=time_ky1]', '2026-01-01');
  await page.fill('input[name=time_ky2]', '2026-12-31');
  await clickAndLoad(page, 'input[value=添加]');
  // Waiting for "load" lets the list's images, and any error handler of theirs, run first.
  return findPreview(page, base, title);
}

// Opens `path` in a context of `userAgent` (null: Chromium's own) and returns the page's text.
async function textOf(browser, base, path, userAgent, failures) {
  const context = await browser.newContext(userAgent ? { userAgent } : {});
  watchDialogs(context, failures);
  const page = await context.newPage();
  await page.goto(`${base}/${path}`, { waitUntil: 'load' });
  const text = await page.evaluate(() => document.body ? document.body.textContent : '');
  await context.close();
  return text;
}

async function hostileText({ base, browser }) {
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  const context = await browser.newContext();
  watchDialogs(context, failures);
  const page = await context.newPage();
  await page.goto(`${base}/index.asp`);
  await page.fill('input[name=pass]', PASSWORD);
  await clickAndLoad(page, 'input[name=Submit]');

  const preview = await addChart(page, base, ROWS_TITLE,
    `select '${SCRIPT_ROW}' as 标签, 5 as 值 union all select '${IMAGE_ROW}', 3`);
  check(preview !== null, 'the chart of script rows is not in the list');
  if (preview) {
    for (const [userAgent, markup] of [[null, 'SVG'], [IE6, 'VML']]) {
      const text = await textOf(browser, base, preview, userAgent, failures);
      check(text.includes(SCRIPT_ROW) && text.includes(IMAGE_ROW),
        `the ${markup} chart page does not show its rows' labels as text`);
    }
  }

  // The workbench runs the chart's statement from its editor.
  const row = page.locator('tr', { hasText: ROWS_TITLE }).last();
  await Promise.all([page.waitForNavigation(), row.locator('a:has-text("修改")').click()]);
  const [grid] = await Promise.all([
    page.context().waitForEvent('page'), page.click('input[value=执行SQL语句]')]);
  await grid.waitForLoadState('load');
  const cells = await grid.evaluate(() => document.body.textContent);
  check(cells.includes(SCRIPT_ROW) && cells.includes(IMAGE_ROW),
    'the workbench grid does not show the rows as text');
  await grid.close();

  const errorPreview = await addChart(page, base, TITLE, 'select a, b from [$str_ky1$]');
  check(errorPreview !== null, 'the console list does not show the title as text');
  if (errorPreview) {
    const path = errorPreview.replace('str1=&', `str1=${encodeURIComponent(SCRIPT_TAG)}&`);
    for (const [userAgent, markup] of [[null, 'SVG'], [IE6, 'VML']]) {
      const text = await textOf(browser, base, path, userAgent, failures);
      check(text.includes(`no such table: ${SCRIPT_TAG}`),
        `the ${markup} chart page does not show the error text as text: ${text.slice(0, 200)}`);
    }
  }
  await context.close();
  return failures;
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  const failures = await withServedDemo(program, kit, PASSWORD, hostileText);
  return report(failures, 'script in rows, titles and error texts ran nowhere');
});
