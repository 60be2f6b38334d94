import { installFit } from '../../shared/fit.mjs';
import { bindFullscreenButton } from '../../shared/fullscreen.mjs';
import { ICONS } from '../../shared/icons.mjs';
import { HOME_LOCK_MS, createPressLock, onPress } from '../../shared/touch.mjs';
import { MESSAGES, applyKey, loginMessage, maskPassword, safeNext } from './login.mjs';

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const form = $('login-form');
const password = $('password');
const display = $('pin-display');
const message = $('login-message');
const loginButton = $('login-button');

for (const holder of document.querySelectorAll('[data-icon]')) holder.innerHTML = ICONS[holder.dataset.icon] || '';

const refit = installFit(stage);
const query = new URLSearchParams(location.search);
const next = safeNext(query.get('next'));

function show(view) {
  for (const name of ['wait', 'login', 'dashboard']) $(`view-${name}`).hidden = name !== view;
  stage.dataset.view = view;
  refit();
}

function say(text) {
  message.textContent = text;
}

function render() {
  const value = password.value;
  display.textContent = maskPassword(value);
  display.classList.toggle('empty', value.length === 0);
  // Long passwords shrink so every dot stays inside the box.
  display.style.fontSize = value.length > 8 ? `${Math.max(16, Math.floor(560 / (value.length * 1.3)))}px` : '';
  display.style.letterSpacing = value.length > 8 ? '2px' : '';
}

const lock = createPressLock(HOME_LOCK_MS, () => performance.now());
for (const key of document.querySelectorAll('.key')) {
  onPress(
    key,
    () => {
      password.value = applyKey(password.value, key.dataset.key);
      render();
      key.classList.add('pressed');
      setTimeout(() => key.classList.remove('pressed'), 120);
    },
    lock,
  );
}
password.addEventListener('input', render);

let sending = false;
form.addEventListener('submit', (event) => {
  if (sending) {
    event.preventDefault();
    return;
  }
  if (password.value.length === 0) {
    event.preventDefault();
    say(MESSAGES.emptyPassword);
    return;
  }
  $('next').value = next;
  sending = true;
  loginButton.textContent = MESSAGES.sending;
});

// Coming back through the browser's history must not leave the button waiting.
window.addEventListener('pageshow', (event) => {
  if (!event.persisted) return;
  sending = false;
  loginButton.textContent = '登录';
});

bindFullscreenButton($('fullscreen'));

async function checkLogin() {
  let response;
  try {
    response = await fetch('/lumora/api/me', {
      credentials: 'same-origin',
      cache: 'no-store',
      headers: { Accept: 'application/json' },
    });
  } catch {
    say(loginMessage({ failed: true, query }));
    show('login');
    return;
  }
  if (response.ok) {
    if (next) {
      location.replace(next);
      return;
    }
    show('dashboard');
    return;
  }
  say(loginMessage({ failed: false, query }));
  render();
  show('login');
}

render();
checkLogin();
