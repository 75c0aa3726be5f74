// A guest in headless Chromium who opens the pick link, waits for a photo's cell and ticks it with the
// pointer, for tests that run the servers themselves and check the database on their own. The browser
// reaches the public ports the link and the page name on --ports of --host. Prints "ticked <id>" and exits
// 0 once the page shows the tick; otherwise says what it was waiting for and exits 1.
//
//   node tick_one_photo.mjs --modules DIR --link URL --photo ID --host ADDRESS --ports HTTP,WS
import { option } from './cli_options.mjs';
import { cell } from './helpers.mjs';
import { launchChromium } from './launch_chromium.mjs';
import { parsePortsOption, publicPortsSwitch } from './pick_ports.mjs';

const photo = option('--photo');
// The page's waits together, from its opening on: well inside the minute a test under load gives its run.
const kPageMs = 30000;

let status = 1;
try {
  const ports = parsePortsOption(option('--ports'));
  const browser = await launchChromium(option('--modules'), [publicPortsSwitch(ports, option('--host'))]);
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    const end = Date.now() + kPageMs;
    const left = () => Math.max(1, end - Date.now());
    await page.goto(option('--link'), { timeout: left() });
    const tick = cell(page, photo).locator('.tick');
    await tick.waitFor({ timeout: left() });
    await tick.click({ timeout: left() });
    await page.waitForFunction((id) =>
      document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'true',
    photo, { timeout: left() });
    if (problems.length) throw new Error(`the page raised: ${problems.join('; ')}`);
    console.log(`ticked ${photo}`);
    status = 0;
  } finally {
    await browser.close();
  }
} catch (error) {
  console.error(error.stack);
}
process.exit(status);
