import { installFit } from '../../shared/fit.mjs';
import { bindFullscreenButton } from '../../shared/fullscreen.mjs';
import { ICONS } from '../../shared/icons.mjs';
import { deleteBank, fetchBanks, saveBank } from '../../shared/wordbank.mjs';
import { UPLOAD_MESSAGES, deleteMessage, saveMessage, saveTarget, wordCount } from './upload.mjs';
import { checkImportFile, checkName, fileBaseName, pairsToText, parseWordList } from './wordlist.mjs';

const $ = (id) => document.getElementById(id);
const list = $('bank-list');
const nameInput = $('bank-name');
const wordsInput = $('bank-words');
const fileInput = $('bank-file');
const saveButton = $('save-bank');
const deleteButton = $('delete-bank');
const message = $('panel-message');

for (const holder of document.querySelectorAll('[data-icon]')) holder.innerHTML = ICONS[holder.dataset.icon] || '';
installFit($('stage'));
bindFullscreenButton($('fullscreen'));

const state = {
  banks: [],
  selectedId: null,
  busy: false,
};

function say(text, kind = '') {
  message.textContent = text;
  message.className = `panel-message ${kind}`.trim();
}

function note(text, kind = '') {
  const item = document.createElement('li');
  item.className = `bank-note ${kind}`.trim();
  item.textContent = text;
  list.replaceChildren(item);
}

function renderList() {
  if (state.banks.length === 0) {
    note(UPLOAD_MESSAGES.listEmpty);
    return;
  }
  const items = state.banks.map((bank) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.setAttribute('aria-pressed', String(bank.id === state.selectedId));
    const name = document.createElement('span');
    name.textContent = bank.name;
    const count = document.createElement('small');
    count.textContent = wordCount(bank);
    button.append(name, count);
    button.addEventListener('click', () => pick(bank));
    item.append(button);
    return item;
  });
  list.replaceChildren(...items);
  list.querySelector('[aria-pressed="true"]')?.scrollIntoView({ block: 'nearest' });
}

function renderButtons() {
  deleteButton.disabled = state.busy || state.selectedId === null;
  saveButton.disabled = state.busy;
}

function pick(bank) {
  state.selectedId = bank.id;
  nameInput.value = bank.name;
  wordsInput.value = pairsToText(bank.words);
  wordsInput.scrollTop = 0;
  say(`正在编辑「${bank.name}」，改好后保存即可替换云端词库。`);
  renderList();
  renderButtons();
}

function startNew() {
  state.selectedId = null;
  nameInput.value = '';
  wordsInput.value = '';
  fileInput.value = '';
  say('新词库：填写名称和词表，或导入 .txt .csv .tsv 文件。');
  renderList();
  renderButtons();
}

async function loadBanks() {
  try {
    state.banks = await fetchBanks(fetch, { requireChinese: true });
  } catch {
    state.banks = [];
    note(UPLOAD_MESSAGES.listUnreadable, 'error');
    return;
  }
  if (!state.banks.some((bank) => bank.id === state.selectedId)) state.selectedId = null;
  renderList();
  renderButtons();
}

async function save(event) {
  event.preventDefault();
  if (state.busy) return;
  const parsed = parseWordList(wordsInput.value);
  if (!parsed.ok) return say(parsed.message, 'error');
  const name = checkName(nameInput.value);
  if (!name.ok) return say(name.message, 'error');
  const target = saveTarget(state.banks, state.selectedId, name.name);
  state.busy = true;
  renderButtons();
  say('正在保存…');
  const outcome = await saveBank(fetch, {
    name: name.name,
    words: parsed.pairs,
    id: target ? target.id : undefined,
    revision: target ? target.revision : undefined,
  });
  state.busy = false;
  say(saveMessage(outcome), outcome.ok ? 'ok' : 'error');
  if (outcome.ok) {
    state.selectedId = outcome.id;
    await loadBanks();
  }
  renderButtons();
}

function confirmDelete(bank) {
  return new Promise((resolve) => {
    const box = $('confirm');
    $('confirm-text').textContent = `确定要从云端删除词库「${bank.name}」吗？删除后各单词游戏都不能再选用它。`;
    box.hidden = false;
    const done = (answer) => {
      box.hidden = true;
      $('confirm-yes').onclick = null;
      $('confirm-no').onclick = null;
      resolve(answer);
    };
    $('confirm-yes').onclick = () => done(true);
    $('confirm-no').onclick = () => done(false);
  });
}

async function remove() {
  const bank = state.banks.find((candidate) => candidate.id === state.selectedId);
  if (!bank || state.busy) return;
  if (!(await confirmDelete(bank))) return;
  state.busy = true;
  renderButtons();
  say('正在删除…');
  const outcome = await deleteBank(fetch, bank.id);
  state.busy = false;
  if (outcome.ok) {
    state.selectedId = null;
    nameInput.value = '';
    wordsInput.value = '';
    await loadBanks();
  }
  say(deleteMessage(outcome), outcome.ok ? 'ok' : 'error');
  renderButtons();
}

async function importFile() {
  const file = fileInput.files && fileInput.files[0];
  fileInput.value = '';
  if (!file) return;
  const check = checkImportFile(file.name, file.size);
  if (!check.ok) return say(check.message, 'error');
  let text;
  try {
    text = await file.text();
  } catch {
    return say('文件读取失败，请重新选择。', 'error');
  }
  wordsInput.value = text.replace(/^\uFEFF/, '');
  if (!nameInput.value.trim()) nameInput.value = fileBaseName(file.name);
  const parsed = parseWordList(wordsInput.value);
  say(parsed.ok ? `已导入「${file.name}」：${parsed.pairs.length} 组，确认无误后保存。` : parsed.message, parsed.ok ? '' : 'error');
}

$('bank-form').addEventListener('submit', save);
deleteButton.addEventListener('click', remove);
$('new-bank').addEventListener('click', startNew);
fileInput.addEventListener('change', importFile);
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && !$('confirm').hidden) $('confirm-no').click();
});

renderButtons();
loadBanks();
