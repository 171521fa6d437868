// Links to the console's delete and logout on other sites' pages, followed by a logged-in
// administrator in headless Chromium against a real orvo-graph server: from another site
// (the strict cookie stays behind) and from a sibling host of the same site (the cookie goes,
// the browser says where the link was). Neither deletes a chart or logs anyone out; the next
// click inside the console shows the list, still logged in.
// The other sites' pages are given by the browser's request routing; no server runs for them.
// Usage: node cross_site.test.mjs PATH/TO/orvo-graph
// Exits 77 (skipped) when no Chromium or playwright-core can be found.
import { SKIP, browserKit, withServedDemo, run, report } from './support.mjs';

const program = process.argv[2];
const PASSWORD = 'browser-cross-site-pw';
const LOGOUT = 'a[href="index.asp?a=out"]';
const LOGIN_BOX = 'input[name=pass]';

async function chartRows(page) {
  return page.locator('a:has-text("修改")').count();
}

// A page of `origin` with links (no referrer) to the console's delete and logout.
function linkPage(base) {
  return `<!DOCTYPE html><html><body>
    <a id=del rel=noreferrer href="${base}/index.asp?a=del&id=1">win a prize</a>
    <a id=out rel=noreferrer href="${base}/index.asp?a=out">more</a>
  </body></html>`;
}

async function followLinks({ base, browser }) {
  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  const context = await browser.newContext();
  const page = await context.newPage();
  const port = Number(new URL(base).port);
  const others = [
    { origin: 'http://evil.example', cookieGoes: false },
    { origin: `http://127.0.0.1:${port === 65000 ? 65001 : 65000}`, cookieGoes: true },
  ];
  for (const { origin } of others) {
    await context.route(`${origin}/**`, (route) =>
      route.fulfill({ contentType: 'text/html', body: linkPage(base) }));
  }

  await page.goto(`${base}/index.asp`);
  await page.fill(LOGIN_BOX, PASSWORD);
  await Promise.all([page.waitForNavigation(), page.click('input[name=Submit]')]);
  const before = await chartRows(page);
  check(before > 0, 'no charts listed after the login');

  for (const { origin, cookieGoes } of others) {
    for (const link of ['#del', '#out']) {
      const what = `${link} from ${origin}`;
      await page.goto(`${origin}/`);
      await Promise.all([page.waitForNavigation(), page.click(link)]);
      if (cookieGoes) {
        check(await page.isVisible(LOGOUT), `${what}: not the logged-in list`);
      } else {
        check(await page.isVisible(LOGIN_BOX), `${what}: not the login form`);
        // The form's button, the box left empty, is a click inside the console: it shows
        // the list of the session that was never left.
        await Promise.all([page.waitForNavigation(), page.click('input[name=Submit]')]);
        check(await page.isVisible(LOGOUT), `${what}: the next click is not logged in`);
      }
      check(!(await page.content()).includes('失败'), `${what}: a refusal text was shown`);
      await page.goto(`${base}/index.asp`);
      check(await page.isVisible(LOGOUT), `${what}: logged out afterwards`);
      check(await chartRows(page) === before, `${what}: a chart was deleted`);
    }
  }
  await context.close();
  return failures;
}

run(async () => {
  const kit = await browserKit();
  if (!kit) return SKIP;
  const failures = await withServedDemo(program, kit, PASSWORD, followLinks);
  return report(failures, 'links from other sites changed nothing in the console');
});
