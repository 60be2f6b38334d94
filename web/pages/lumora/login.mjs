// What the home page decides without the DOM: where `next` may lead, the keypad's
// editing, the password display and the message of the login view.

export const PASSWORD_MAX = 32;
export const KEY_BACKSPACE = '删除';
export const KEY_CLEAR = '清空';

export const MESSAGES = {
  noConnection: '无法连接登录服务，请检查网络后重试',
  wrongPassword: '密码不正确，请重试',
  notSaved: '登录状态没有保存下来，请改用地址栏带锁的网址再试一次：',
  emptyPassword: '请输入密码',
  sending: '正在登录…',
};

// The page's own address on the classroom site; the workbench strips the origin when it
// serves the page, so the teacher reads the local path.
export const SITE_HOME = 'https://classroom.zeltolumora.com/lumora/';

// Only classroom pages are followed; interfaces, climbs out and other hosts are not.
export function safeNext(value) {
  if (typeof value !== 'string') return '';
  if (!value.startsWith('/lumora/') || value.startsWith('/lumora/api/')) return '';
  if (value.includes('..') || value.includes('//')) return '';
  return value;
}

export function applyKey(value, key, max = PASSWORD_MAX) {
  if (key === KEY_CLEAR) return '';
  if (key === KEY_BACKSPACE) return Array.from(value).slice(0, -1).join('');
  if (/^[0-9]$/.test(key) && value.length < max) return value + key;
  return value;
}

export function maskPassword(value) {
  return value.length === 0 ? '····' : '●'.repeat(Array.from(value).length);
}

// The login view's message after the check through /lumora/api/me.
// `failed`: the request itself failed; `query`: the page's URLSearchParams.
export function loginMessage({ failed, query }) {
  if (failed) return MESSAGES.noConnection;
  if (query.has('error')) return MESSAGES.wrongPassword;
  if (query.has('ok')) return MESSAGES.notSaved + SITE_HOME;
  return '';
}
