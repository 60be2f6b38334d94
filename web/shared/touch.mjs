// Buttons that answer on touch start or mouse down, so a tap on a big board
// reacts at once, with a short lock against the double taps that boards produce.

export const HOME_LOCK_MS = 260;
export const GAME_LOCK_MS = 180;

// A lock shared by a group of buttons: true when a press may go through.
export function createPressLock(ms, now = () => Date.now()) {
  let until = -Infinity;
  return () => {
    const t = now();
    if (t < until) return false;
    until = t + ms;
    return true;
  };
}

export function onPress(element, handler, lock) {
  const press = (event) => {
    if (lock()) handler(event);
  };
  element.addEventListener(
    'touchstart',
    (event) => {
      // No mouse events or click are emulated after this, so nothing fires twice.
      event.preventDefault();
      press(event);
    },
    { passive: false },
  );
  element.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    // Keeps the focus (and the on-screen keyboard) where it is.
    event.preventDefault();
    press(event);
  });
  element.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    press(event);
  });
}
