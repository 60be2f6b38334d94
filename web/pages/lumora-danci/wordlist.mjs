// The upload panel's rules for a typed or imported word list and the bank name.
// Each check answers { ok: true, ... } or { ok: false, message } with the text shown.

export const MAX_SIDE = 150;
export const MAX_PAIRS = 3000;
export const MIN_PAIRS = 4;
export const MAX_NAME = 50;
export const MAX_FILE_BYTES = 500 * 1024;

export const LIST_MESSAGES = {
  empty: '请先填写或上传词汇，每行一组：英文, 中文。',
  tooFew: '请至少提供 4 个英文单词及 4 个不同的中文词义。',
  tooMany: '词表最多 3000 组。',
  nameMissing: '请先填写词库名称。',
  nameTooLong: '词库名称请不超过 50 字。',
  fileTooLarge: '词表请小于 500 KB。',
  spreadsheet: '请把表格另存为 CSV，或直接复制两列粘贴到上方。',
};

export const badLine = (n) => `第 ${n} 行格式不正确，请使用：apple, 苹果`;
export const longLine = (n) => `第 ${n} 行过长，每项请不超过 150 字`;

const HEADER_WORDS = new Set(['english', 'word', '英文', '单词']);
const QUOTES = [['"', '"'], ["'", "'"], ['“', '”'], ['‘', '’']];
// Tab, comma, Chinese comma, or a dash or equals sign with space before it.
const SEPARATOR = /\t|,|，|\s+[-=]/;
// A pasted array row, optionally ending in the comma of a longer array.
const BRACKETED = /^\[([^,]*),(.*)\],?$/;

const length = (text) => Array.from(text).length;

function unquote(text) {
  let value = text.trim();
  for (const [open, close] of QUOTES) {
    if (value.length >= 2 && value.startsWith(open) && value.endsWith(close)) {
      value = value.slice(open.length, value.length - close.length).trim();
      break;
    }
  }
  return value;
}

function splitLine(line) {
  const bracketed = BRACKETED.exec(line);
  if (bracketed) return [bracketed[1], bracketed[2]];
  const match = SEPARATOR.exec(line);
  if (!match) return [line];
  return [line.slice(0, match.index), line.slice(match.index + match[0].length)];
}

export function parseWordList(input) {
  const text = String(input ?? '').replace(/^\uFEFF/, '').trim();
  if (!text) return { ok: false, message: LIST_MESSAGES.empty };

  const pairs = [];
  const seen = new Set();
  let first = true;
  const lines = text.split(/\r\n|\r|\n/);
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i].trim();
    if (!line) continue;
    const parts = splitLine(line);
    if (parts.length < 2) return { ok: false, message: badLine(i + 1) };
    const en = unquote(parts[0]);
    const zh = unquote(parts[1]);
    if (!en || !zh) return { ok: false, message: badLine(i + 1) };
    if (length(en) > MAX_SIDE || length(zh) > MAX_SIDE) return { ok: false, message: longLine(i + 1) };
    const isHeader = first && HEADER_WORDS.has(en.toLowerCase());
    first = false;
    if (isHeader) continue;
    const key = en.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    pairs.push([en, zh]);
  }

  if (pairs.length < MIN_PAIRS || new Set(pairs.map(([, zh]) => zh)).size < MIN_PAIRS) {
    return { ok: false, message: LIST_MESSAGES.tooFew };
  }
  if (pairs.length > MAX_PAIRS) return { ok: false, message: LIST_MESSAGES.tooMany };
  return { ok: true, pairs };
}

export function checkName(input) {
  const name = String(input ?? '').trim();
  if (!name) return { ok: false, message: LIST_MESSAGES.nameMissing };
  if (length(name) > MAX_NAME) return { ok: false, message: LIST_MESSAGES.nameTooLong };
  return { ok: true, name };
}

export function fileExtension(fileName) {
  const base = String(fileName).split(/[\\/]/).pop();
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(dot).toLowerCase() : '';
}

export function fileBaseName(fileName) {
  const base = String(fileName).split(/[\\/]/).pop();
  const dot = base.lastIndexOf('.');
  return (dot > 0 ? base.slice(0, dot) : base).trim();
}

// Text files are imported; spreadsheets and anything else are refused.
export function checkImportFile(fileName, size) {
  const ext = fileExtension(fileName);
  if (!['.txt', '.csv', '.tsv'].includes(ext)) return { ok: false, message: LIST_MESSAGES.spreadsheet };
  if (size >= MAX_FILE_BYTES) return { ok: false, message: LIST_MESSAGES.fileTooLarge };
  return { ok: true };
}

// A bank's pairs as the editable text of the form, one "english, 中文" a line.
export function pairsToText(pairs) {
  return pairs.map(([en, zh]) => `${en}, ${zh}`).join('\n');
}
