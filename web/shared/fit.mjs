// Fits a page's content box to the window: scaled down (never up) and centred,
// so that the whole page shows on any classroom screen without scrolling.

const FALLBACK_WIDTH = 1024;
const FALLBACK_HEIGHT = 768;
const MIN_SCALE = 0.4;

export function computeFit(windowWidth, windowHeight, contentWidth, contentHeight) {
  const width = windowWidth > 0 ? windowWidth : FALLBACK_WIDTH;
  const height = windowHeight > 0 ? windowHeight : FALLBACK_HEIGHT;
  let scale = Math.min(width / contentWidth, height / contentHeight);
  if (!Number.isFinite(scale)) scale = 1;
  scale = Math.min(1, Math.max(MIN_SCALE, scale));
  if (!(scale < 0.999)) return { scaled: false, scale: 1, x: 0, y: 0 };
  return {
    scaled: true,
    scale,
    x: Math.round((width - contentWidth * scale) / 2),
    y: Math.round((height - contentHeight * scale) / 2),
  };
}

// Keeps `stage` fitted; returns a function that fits again (after a view change).
// The stylesheet positions `.fit-scaled` at the top left with its origin there.
export function installFit(stage, win = window) {
  const fit = () => {
    stage.classList.remove('fit-scaled');
    stage.style.transform = '';
    const width = Math.max(stage.offsetWidth, stage.scrollWidth);
    const height = Math.max(stage.offsetHeight, stage.scrollHeight);
    const result = computeFit(win.innerWidth, win.innerHeight, width, height);
    if (result.scaled) {
      stage.classList.add('fit-scaled');
      stage.style.transform = `translate(${result.x}px, ${result.y}px) scale(${result.scale})`;
    }
  };
  for (const name of ['resize', 'orientationchange']) win.addEventListener(name, fit);
  for (const name of ['fullscreenchange', 'webkitfullscreenchange']) win.document.addEventListener(name, fit);
  if (win.document.fonts && win.document.fonts.ready) win.document.fonts.ready.then(fit, () => {});
  fit();
  return fit;
}
