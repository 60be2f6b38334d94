// Screenshots of the built pages through the stand-in, at the two classroom screen
// sizes, into a folder outside the repository (default /tmp/corvane-shots).
//
//   node tools/shoot.mjs [folder]

import { mkdirSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { STANDIN_PASSWORD, startStandin } from './standin.mjs';

const out = process.argv[2] || '/tmp/corvane-shots';
mkdirSync(out, { recursive: true });

const sampleBanks = [
  { id: 'b1', name: '三年级上 Unit 1', revision: 3, words: [['apple', '苹果'], ['banana', '香蕉'], ['orange', '橙子'], ['pear', '梨'], ['grape', '葡萄']] },
  { id: 'b2', name: 'Colours 颜色', revision: 1, words: [{ en: 'red', zh: '红色' }, { en: 'blue', zh: '蓝色' }, { en: 'green', zh: '绿色' }, { en: 'yellow', zh: '黄色' }] },
  { id: 7, name: 'Animals', revision: 2, items: [['cat', '猫'], ['dog', '狗'], ['bird', '鸟'], ['fish', '鱼'], ['rabbit', '兔子'], ['tiger', '老虎']] },
];

const { server, origin } = await startStandin({ banks: sampleBanks });
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  for (const [w, h] of [[1920, 1080], [1024, 768]]) {
    const context = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await context.newPage();
    const shot = async (name) => {
      await page.waitForTimeout(300);
      await page.screenshot({ path: `${out}/${name}-${w}x${h}.png` });
    };
    await page.goto(`${origin}/lumora/?error=1`);
    await page.locator('#view-login').waitFor();
    await page.locator('.key[data-key="2"]').dispatchEvent('mousedown', { button: 0 });
    await shot('home-login');
    await page.goto(`${origin}/lumora/`);
    await page.locator('#view-login').waitFor();
    for (const digit of STANDIN_PASSWORD) {
      await page.locator(`.key[data-key="${digit}"]`).dispatchEvent('mousedown', { button: 0 });
      await page.waitForTimeout(300);
    }
    await page.locator('#login-button').click();
    await page.locator('#view-dashboard').waitFor();
    await shot('home-dashboard');
    await page.goto(`${origin}/lumora/danci/`);
    await page.locator('.bank-list button').first().waitFor();
    await page.locator('.bank-list button').first().click();
    await shot('hub');
    await page.locator('#delete-bank').click();
    await shot('hub-confirm');
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${out}`);
