// The browser client in headless Chromium against the harness's real servers. Every scenario starts a fresh
// harness and page, acts as a user does (pointer and keys through the browser's input), and checks what the
// page then shows and what the database holds. Screenshots go to --shots.
//
//   node run.mjs --modules DIR --harness PROGRAM --web FOLDER --shots FOLDER [--only NAME]
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';

import { option } from './cli_options.mjs';
import { HarnessClient } from './harness_client.mjs';
import { deliveryScenarios } from './delivery_scenarios.mjs';
import { pickScenarios } from './pick_scenarios.mjs';
import { launchChromium } from './launch_chromium.mjs';
import { freePickPorts, portsOption, publicPortsSwitch } from './pick_ports.mjs';

const harnessProgram = option('--harness');
const webFolder = option('--web');
const shots = option('--shots');
const only = option('--only', '');
rmSync(shots, { recursive: true, force: true });
mkdirSync(shots, { recursive: true });

// Every harness of the run serves on the same free ports, which the browser reaches through the public
// ports its links and the page name.
const ports = await freePickPorts();
const browser = await launchChromium(option('--modules'), [publicPortsSwitch(ports)]);

const viewports = { desktop: { width: 1280, height: 800 }, phone: { width: 390, height: 844 } };

let failures = 0;
const scenarios = [...pickScenarios, ...deliveryScenarios].filter((s) => !only || s.name.includes(only));
for (const scenario of scenarios) {
  const harness = await HarnessClient.start(harnessProgram, webFolder, scenario.photos ?? 30,
    ['--ports', portsOption(ports), ...(scenario.harnessOptions ?? [])]);
  const context = await browser.newContext({
    viewport: viewports[scenario.viewport ?? 'desktop'], acceptDownloads: true,
    hasTouch: scenario.viewport === 'phone', isMobile: scenario.viewport === 'phone',
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('dialog', (dialog) => problems.push(`unexpected dialog: ${dialog.message()}`));
  const started = Date.now();
  try {
    await scenario.run({ page, harness, links: harness.links, shot: (name) => page.screenshot({ path: path.join(shots, `${name}.png`) }) });
    assert.deepEqual(problems, [], 'the page raised nothing');
    console.log(`ok - ${scenario.name} (${Date.now() - started} ms)`);
  } catch (error) {
    failures++;
    await page.screenshot({ path: path.join(shots, `FAILED ${scenario.name}.png`) }).catch(() => {});
    console.log(`not ok - ${scenario.name}\n${error.stack}\n${problems.join('\n')}`);
  } finally {
    await context.close();
  }
  const exitCode = await harness.stop();
  if (exitCode !== 0) {
    failures++;
    console.log(`not ok - ${scenario.name}: the harness ended with ${exitCode}`);
  }
}
await browser.close();
console.log(failures ? `${failures} of ${scenarios.length} scenarios failed` : `all ${scenarios.length} scenarios passed`);
process.exit(failures ? 1 : 0);
