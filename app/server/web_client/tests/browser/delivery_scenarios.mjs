// The delivery page: the folder listing with names shown as text, folders and pages of 80, previews, the
// download of the exact bytes, and each error's own text.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const hostileName = '<img src=x onerror=alert(1)>.jpg';

async function openDelivery(page, links) {
  await page.goto(links.deliver);
  await page.locator('.entry').first().waitFor();
}

async function downloadedBytes(page, link) {
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  const file = await download.path();
  return { bytes: readFileSync(file), name: download.suggestedFilename() };
}

export const deliveryScenarios = [
  {
    name: 'the delivery folder lists folders first, names as text, and downloads the exact bytes',
    async run({ page, links, shot }) {
      await openDelivery(page, links);
      await page.locator('h1.project').filter({ hasText: '婚礼 <b>客片</b>' }).waitFor();
      assert.equal(await page.locator('h1.project b').count(), 0, 'the project name is text');
      const names = await page.locator('.entry').evaluateAll((rows) => rows.map((r) => r.querySelector('.folder, .file-name').textContent));
      // Folders first, then names by character code.
      assert.deepEqual(names, ['精修 全部', hostileName, '大图.svg', '照片 1.jpg', '说明 notes.txt']);
      assert.equal(await page.locator('.entries img').count(), 0, 'the hostile name made no element');
      assert.equal(await page.locator('.crumb').first().textContent(), '交付 成片');
      await shot('deliver desktop root');
      for (const name of ['照片 1.jpg', hostileName]) {
        const row = page.locator('.entry').filter({ has: page.getByText(name, { exact: true }) });
        const { bytes, name: suggested } = await downloadedBytes(page, row.locator('a.download'));
        // The browser replaces characters that no file name may hold.
        assert.equal(suggested, name.replace(/[<>]/g, '_'));
        assert.ok(bytes.equals(readFileSync(path.join(links.deliveryRoot, name))), `${name}: the bytes of the file`);
      }
    },
  },
  {
    name: 'a folder opens by its breadcrumb, pages of 80 load with 加载更多',
    async run({ page, links, shot }) {
      await openDelivery(page, links);
      await page.locator('.folder').click();
      await page.locator('.crumb').nth(1).filter({ hasText: '精修 全部' }).waitFor();
      await page.locator('.entry').nth(79).waitFor();
      assert.equal(await page.locator('.entry').count(), 80);
      await page.locator('.more').click();
      await page.locator('.entry').nth(84).waitFor();
      assert.equal(await page.locator('.entry').count(), 85);
      assert.ok(await page.locator('.more').isHidden(), 'nothing more to load');
      assert.equal(await page.locator('.entry .file-name').last().textContent(), 'p085.jpg');
      await shot('deliver desktop folder page two');
      await page.locator('.crumb').first().click();
      await page.locator('.entry').filter({ hasText: '照片 1.jpg' }).waitFor();
      assert.equal(await page.locator('.entry').count(), 5);
    },
  },
  {
    name: 'previews show images reduced by the engine; a too-large one says so and a text file offers none',
    async run({ page, links, shot }) {
      await openDelivery(page, links);
      await page.getByRole('button', { name: '照片 1.jpg' }).click();
      const preview = page.locator('.overlay.preview');
      await page.waitForFunction(() => {
        const img = document.querySelector('.overlay.preview img.large');
        return img && img.complete && img.naturalWidth > 0;
      });
      const size = await preview.locator('img.large').evaluate((img) => [img.naturalWidth, img.naturalHeight]);
      assert.deepEqual(size, [512, 341], 'the engine reduced it to 512 on the long side');
      await shot('deliver desktop preview');
      await preview.locator('.overlay-bar .close').click();
      await page.getByRole('button', { name: '大图.svg' }).click();
      await preview.locator('.message').filter({ hasText: '文件过大，无法预览，请直接下载' }).waitFor();
      assert.ok(await preview.locator('a.download').isVisible());
      await preview.locator('.overlay-bar .close').click();
      const text = page.locator('.entry').filter({ hasText: '说明 notes.txt' });
      assert.equal(await text.locator('button').count(), 0, 'a text file has no preview');
    },
  },
  {
    name: 'a wrong delivery token shows the invalid-link text',
    async run({ page, links }) {
      const url = new URL(links.deliver);
      url.searchParams.set('t', 'wrong');
      await page.goto(url.toString());
      await page.locator('.message').filter({ hasText: '链接无效或已过期' }).waitFor();
    },
  },
  {
    name: 'no folder chosen yet and a folder gone show their own texts',
    async run({ page, harness, links }) {
      const cases = [['', '摄影师尚未选择交付文件夹'], [path.join(links.deliveryRoot, '已删除'), '交付文件夹已不存在，请联系摄影师']];
      for (const [root, text] of cases) {
        await harness.send({ cmd: 'deliveryRoot', path: root });
        await page.goto(links.deliver);
        await page.locator('.message').filter({ hasText: text }).waitFor();
        assert.equal(await page.locator('.entry').count(), 0, text);
      }
    },
  },
  {
    name: 'on a phone the delivery list fits 390 px',
    viewport: 'phone',
    async run({ page, links, shot }) {
      await openDelivery(page, links);
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 390, `no sideways scrolling: ${width}`);
      const download = await page.locator('a.download').first().boundingBox();
      assert.ok(download.height >= 44);
      await shot('deliver phone root');
    },
  },
];
