// The administrator's day in headless Chromium against a real orvo-graph server on a fresh
// demo installation: log in, add a chart with the form, preview it, edit it, run its
// statement in the workbench, page through the list, delete a chart, log out. Screenshots
// of the list and of the editor go to the output folder.
// Usage: node console_day.test.mjs PATH/TO/orvo-graph OUTPUT_FOLDER
// Exits 77 (skipped) when no Chromium or playwright-core can be found.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';

const program = process.argv[2];
const outDir = process.argv[3] || '.';
const PASSWORD = 'browser-day-pw';
const TITLE = 'Browser 测试图表';
const EDITED = 'Browser 测试图表 (改)';

const LOGOUT = 'a[href="index.asp?a=out"]';
const NOTICE = '系统维护通知';

// Clicks `selector` and waits for the page it loads in the same window.
async function clickAndLoad(page, selector) {
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
}

// Clicks `selector`, which opens a new window, and returns that window once it has loaded.
async function clickIntoNewWindow(page, selector) {
  const [opened] = await Promise.all([page.context().waitForEvent('page'), page.click(selector)]);
  await opened.waitForLoadState();
  return opened;
}

async function dataRowCount(page) {
  return page.locator('a:has-text("修改")').count();
}

async function adminDay({ base, browser }) {
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  const context = await browser.newContext({ viewport: { width: 1100, height: 1000 } });
  const page = await context.newPage();
  page.on('pageerror', (e) => failures.push(`page error on ${page.url()}: ${e.message}`));

  await page.goto(`${base}/index.asp`);
  await page.fill('input[name=pass]', PASSWORD);
  await clickAndLoad(page, 'input[name=Submit]');
  check(await page.isVisible(LOGOUT), 'no logout link after the login');
  check(await dataRowCount(page) === 5, 'the demo list does not show five charts');
  // The notice script of the installation fills the toolbar's notice area.
  await page.waitForFunction((text) => document.getElementById('zorka').textContent === text,
    NOTICE, { timeout: 5000 }).catch(() => failures.push('the notice area was not filled'));

  // Add a chart.
  await clickAndLoad(page, 'text=新建图表');
  await page.fill('input[name=biaoti]', TITLE);
  await page.fill('textarea[name=sjk]', 'provider=sqlite; data source=$path_ky$demo.db');
  await page.fill('textarea[name=SQL]',
    "select 品牌, 份额 from 市场份额 where 份额 >= $int_ky1$ order by 份额 desc");
  await page.selectOption('select[name=kind]', '1');
  await page.fill('input[name=time_ky1]', '2026-01-01');
  await page.fill('input[name=time_ky2]', '2026-12-31');
  await page.fill('input[name=int_ky1]', '5');
  await page.screenshot({ path: join(outDir, 'editor.png'), fullPage: true });
  await clickAndLoad(page, 'input[value=添加]');
  check((await page.content()).includes('添加成功'), 'no 添加成功 after the add');
  check(await page.isVisible(`text=${TITLE}`), 'the new chart is not in the list');
  check(await page.locator('form[name=Form]').count() === 0, 'a form after a successful add');
  await page.screenshot({ path: join(outDir, 'list.png'), fullPage: true });

  // Preview it in a new window: the chart's shapes are in the DOM (SVG for this browser),
  // after the usage caption the administrator sees.
  const preview = await clickIntoNewWindow(page, `a:has-text("${TITLE}")`);
  const shapes = await preview.locator('svg.orvo-chart .bar').count();
  check(shapes === 5, `the preview has ${shapes} bars, not the five brands of 5% or more`);
  check(await preview.isVisible('text=预览,引用方法'), 'the preview shows no usage caption');
  check(!(await preview.content()).includes('(Zorka)'), 'the preview reported an error');
  await preview.close();

  // Edit it.
  const row = page.locator('tr', { hasText: TITLE }).last();
  await Promise.all([page.waitForNavigation(), row.locator('a:has-text("修改")').click()]);
  check(await page.inputValue('input[name=biaoti]') === TITLE, 'the edit box lost the title');
  await page.fill('input[name=biaoti]', EDITED);
  await clickAndLoad(page, 'input[value=保存]');
  check((await page.content()).includes('修改成功'), 'no 修改成功 after the edit');
  check(await page.inputValue('input[name=biaoti]') === EDITED, 'the edit was not read back');

  // Run its statement in the workbench, in a new window.
  const workbench = await clickIntoNewWindow(page, 'input[value=执行SQL语句]');
  const grid = await workbench.content();
  check(grid.includes('SQL执行情况'), 'the workbench shows no grid');
  check(grid.includes('品牌(') && grid.includes('远航'), 'the workbench grid lacks the rows');
  check(!grid.includes('(Zorka)'), 'the workbench reported an error');
  await workbench.close();

  // Six charts: two pages.
  await page.goto(`${base}/index.asp`);
  check(await dataRowCount(page) === 5, 'page 1 does not show five charts');
  await clickAndLoad(page, 'a[href="index.asp?page=2"]');
  check(await dataRowCount(page) === 1, 'page 2 does not show one chart');

  // Delete one after accepting the question.
  let asked = '';
  page.once('dialog', (dialog) => { asked = dialog.message(); dialog.accept(); });
  await clickAndLoad(page, 'a:has-text("删除")');
  check(asked === '确实要删除吗?', `the delete asked "${asked}"`);
  check(await dataRowCount(page) === 5, 'the delete did not remove a chart');
  check(await page.locator('a[href="index.asp?page=2"]').count() === 0, 'still two pages');

  await clickAndLoad(page, LOGOUT);
  check(await page.isVisible('input[name=pass]'), 'no login form after the logout');
  await page.goto(`${base}/index.asp`);
  check(await page.isVisible('input[name=pass]'), 'still logged in after the logout');
  await context.close();
  return failures;
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  mkdirSync(outDir, { recursive: true });
  const failures = await withServedDemo(program, kit, PASSWORD, adminDay, (site) => {
    writeFileSync(join(site, 'notice.js'), `var __minisite__zorka__ = '<b>${NOTICE}</b>';\n`);
  });
  return report(failures, `the administrator's day; screenshots in ${outDir}`);
});
