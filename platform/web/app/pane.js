// A drawing surface of a window: the program's drawing commands on a canvas.
import { cssColor, cssFont } from './look.js';

export function createPane() {
  const el = document.createElement('div');
  el.className = 'pane';
  const canvas = document.createElement('canvas');
  el.append(canvas);
  return el;
}

export function updatePane(el, pane) {
  const [x, y, w, h] = pane.rect;
  Object.assign(el.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
  el.dataset.pane = pane.id;
  const key = JSON.stringify([pane.rect, pane.bg, pane.draw]);
  if (el.dataset.drawn === key) return;
  el.dataset.drawn = key;
  const canvas = el.firstChild;
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(w * ratio));
  canvas.height = Math.max(1, Math.round(h * ratio));
  canvas.style.width = `${w}px`;
  canvas.style.height = `${h}px`;
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.fillStyle = cssColor(pane.bg);
  g.fillRect(0, 0, w, h);
  g.textBaseline = 'top';
  for (const d of pane.draw) draw(g, d);
  // The words on the canvas, for screen readers and for finding them in the page.
  canvas.textContent = pane.draw.filter((d) => d[0] === 'text').map((d) => d[8]).join(' ');
}

function draw(g, d) {
  const [type, x1, y1, x2, y2, color] = d;
  if (type === 'fill') {
    g.fillStyle = cssColor(color);
    g.fillRect(x1, y1, x2 - x1, y2 - y1);
  } else if (type === 'line') {
    g.fillStyle = cssColor(color);
    // One-pixel lines on whole pixels; the end point is not drawn.
    if (y1 === y2) g.fillRect(Math.min(x1, x2), y1, Math.abs(x2 - x1), 1);
    else if (x1 === x2) g.fillRect(x1, Math.min(y1, y2), 1, Math.abs(y2 - y1));
    else {
      g.strokeStyle = cssColor(color);
      g.beginPath();
      g.moveTo(x1 + 0.5, y1 + 0.5);
      g.lineTo(x2 + 0.5, y2 + 0.5);
      g.stroke();
    }
  } else if (type === 'text') {
    const [, , , , , , back, font, text] = d;
    g.font = cssFont(font);
    g.fillStyle = cssColor(back);
    g.fillRect(x1, y1, Math.max(font.cw * text.length, g.measureText(text).width), font.height);
    g.fillStyle = cssColor(color);
    g.fillText(text, x1, y1 + Math.max(0, (font.height - font.height * 0.9) / 2));
  }
}
