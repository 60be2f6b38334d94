// The upload panel's decisions that need no DOM: which cloud bank a save replaces,
// and what the teacher reads after a save or a delete.

export const UPLOAD_MESSAGES = {
  saved: '已保存到共用课堂词库，各单词游戏都可以选用。',
  saveFailed: '云端保存失败',
  deleted: '词库已从云端删除。',
  deleteFailed: '删除失败',
  loginFirst: '请先返回工作台登录，再上传词库。',
  listUnreadable: '课堂词库暂时无法读取，请稍后重试。',
  listEmpty: '云端还没有词库。在下方填写词表并保存，就会出现在这里。',
};

// The bank a save replaces: the one picked in the panel, else the one whose name
// matches the new name without regard to case; null for a new bank.
export function saveTarget(banks, selectedId, name) {
  const picked = selectedId === null || selectedId === undefined ? undefined : banks.find((bank) => bank.id === selectedId);
  const wanted = name.trim().toLowerCase();
  const bank = picked || banks.find((candidate) => candidate.name.trim().toLowerCase() === wanted);
  return bank ? { id: bank.id, revision: bank.revision } : null;
}

function failure(outcome, fallback) {
  if (outcome.status === 401) return UPLOAD_MESSAGES.loginFirst;
  return outcome.error || fallback;
}

export function saveMessage(outcome) {
  return outcome.ok ? UPLOAD_MESSAGES.saved : failure(outcome, UPLOAD_MESSAGES.saveFailed);
}

export function deleteMessage(outcome) {
  return outcome.ok ? UPLOAD_MESSAGES.deleted : failure(outcome, UPLOAD_MESSAGES.deleteFailed);
}

export function wordCount(bank) {
  return `${bank.words.length} 个单词`;
}
