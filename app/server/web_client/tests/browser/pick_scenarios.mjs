// The pick page: marking in both modes, the desktop's changes arriving live, elimination, tags and remark,
// packages and the confirmation, the revoked link and the servers' restart.
import assert from 'node:assert/strict';

import { cell, eventually, photoRow, rowEventually, thumbnailsShown } from './helpers.mjs';

const thumbPath = '/pick/api/thumb';

async function openPick(page, links) {
  await page.goto(links.pick);
  await page.locator('.cell').first().waitFor();
}

async function tickedShown(page, id) {
  return (await cell(page, id).locator('.tick').getAttribute('aria-pressed')) === 'true';
}

const tagSettings = { status_tags: 1, tags: '精修,放大,换背景', status_remark: 1 };

const packages = [
  { name: '基础套餐 <i>A</i>', photoCount: 2, priceCents: 80000, strikePriceCents: 100000, services: ['精修 2 张'] },
  { name: '升级套餐 B', photoCount: 5, priceCents: 150050, isRecommended: 1, services: ['精修 5 张', '相册'] },
];

export const pickScenarios = [
  {
    name: 'the first screen is painted before it asks for the thumbnails it shows, and scrolling asks for the next',
    photos: 400,
    async run({ page, links, shot }) {
      const asked = [];
      page.on('request', (request) => {
        const url = new URL(request.url());
        if (url.pathname === thumbPath) asked.push(Number(url.searchParams.get('id')));
      });
      // What the grid held when the frame that paints the first screen was done.
      await page.addInitScript(() => {
        const mark = performance.mark.bind(performance);
        performance.mark = (name, ...rest) => {
          if (name === 'pick-first-screen-painted') {
            window.atFirstPaint = {
              cells: document.querySelectorAll('.cell').length,
              asking: [...document.querySelectorAll('.cell img')].filter((img) => img.hasAttribute('src')).length,
              typeSamples: document.querySelectorAll('.type-sample').length,
            };
          }
          return mark(name, ...rest);
        };
      });
      await openPick(page, links);
      await thumbnailsShown(page);
      const atFirstPaint = await page.evaluate(() => window.atFirstPaint);
      assert.ok(atFirstPaint?.cells > 0, `the first screen painted its cells: ${JSON.stringify(atFirstPaint)}`);
      assert.equal(atFirstPaint.asking, 0, 'no thumbnail was asked for before the first screen was painted');
      assert.equal(atFirstPaint.typeSamples, 0, 'the fonts\' sample laid out while connecting is gone from the first screen');
      const shown = await page.locator('.cell').evaluateAll((cells) => cells.map((c) => Number(c.dataset.photoId)));
      assert.ok(shown.length > 0 && shown.length < 100, `a screenful of cells, not all 400: ${shown.length}`);
      // A thumbnail cut off on the way is asked for again: what counts is which photos were asked for.
      const askedPhotos = new Set(asked).size;
      assert.ok(askedPhotos <= shown.length, `${askedPhotos} photos' thumbnails asked for ${shown.length} cells`);
      for (const id of asked) assert.ok(shown.includes(id), `photo ${id} was asked for without a cell`);
      for (const id of shown) assert.ok(asked.includes(id), `photo ${id} in view was never asked for`);
      await shot('pick desktop first screen');
      await page.mouse.move(640, 500);
      await page.mouse.wheel(0, 1500);
      await page.waitForFunction((last) => [...document.querySelectorAll('.cell')].some((c) => Number(c.dataset.photoId) > last),
        Math.max(...shown));
      await thumbnailsShown(page);
      assert.ok(asked.some((id) => !shown.includes(id)), 'scrolling asked for the photos it brought into view');
      const farEnd = links.photos.slice(-100).map((photo) => photo.id);
      assert.ok(!asked.some((id) => farEnd.includes(id)), 'nothing asked for the end of the list, never in view');
    },
  },
  {
    name: 'a large project shows its whole count at once, and the far end of the list keeps its ticks and takes new ones',
    photos: 1000,
    async run({ page, harness, links, shot }) {
      // Two ticks far down the list, set on the desktop before the page opens.
      const far = links.photos.slice(-3);
      for (const photo of far.slice(0, 2)) await harness.send({ cmd: 'mark', id: photo.id, column: 'status', value: 1 });
      // The count the first screen painted.
      await page.addInitScript(() => {
        const mark = performance.mark.bind(performance);
        performance.mark = (name, ...rest) => {
          if (name === 'pick-first-screen-painted') window.countAtFirstPaint = document.querySelector('.count')?.textContent;
          return mark(name, ...rest);
        };
      });
      await openPick(page, links);
      await page.waitForFunction(() => window.countAtFirstPaint !== undefined);
      assert.match(await page.evaluate(() => window.countAtFirstPaint), /^已选 2 \/ 1000 张$/, 'the first screen counts every photo');
      await shot('pick large project first screen');
      await page.mouse.move(640, 500);
      await page.mouse.wheel(0, 200000);
      for (const photo of far.slice(0, 2)) {
        await page.waitForFunction((id) =>
          document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'true', photo.id);
      }
      // The desktop unticks one while the page shows the end; the page ticks the last photo.
      await harness.send({ cmd: 'mark', id: far[0].id, column: 'status', value: 0 });
      await page.waitForFunction((id) =>
        document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'false', far[0].id);
      await cell(page, far[2].id).locator('.tick').click();
      await rowEventually(harness, far[2].id, (row) => row.status === 1, 'the tick at the end of the list reached the database');
      await page.locator('.count').filter({ hasText: '已选 2 / 1000 张' }).waitFor();
      await shot('pick large project end of the list');
    },
  },
  {
    name: 'ticking stores the status, the desktop sees it, and a desktop tick shows without reload',
    async run({ page, harness, links, shot }) {
      const [first, second] = links.photos;
      await openPick(page, links);
      await thumbnailsShown(page);
      await cell(page, first.id).locator('.tick').click();
      await rowEventually(harness, first.id, (row) => row.status === 1, 'the tick reached the database');
      assert.ok(await tickedShown(page, first.id));
      await page.locator('.count').filter({ hasText: '已选 1 /' }).waitFor();
      await cell(page, first.id).locator('.tick').click();
      await rowEventually(harness, first.id, (row) => row.status === 0, 'the untick reached the database');
      await harness.send({ cmd: 'mark', id: second.id, column: 'status', value: 1 });
      await page.waitForFunction((id) =>
        document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'true', second.id);
      await page.locator('.count').filter({ hasText: '已选 1 /' }).waitFor();
      await shot('pick desktop ticked');
    },
  },
  {
    name: 'a watermark change asks for the thumbnails anew',
    async run({ page, harness, links }) {
      const revisions = new Set();
      page.on('request', (request) => {
        const url = new URL(request.url());
        if (url.pathname === thumbPath && url.searchParams.get('id') === String(links.photos[0].id)) revisions.add(url.searchParams.get('wm'));
      });
      await openPick(page, links);
      await thumbnailsShown(page);
      await harness.send({ cmd: 'settings', values: { wm_enabled: 1, wm_text: '样片 SAMPLE' } });
      await eventually(async () => revisions.size, (size) => size === 2, 'the first photo asked for under a second revision');
      await thumbnailsShown(page);
    },
  },
  {
    name: 'a switch to star mode shows without reload; stars and flags are stored, the same star again clears',
    async run({ page, harness, links, shot }) {
      const photo = links.photos[2];
      await openPick(page, links);
      await harness.send({ cmd: 'settings', values: { pick_mode: 1 } });
      await page.locator('.cell .tick').first().waitFor({ state: 'detached' });
      await cell(page, photo.id).locator('.open').click();
      const viewer = page.locator('.overlay.viewer');
      await viewer.locator('.star').nth(2).click();
      await rowEventually(harness, photo.id, (row) => row.stars === 3, 'three stars stored');
      await viewer.locator('.flag').first().click();
      await rowEventually(harness, photo.id, (row) => row.flag === 1, 'the first flag stored');
      await viewer.locator('.star').nth(2).click();
      await rowEventually(harness, photo.id, (row) => row.stars === 0 && row.flag === 1, 'the same star cleared them');
      await viewer.locator('.flag').nth(1).click();
      await rowEventually(harness, photo.id, (row) => row.flag === 2, 'the second flag replaced the first');
      await shot('pick desktop star mode viewer');
      // Arrow keys move through the photos.
      await page.keyboard.press('ArrowRight');
      await viewer.locator('.caption').filter({ hasText: links.photos[3].name }).waitFor();
      await page.keyboard.press('Escape');
      await viewer.waitFor({ state: 'detached' });
      await cell(page, photo.id).locator('.mark-summary').filter({ hasText: '✗' }).waitFor();
    },
  },
  {
    name: 'elimination mode opens on the selected photos and asks before removing one',
    async run({ page, harness, links, shot }) {
      const [a, b, c] = links.photos;
      await harness.send({ cmd: 'settings', values: { is_pass_mode: 1 } });
      for (const photo of [a, b, c]) await harness.send({ cmd: 'mark', id: photo.id, column: 'status', value: 1 });
      await openPick(page, links);
      assert.equal(await page.locator('.cell').count(), 3, 'only the selected photos');
      assert.equal(await page.locator('.tab.on').textContent(), '已选');
      await cell(page, b.id).locator('.tick').click();
      const question = page.locator('.overlay.question');
      await question.getByText('确定淘汰这张照片吗？').waitFor();
      await shot('pick desktop elimination question');
      await question.getByRole('button', { name: '取消' }).click();
      await question.waitFor({ state: 'detached' });
      assert.equal((await photoRow(harness, b.id)).status, 1, 'cancelled: still selected');
      await cell(page, b.id).locator('.tick').click();
      await question.getByRole('button', { name: '淘汰' }).click();
      await rowEventually(harness, b.id, (row) => row.status === 0, 'eliminated');
      await cell(page, b.id).waitFor({ state: 'detached' });
      assert.equal(await page.locator('.cell').count(), 2);
    },
  },
  {
    name: 'tags from the offered list and a remark are stored together; the remark holds at most 140 characters',
    async run({ page, harness, links, shot }) {
      const photo = links.photos[0];
      await harness.send({ cmd: 'settings', values: tagSettings });
      await openPick(page, links);
      await cell(page, photo.id).locator('.open').click();
      const viewer = page.locator('.overlay.viewer');
      await viewer.getByRole('button', { name: '精修' }).click();
      await viewer.getByRole('button', { name: '换背景' }).click();
      const remark = viewer.locator('textarea.remark');
      await remark.click();
      await page.keyboard.type('请把背景换成<b>白色</b>');
      await viewer.locator('.save').click();
      await rowEventually(harness, photo.id, (row) => row.tags === '精修,换背景' && row.remark === '请把背景换成<b>白色</b>',
        'tags and remark stored');
      await shot('pick desktop tags and remark');
      await remark.fill('');
      await remark.click();
      await page.keyboard.type('长'.repeat(150));
      await viewer.getByRole('button', { name: '精修' }).click();
      await viewer.locator('.save').click();
      await rowEventually(harness, photo.id, (row) => row.tags === '换背景' && row.remark === '长'.repeat(140),
        'the remark cut at 140 characters');
    },
  },
  {
    name: 'the package gate opens the packages; single choice replaces; confirm then revoke change the phase',
    async run({ page, harness, links, shot }) {
      await harness.send({ cmd: 'settings', values: { upsell_enabled: 1, base_selectable_count: 0, upsell_per_photo_extra: 0 } });
      await harness.send({ cmd: 'packages', list: packages });
      await openPick(page, links);
      for (const photo of links.photos.slice(0, 3)) await cell(page, photo.id).locator('.tick').click();
      await page.locator('.count').filter({ hasText: '已选 3 /' }).waitFor();
      await page.locator('.done').click();
      const sheet = page.locator('.overlay.packages-sheet');
      await sheet.locator('.note').filter({ hasText: '请先选择优惠套餐' }).waitFor();
      await sheet.getByText('基础套餐 <i>A</i>').waitFor();
      assert.equal(await sheet.locator('i').count(), 0, 'a package name is text, not markup');
      await sheet.locator('.package').nth(0).click();
      await eventually(() => harness.state(), (s) => s.selectedUpsellPackageIds.length > 2, 'package A stored');
      await sheet.locator('.overlay-bar .close').click();
      await page.locator('.done').click();
      await sheet.locator('.note').filter({ hasText: '所选套餐包含张数不足' }).waitFor();
      await sheet.locator('.package').nth(1).click();
      await page.locator('.package[aria-pressed="true"]').filter({ hasText: '升级套餐 B' }).waitFor();
      assert.equal(await sheet.locator('.package[aria-pressed="true"]').count(), 1, 'single choice: B replaced A');
      await shot('pick desktop packages');
      await sheet.locator('.overlay-bar .close').click();
      await page.locator('.done').click();
      const summary = page.locator('.overlay.summary');
      await summary.getByText('共选 3 张照片').waitFor();
      await summary.getByText('升级套餐 B', { exact: false }).waitFor();
      await shot('pick desktop summary');
      await summary.locator('.submit').click();
      const confirmed = await eventually(() => harness.state(), (s) => s.pickPhase === 2, 'the pick confirmed');
      assert.equal(confirmed.selectedUpsellPackageIds.replace(/\s/g, '').split(',').length, 1);
      await page.locator('.confirmed').waitFor();
      await page.locator('.revoke').click();
      await eventually(() => harness.state(), (s) => s.pickPhase === 1, 'the pick withdrawn');
      await page.locator('.done').waitFor();
    },
  },
  {
    name: 'in multiple choice a required package is chosen and locked; the extra price shows',
    async run({ page, harness, links, shot }) {
      await harness.send({ cmd: 'settings', values: { upsell_enabled: 1, base_selectable_count: 1, upsell_per_photo_extra: 500,
        upsell_packages_allow_multi: 1 } });
      await harness.send({ cmd: 'packages', list: [{ ...packages[0], isRequired: 1 }, packages[1]] });
      await openPick(page, links);
      for (const photo of links.photos.slice(0, 3)) await cell(page, photo.id).locator('.tick').click();
      // Two photos beyond the base of one: the required package (chosen from the start) covers them.
      await page.locator('.extra').filter({ hasText: '¥800' }).waitFor();
      await page.locator('.packages-button').click();
      const sheet = page.locator('.overlay.packages-sheet');
      const required = sheet.locator('.package').nth(0);
      assert.equal(await required.getAttribute('aria-pressed'), 'true', 'the required package is chosen');
      await required.click();
      await sheet.locator('.note').filter({ hasText: '必选套餐不支持取消' }).waitFor();
      await sheet.locator('.package').nth(1).click();
      await eventually(() => harness.state(), (s) => s.selectedUpsellPackageIds.split(',').length === 2, 'both stored');
      assert.equal(await sheet.locator('.package[aria-pressed="true"]').count(), 2);
      await page.locator('.bar .extra').filter({ hasText: '¥2300.5' }).waitFor();
      await shot('pick desktop packages multiple');
    },
  },
  {
    name: 'in single choice with a required package another package is refused and nothing is sent',
    async run({ page, harness, links, shot }) {
      await harness.send({ cmd: 'settings', values: { upsell_enabled: 1, base_selectable_count: 1, upsell_per_photo_extra: 500,
        upsell_packages_allow_multi: 0 } });
      await harness.send({ cmd: 'packages', list: [{ ...packages[0], isRequired: 1 }, packages[1]] });
      const sent = [];
      page.on('websocket', (socket) => socket.on('framesent', ({ payload }) => sent.push(JSON.parse(String(payload)))));
      await openPick(page, links);
      const stored = (await harness.state()).selectedUpsellPackageIds;
      await page.locator('.packages-button').click();
      const sheet = page.locator('.overlay.packages-sheet');
      const [required, other] = [sheet.locator('.package').nth(0), sheet.locator('.package').nth(1)];
      assert.equal(await required.getAttribute('aria-pressed'), 'true', 'the required package is the choice');
      for (const [card, warning] of [[other, '不支持选择多个套餐'], [required, '必选套餐不支持取消']]) {
        await card.click();
        await sheet.locator('.note').filter({ hasText: warning }).waitFor();
        await page.locator('.toast').filter({ hasText: warning }).waitFor();
        assert.equal(await required.getAttribute('aria-pressed'), 'true', `${warning}: the required package stays chosen`);
        assert.equal(await other.getAttribute('aria-pressed'), 'false', `${warning}: the other package stays unchosen`);
        if (warning === '不支持选择多个套餐') await shot('pick desktop packages single choice refused');
      }
      assert.deepEqual(sent.filter((message) => message.type === 'setSelectedUpsellPackages'), [], 'no choice was sent');
      assert.equal((await harness.state()).selectedUpsellPackageIds, stored, 'the stored choice is unchanged');
    },
  },
  {
    name: 'the server refusing a confirmation shows its message and leaves the pick open',
    async run({ page, harness, links, shot }) {
      await harness.send({ cmd: 'settings', values: { base_selectable_count: 5, upsell_enabled: 0 } });
      await openPick(page, links);
      await cell(page, links.photos[0].id).locator('.tick').click();
      await rowEventually(harness, links.photos[0].id, (row) => row.status === 1, 'ticked');
      await page.locator('.done').click();
      const summary = page.locator('.overlay.summary');
      await summary.getByText('共选 1 张照片').waitFor();
      // While the summary is open the photographer changes the plan to one that can never be confirmed.
      await harness.send({ cmd: 'settings', values: { base_selectable_count: 0 } });
      await page.locator('.done[disabled]').waitFor({ state: 'attached' });
      await summary.locator('.submit').click();
      const toast = page.locator('.toast');
      await toast.filter({ hasText: '当前选片方案无法确认，请联系摄影师' }).waitFor();
      assert.ok(await toast.isVisible(), 'the message is on screen');
      await shot('pick desktop confirmation refused');
      assert.equal((await harness.state()).pickPhase, 1, 'the pick is not confirmed');
      assert.equal(await page.locator('.confirmed').count(), 0, 'the page does not claim a confirmed pick');
    },
  },
  {
    name: 'a pick that can never be confirmed disables 选好了',
    async run({ page, harness, links }) {
      await harness.send({ cmd: 'settings', values: { base_selectable_count: 0, upsell_enabled: 0 } });
      await openPick(page, links);
      assert.ok(await page.locator('.done').isDisabled(), 'nothing picked yet');
      await cell(page, links.photos[0].id).locator('.tick').click();
      await rowEventually(harness, links.photos[0].id, (row) => row.status === 1, 'ticked');
      assert.ok(await page.locator('.done').isDisabled(), 'blocked by the plan');
      assert.equal(await page.locator('.done').getAttribute('title'), '当前选片方案无法确认，请联系摄影师');
    },
  },
  {
    name: 'revoking the link turns the page to the invalid-link view at once',
    async run({ page, harness, links, shot }) {
      await openPick(page, links);
      await harness.send({ cmd: 'revoke' });
      await page.locator('.invalid').filter({ hasText: '链接无效或已过期' }).waitFor({ timeout: 5000 });
      assert.equal(await page.locator('.cell').count(), 0);
      await shot('pick desktop invalid link');
    },
  },
  {
    name: 'an open page answers the servers\' pings: several quiet spells pass without a drop, and it ticks on',
    // Pinged after 400 ms of quiet, closed when no answer comes within 600 ms.
    harnessOptions: ['--ws-quiet-ms', '400', '--ws-pong-wait-ms', '600'],
    async run({ page, harness, links }) {
      const sockets = [];
      page.on('websocket', (socket) => {
        const seen = { closed: false };
        socket.on('close', () => { seen.closed = true; });
        sockets.push(seen);
      });
      await openPick(page, links);
      await page.waitForTimeout(4000);
      assert.equal(sockets.length, 1, 'one pick connection all along');
      assert.equal(sockets[0].closed, false, 'the servers never dropped the quiet page');
      assert.ok(await page.locator('.status').isHidden(), 'no reconnecting notice');
      await cell(page, links.photos[0].id).locator('.tick').click();
      await rowEventually(harness, links.photos[0].id, (row) => row.status === 1, 'ticked after the quiet spells');
    },
  },
  {
    name: 'a network held back for guessing links waits the time it is told, then picks with the link kept',
    async run({ page, harness, links }) {
      // The servers' answers to a network refused for guessing: the first pick connection closed with 4029
      // and a wait of two seconds, the first thumbnails 429 with a wait of one.
      let sockets = 0;
      await page.routeWebSocket(/\/pick\/ws/, (socket) => {
        if (sockets++ === 0) return socket.close({ code: 4029, reason: 'pick_rate_limited retry_after=2' });
        socket.connectToServer();
      });
      let thumbs = 0;
      await page.route((url) => url.pathname === thumbPath, (route) => {
        if (thumbs++ < 3) return route.fulfill({ status: 429, headers: { 'Retry-After': '1' }, body: '' });
        return route.continue();
      });
      await page.goto(links.pick);
      await page.locator('.status').filter({ hasText: '连接已断开，2 秒后重新连接' }).waitFor({ timeout: 5000 });
      await page.locator('.cell').first().waitFor({ timeout: 10000 });
      await thumbnailsShown(page);
      assert.ok(thumbs > 3, `the refused thumbnails were asked for again: ${thumbs}`);
      await cell(page, links.photos[0].id).locator('.tick').click();
      await rowEventually(harness, links.photos[0].id, (row) => row.status === 1, 'ticked after the wait');
      assert.equal(await page.locator('.invalid').count(), 0, 'never the invalid-link view');
    },
  },
  {
    name: 'on a flaky phone network thumbnails cut off on the way are asked again until every cell shows its photo',
    viewport: 'phone',
    async run({ page, links }) {
      // Of every third photo the first asking is cut off; of the next ones the first two (the picture's and
      // the look at why it failed), so that both a cut-off picture and no answer at all are met.
      const asked = new Map();
      await page.route((url) => url.pathname === thumbPath, (route) => {
        const url = route.request().url();
        const times = (asked.get(url) ?? 0) + 1;
        asked.set(url, times);
        const id = Number(new URL(url).searchParams.get('id'));
        const dropped = id % 3 === 0 ? 1 : id % 3 === 1 ? 2 : 0;
        if (times <= dropped) return route.abort(times === 1 ? 'connectionreset' : 'failed');
        return route.continue();
      });
      await openPick(page, links);
      await thumbnailsShown(page);
      const cutOff = [...asked.values()].filter((times) => times > 1).length;
      assert.ok(cutOff > 0, `some thumbnails were cut off and asked again: ${JSON.stringify([...asked])}`);
    },
  },
  {
    name: 'on a phone the invalid-link page fits the screen with nothing to scroll',
    viewport: 'phone',
    async run({ page, harness, links, shot }) {
      const wrongToken = new URL(links.pick);
      wrongToken.searchParams.set('t', 'x'.repeat(wrongToken.searchParams.get('t').length));
      const badAddress = new URL(links.pick);
      badAddress.pathname = '/pick/not-a-project';
      const ways = [
        { name: 'wrong token', open: () => page.goto(wrongToken.href) },
        { name: 'bad address', open: () => page.goto(badAddress.href) },
        { name: 'revoked', open: async () => { await openPick(page, links); await harness.send({ cmd: 'revoke' }); } },
      ];
      for (const way of ways) {
        await way.open();
        // The view can be drawn again (the page's answer and then the socket's close both end in it), so the
        // message and the page's sizes are read in one go once it is there.
        const handle = await page.waitForFunction(() => {
          const message = document.querySelector('.invalid');
          if (message === null) return null;
          const root = document.scrollingElement;
          const rect = message.getBoundingClientRect();
          return { scrollHeight: root.scrollHeight, clientHeight: root.clientHeight, scrollWidth: root.scrollWidth,
            clientWidth: root.clientWidth, top: rect.top, bottom: rect.bottom };
        }, null, { timeout: 5000 });
        const box = await handle.jsonValue();
        assert.ok(box.scrollHeight <= box.clientHeight, `${way.name}: nothing to scroll down: ${JSON.stringify(box)}`);
        assert.ok(box.scrollWidth <= box.clientWidth, `${way.name}: nothing to scroll sideways: ${JSON.stringify(box)}`);
        assert.ok(box.top > 0 && box.bottom < box.clientHeight, `${way.name}: the message is on the screen: ${JSON.stringify(box)}`);
      }
      await shot('pick phone invalid link');
    },
  },
  {
    name: 'stopping and starting the servers reconnects and takes the new snapshot',
    async run({ page, harness, links }) {
      await openPick(page, links);
      await harness.send({ cmd: 'stop' });
      await page.locator('.status').filter({ hasText: '连接已断开' }).waitFor();
      await harness.send({ cmd: 'mark', id: links.photos[4].id, column: 'status', value: 1 });
      await harness.send({ cmd: 'start' });
      await page.waitForFunction((id) =>
        document.querySelector(`.cell[data-photo-id="${id}"] .tick`)?.getAttribute('aria-pressed') === 'true',
      links.photos[4].id, { timeout: 20000 });
      assert.ok(await page.locator('.status').isHidden());
      await cell(page, links.photos[5].id).locator('.tick').click();
      await rowEventually(harness, links.photos[5].id, (row) => row.status === 1, 'the new connection carries ticks');
    },
  },
  {
    name: 'on a phone the grid, the large view with a swipe and the packages fit 390 px',
    viewport: 'phone',
    async run({ page, harness, links, shot }) {
      await harness.send({ cmd: 'settings', values: { ...tagSettings, upsell_enabled: 1, base_selectable_count: 2 } });
      await harness.send({ cmd: 'packages', list: packages });
      await openPick(page, links);
      await thumbnailsShown(page);
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 390, `no sideways scrolling: ${width}`);
      const tick = await cell(page, links.photos[0].id).locator('.tick').boundingBox();
      assert.ok(tick.width >= 44 && tick.height >= 44, 'touch targets of 44 px');
      await cell(page, links.photos[0].id).locator('.tick').tap();
      await rowEventually(harness, links.photos[0].id, (row) => row.status === 1, 'a tap ticks');
      await shot('pick phone grid');
      await cell(page, links.photos[1].id).locator('.open').tap();
      const viewer = page.locator('.overlay.viewer');
      await viewer.locator('img.large[src]').waitFor();
      // A finger swiped to the left through the browser's touch input, held still at the end so that the
      // browser starts no fling (a fling would swallow the next tap); the events carry their own times.
      const stage = await viewer.locator('.stage').boundingBox();
      const y = stage.y + stage.height / 2;
      const touch = await page.context().newCDPSession(page);
      const start = Date.now() / 1000;
      const finger = (type, share, at) => touch.send('Input.dispatchTouchEvent', {
        type, timestamp: start + at, touchPoints: type === 'touchEnd' ? [] : [{ x: stage.x + stage.width * share, y }],
      });
      await finger('touchStart', 0.8, 0);
      for (const [share, at] of [[0.65, 0.03], [0.5, 0.06], [0.35, 0.09], [0.2, 0.12], [0.2, 0.6]]) await finger('touchMove', share, at);
      await finger('touchEnd', 0.2, 0.62);
      await viewer.locator('.caption').filter({ hasText: links.photos[2].name }).waitFor();
      await shot('pick phone viewer');
      await viewer.locator('.overlay-bar .close').tap();
      await page.locator('.packages-button').tap();
      await page.locator('.overlay.packages-sheet .package').first().waitFor();
      await shot('pick phone packages');
    },
  },
];
