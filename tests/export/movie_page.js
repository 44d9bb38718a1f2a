// Runs the script of a movie page on a stub window, without a browser, and checks what it shows.
// node movie_page.js PAGE MODE WIDTH HEIGHT SCOREWIDTH PAGES DURATION OVERLAP
// MODE "pages": separated pages with the cursor; "strip": a continuous strip.
'use strict';
const fs = require('fs');
const vm = require('vm');

const [page, mode, width, height, scoreWidth, pages, duration, overlap] = process.argv.slice(2);
const W = Number(width), H = Number(height), SW = Number(scoreWidth);
const N = Number(pages), D = Number(duration), V = Number(overlap);
const html = fs.readFileSync(page, 'utf8');
let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.error('FAIL: ' + what);
  }
}

const scripts = [...html.matchAll(/<script[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
check(scripts.length === 1, 'one inline script');
check(!html.includes('$_'), 'no placeholder left');
for (const m of html.matchAll(/\b(?:src|href)\s*=\s*"([^"]*)"/g)) {
  const name = m[1];
  check(!/^[a-z]+:/i.test(name) && !name.startsWith('/') && !name.includes('..'),
        'names only files of the folder: ' + name);
}

function element(id) {
  const listeners = {};
  return {
    id, style: {}, children: [], src: '', width: 0, height: 0, currentTime: 0, paused: true,
    addEventListener(type, fn) { (listeners[type] = listeners[type] || []).push(fn); },
    appendChild(child) { this.children.push(child); },
    fire(type) { (listeners[type] || []).forEach((fn) => fn()); },
  };
}

function load(hash) {
  const elements = {};
  for (const id of ['view', 'page', 'strip', 'cursor', 'sound']) elements[id] = element(id);
  let touched = 0;
  const document = {
    getElementById(id) { touched += 1; return elements[id] || null; },
    createElement() { touched += 1; return element(''); },
  };
  const listeners = {};
  const window = {
    document, location: { hash },
    addEventListener(type, fn) { (listeners[type] = listeners[type] || []).push(fn); },
  };
  vm.runInNewContext(scripts[0], { window });
  (listeners.load || []).forEach((fn) => fn());
  const touchedAtLoad = touched;
  const at = (t) => {
    elements.sound.currentTime = t;
    elements.sound.fire('timeupdate');
    check(touched === touchedAtLoad, 'the document is touched only on load');
    return elements;
  };
  return { elements, at };
}

const start = (k) => (k - 1) * (1 - V) * D;
const name = (k) => 'images/img' + String(k).padStart(4, '0') + '.';
const near = (px, expected) => Math.abs(parseFloat(px) - expected) <= 1;

if (mode === 'pages') {
  const first = load('');
  check(first.elements.page.src.startsWith(name(1)), 'page 1 at load: ' + first.elements.page.src);
  check(first.elements.page.width === W && first.elements.page.height === H,
        'picture size ' + first.elements.page.width + 'x' + first.elements.page.height);
  const t = start(2) + 0.4 * D;
  const second = load('#t=' + t);
  check(second.elements.page.src.startsWith(name(2)), 'page 2 from #t=: ' + second.elements.page.src);
  check(second.elements.sound.currentTime === t, 'the sound starts at #t=');
  check(second.elements.cursor.style.display === 'block', 'the cursor shows');
  check(near(second.elements.cursor.style.left, 0.4 * SW),
        'cursor at ' + second.elements.cursor.style.left + ', expected ' + 0.4 * SW);
  for (let k = 1; k <= N; ++k) {
    const shown = first.at(start(k)).page.src;
    check(shown.startsWith(name(k)), 'page ' + k + ' from its start: ' + shown);
    if (k > 1) {
      const before = first.at(start(k) - 0.001).page.src;
      check(before.startsWith(name(k - 1)), 'page ' + (k - 1) + ' just before ' + k + ': ' + before);
    }
  }
  check(first.at(N * D * 4).page.src.startsWith(name(N)), 'the last page after the end');
} else if (mode === 'strip') {
  const t = 1.25 * D;
  const strip = load('#t=' + t);
  check(strip.elements.strip.children.length === N, 'a picture a page in the strip');
  strip.elements.strip.children.forEach((img, i) => {
    check(img.src.startsWith(name(i + 1)) && img.style.left === i * W + 'px',
          'strip picture ' + (i + 1));
  });
  const offset = Math.max(0, Math.min((N - 1) * W, t / D * W - W / 2));
  check(strip.elements.strip.style.transform === 'translateX(' + -offset + 'px)',
        'strip offset ' + strip.elements.strip.style.transform + ', expected ' + -offset);
  check(near(strip.elements.cursor.style.left, t / D * W - offset), 'strip cursor');
  const end = strip.at(N * D);
  check(end.strip.style.transform === 'translateX(' + -((N - 1) * W) + 'px)', 'strip end');
} else {
  check(false, 'unknown mode ' + mode);
}
process.exit(failures === 0 ? 0 : 1);
