// What the end-to-end tests do on the workbench's pages, as a teacher would.

import { HOME_LOCK_MS } from '../../../web/shared/touch.mjs';

// The stand-in's demo word banks as the hub lists them.
export const DEMO_BANKS = [
  ['三年级上 Unit 1 水果', '10 个单词'],
  ['Animals 动物', '12 个单词'],
  ['Colours 颜色', '10 个单词'],
];

// Taps keypad keys one after the other at a pace the press lock lets through,
// each tap checked on the display. `keys`: a string of digits, or key names.
export async function pressKeys(page, keys) {
  for (const key of typeof keys === 'string' ? Array.from(keys) : keys) {
    await page.waitForTimeout(HOME_LOCK_MS + 40);
    const before = await page.locator('#pin-display').textContent();
    await page.locator(`.key[data-key="${key}"]`).click();
    await page.waitForFunction((old) => document.getElementById('pin-display').textContent !== old, before);
  }
}

// The hub's bank list once it has been read: [name, word count] per bank, or
// the note shown instead of banks.
export async function hubBanks(page) {
  await page.waitForFunction(() => {
    const note = document.querySelector('#bank-list .bank-note');
    return !note || note.textContent !== '正在读取云端词库…';
  });
  return page.locator('#bank-list li').evaluateAll((items) =>
    items.map((li) => {
      const button = li.querySelector('button');
      if (!button) return li.textContent;
      return [button.querySelector('span').textContent, button.querySelector('small').textContent];
    }));
}

// Counts the alignment page's status polls from now on.
export function countAlignPolls(page) {
  const polls = { count: 0 };
  page.on('response', (r) => {
    if (new URL(r.url()).pathname === '/lumora/desktop/align') polls.count++;
  });
  return polls;
}
