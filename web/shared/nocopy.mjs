// The games' no-copy guard: children at the board must not select, copy, drag or
// open menus on the answers. Applied to the page and to same-origin frames, once
// at load and again a little later for frames that finish loading afterwards.

export const NO_COPY_STYLE_ID = 'lumora-no-copy';
export const NO_COPY_CSS =
  '*,*::before,*::after,input,textarea,select{-webkit-user-select:none!important;user-select:none!important;-webkit-touch-callout:none!important}';
export const GUARDED_EVENTS = ['contextmenu', 'copy', 'cut', 'paste', 'dragstart', 'selectstart'];
const SECOND_SWEEP_MS = 800;

function cancel(event) {
  event.preventDefault();
}

function addStyle(doc) {
  if (doc.getElementById(NO_COPY_STYLE_ID)) return;
  const style = doc.createElement('style');
  style.id = NO_COPY_STYLE_ID;
  style.textContent = NO_COPY_CSS;
  (doc.head || doc.documentElement).appendChild(style);
}

export function installNoCopy(win = window) {
  if (win.__lumoraNoCopy) return;
  win.__lumoraNoCopy = true;
  const guarded = new WeakSet();
  const guard = (doc) => {
    if (!doc || guarded.has(doc)) return;
    guarded.add(doc);
    addStyle(doc);
    for (const name of GUARDED_EVENTS) doc.addEventListener(name, cancel, true);
  };
  const sweep = () => {
    guard(win.document);
    for (const frame of win.document.querySelectorAll('iframe, frame')) {
      try {
        guard(frame.contentDocument);
      } catch {
        // another origin: not ours to guard
      }
    }
  };
  sweep();
  win.setTimeout(sweep, SECOND_SWEEP_MS);
}
