// The full-screen button: the first press asks for full screen on the whole
// document, the next one leaves it. A refused request changes nothing.

export function fullscreenElement(doc) {
  return doc.fullscreenElement || doc.webkitFullscreenElement || null;
}

// Resolves to true when the document is (or is about to be) in full screen.
export async function toggleFullscreen(doc = document) {
  try {
    if (fullscreenElement(doc)) {
      const exit = doc.exitFullscreen || doc.webkitExitFullscreen;
      if (exit) await exit.call(doc);
      return false;
    }
    const root = doc.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return false;
    await request.call(root);
    return true;
  } catch {
    return Boolean(fullscreenElement(doc));
  }
}

// Wires a button; the click stops here so that no page-wide handler asks for
// full screen again right after the button left it.
export function bindFullscreenButton(button, doc = document) {
  const label = () => {
    button.classList.toggle('is-on', Boolean(fullscreenElement(doc)));
  };
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    toggleFullscreen(doc).then(label);
  });
  for (const name of ['fullscreenchange', 'webkitfullscreenchange']) doc.addEventListener(name, label);
  label();
}
