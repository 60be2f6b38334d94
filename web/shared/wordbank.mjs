// The shared classroom word bank: reading the cloud list in either answer form,
// and the raw outcome of saving or deleting a bank. Free of the DOM so that every
// game reads banks the same way and node can test it.

const BANK_MEMBERS = ['categories', 'data', 'list'];
const PAIR_MEMBERS = ['words', 'items', 'list'];
const ENGLISH_KEYS = ['en', 'english', 'word'];
const CHINESE_KEYS = ['zh', 'chinese', 'meaning'];

export const CATEGORIES_URL = '/api/categories';

function side(value) {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

function firstSide(raw, keys) {
  for (const key of keys) {
    const value = side(raw[key]);
    if (value) return value;
  }
  return '';
}

// The array of banks inside an answer: the answer itself, or the first of its
// members that is a non-empty array.
export function bankArray(answer) {
  if (Array.isArray(answer)) return answer;
  if (answer && typeof answer === 'object') {
    for (const key of BANK_MEMBERS) {
      const value = answer[key];
      if (Array.isArray(value) && value.length > 0) return value;
    }
  }
  return [];
}

// One pair as [english, chinese], both trimmed; empty strings where a side is missing.
export function readPair(raw) {
  if (Array.isArray(raw)) return [side(raw[0]), side(raw[1])];
  if (raw && typeof raw === 'object') return [firstSide(raw, ENGLISH_KEYS), firstSide(raw, CHINESE_KEYS)];
  return ['', ''];
}

// Pairs without English go, and so (when asked) do pairs without Chinese; a repeated
// English word, compared in lower case, keeps its first pair.
export function cleanPairs(rawPairs, { requireChinese = false } = {}) {
  const seen = new Set();
  const pairs = [];
  for (const raw of rawPairs) {
    const [en, zh] = readPair(raw);
    if (!en || (requireChinese && !zh)) continue;
    const key = en.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    pairs.push([en, zh]);
  }
  return pairs;
}

function bankId(value) {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && value !== '') return value;
  return null;
}

// The banks of a GET /api/categories answer as { id, name, words, revision }.
// Banks without a pair list, or left without pairs, are skipped; the index used
// for the fallback id and name is the bank's place in the answer.
export function readBanks(answer, { requireChinese = false } = {}) {
  const banks = [];
  bankArray(answer).forEach((raw, index) => {
    if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return;
    const source = PAIR_MEMBERS.map((key) => raw[key]).find(Array.isArray);
    if (!source) return;
    const words = cleanPairs(source, { requireChinese });
    if (words.length === 0) return;
    const id = bankId(raw.id);
    banks.push({
      id: id === null ? `c-${index}` : id,
      name: side(raw.name) || `词库 ${index + 1}`,
      words,
      revision: typeof raw.revision === 'number' && Number.isFinite(raw.revision) ? raw.revision : 1,
    });
  });
  return banks;
}

// Reads the cloud list; throws when it cannot be read (network, status, JSON).
export async function fetchBanks(fetchImpl, options = {}) {
  const response = await fetchImpl(CATEGORIES_URL, {
    credentials: 'same-origin',
    headers: { Accept: 'application/json' },
  });
  if (!response.ok) throw new Error(`status ${response.status}`);
  return readBanks(await response.json(), options);
}

async function jsonOf(response) {
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

function errorText(body) {
  return body && typeof body === 'object' && typeof body.error === 'string' && body.error.trim()
    ? body.error.trim()
    : '';
}

// POST /api/categories. The outcome is { ok: true, id } when the answer is an object
// naming the saved bank, else { ok: false, status, error } (status 0: nothing came back).
export async function saveBank(fetchImpl, { name, words, id, revision }) {
  const body = { name, words };
  if (id !== undefined && id !== null) {
    body.id = id;
    body.revision = revision;
  }
  let response;
  try {
    response = await fetchImpl(CATEGORIES_URL, {
      method: 'POST',
      credentials: 'same-origin',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify(body),
    });
  } catch {
    return { ok: false, status: 0, error: '' };
  }
  const answer = await jsonOf(response);
  const savedId = answer && typeof answer === 'object' && !Array.isArray(answer) ? bankId(answer.id) : null;
  if (response.ok && savedId !== null) return { ok: true, id: savedId };
  return { ok: false, status: response.status, error: errorText(answer) };
}

// DELETE /api/categories/<id>. Any JSON in a successful answer counts as done.
export async function deleteBank(fetchImpl, id) {
  let response;
  try {
    response = await fetchImpl(`${CATEGORIES_URL}/${encodeURIComponent(String(id))}`, {
      method: 'DELETE',
      credentials: 'same-origin',
      headers: { Accept: 'application/json' },
    });
  } catch {
    return { ok: false, status: 0, error: '' };
  }
  const answer = await jsonOf(response);
  if (response.ok && answer !== undefined) return { ok: true };
  return { ok: false, status: response.status, error: errorText(answer) };
}
