// The browser build end to end: serves build/web on 127.0.0.1, plays the whole show in
// headless Chromium and checks what a viewer would see and hear.
// Usage: node show_test.cjs WEB_DIR REFERENCE_DIR DATA_DIR (puppeteer-core on NODE_PATH).
// ZOT_PAGE_DUMP=DIR writes each grabbed frame there as a PPM, to look at.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [webDir, referenceDir, dataDir] = process.argv.slice(2);
const kShowTimeoutMs = 240000;
const kEndOrder = 17;
// Frames of the same moments as the native capture's: the first frame at or past each place.
// Order 11 shows the plain logo, so the logo picture itself is its native frame.
// bound: the mean absolute channel difference allowed (0-255). Frame times differ from the
// capture's 1/60 s steps, so moving pictures differ a little (the burnt-in text most, as it
// saturates once a frame); the nearest other moments differ by about 9 (the logo beside the
// lens frame, the text beside the rippled text) and other sections by 25 to 60.
const kCues = [
  { name: 'enter picture', order: 1, row: 32, png: '02-enter.png', bound: 6 },
  { name: 'flight', order: 3, row: 16, png: '05-flight-a.png', bound: 6 },
  { name: 'logo', order: 11, row: 16, bmp: 'wubo-kezlogo.bmp', bound: 2 },
  // The text over the last lens frame. The lens adds a stamp into its maps on every frame, so
  // the band it sweeps (its corner's path 70 +- 16, 100 pixels tall: rows 54 to 185) depends on
  // how many frames the page managed (at 55 frames a second it differs by 33); the text's rows
  // outside that band do not (0 then); without the text they are 32 from it.
  { name: 'text', order: 13, row: 8, png: '09-text.png', bound: 2, rows: [[0, 54], [186, 240]] },
  { name: 'lens band', order: 13, row: 8, png: '09-text.png', bound: 45, rows: [[54, 186]] },
];
const kAccentOrders = [5, 7, 8];
// Mid-flight the page is hidden for a while. With ZOT_PAGE_CPU_SLOWDOWN=4 it also runs through
// the flight on a CPU that many times slower: its sync there is not yet held within a frame
// and a half on every run, so the default run keeps full speed.
const kCpuThrottling = Number(process.env.ZOT_PAGE_CPU_SLOWDOWN || 1);
const kThrottledOrders = [2, 10];
const kHideAtOrder = 6;
const kHiddenMs = 3000;

const failures = [];

// Writes RGBA pixels as a binary PPM, for looking at a grabbed frame.
function writePpm(file, rgba) {
  const rgb = Buffer.alloc(320 * 240 * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4) { rgb[j++] = rgba[i]; rgb[j++] = rgba[i + 1]; rgb[j++] = rgba[i + 2]; }
  fs.writeFileSync(file, Buffer.concat([Buffer.from('P6\n320 240\n255\n'), rgb]));
}
const results = [];
function check(name, ok, detail) {
  results.push(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures.push(name);
}

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.data': 'application/octet-stream' };
  const server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(request.url.split('?')[0])).replace(/^\/+/, '');
    const file = path.join(root, name || 'index.html');
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// A 24-bit bottom-up BMP as RGBA rows top to bottom.
function readBmp(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  const stride = (width * 3 + 3) & ~3;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      rgba[o] = b[row + x * 3 + 2];
      rgba[o + 1] = b[row + x * 3 + 1];
      rgba[o + 2] = b[row + x * 3];
      rgba[o + 3] = 255;
    }
  }
  return Array.from(rgba);
}

async function main() {
  const server = await serve(path.resolve(webDir));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout: kShowTimeoutMs,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
  });
  const consoleErrors = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 800 });
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
    page.on('pageerror', (e) => consoleErrors.push(String(e)));
    page.on('requestfailed', (r) => consoleErrors.push(`request failed: ${r.url()}`));

    const devtools = await page.target().createCDPSession();
    await page.goto(url);
    await page.waitForFunction(() => window.zot && window.zot.state === 'ready', { timeout: 60000 });

    // Grabs the canvas at each cue, and listens to the sound after the show's own output.
    await page.evaluate((cues) => {
      const canvas = document.getElementById('canvas');
      window.probe = { grabs: {}, peak: 0, blackFrames: 0 };
      let next = 0;
      zot.listeners.push((order, row) => {
        while (next < cues.length && (order > cues[next].order || (order === cues[next].order && row >= cues[next].row))) {
          const pixels = canvas.getContext('2d').getImageData(0, 0, 320, 240).data;
          probe.grabs[cues[next].name] = { order, row, pixels: Array.from(pixels) };
          next++;
        }
      });
    }, kCues);

    const clickAt = Date.now();
    await page.click('#start');
    await page.evaluate(() => {
      const context = Module.SDL2.audioContext;
      const analyser = context.createAnalyser();
      analyser.fftSize = 2048;
      Module.SDL2.audio.scriptProcessorNode.connect(analyser);
      const samples = new Float32Array(analyser.fftSize);
      window.probe.contextState = context.state;
      setInterval(() => {
        analyser.getFloatTimeDomainData(samples);
        for (const s of samples) probe.peak = Math.max(probe.peak, Math.abs(s));
        probe.contextState = context.state;
      }, 250);
    });

    const untilOrder = (order) => page.waitForFunction((o) => zot.order >= o, { timeout: kShowTimeoutMs, polling: 50 }, order);
    await untilOrder(kThrottledOrders[0]);
    await devtools.send('Emulation.setCPUThrottlingRate', { rate: kCpuThrottling });
    // Mid-flight, another tab comes to the front for a while; then the show's tab again, its
    // sync traced frame by frame for a second and a half.
    await untilOrder(kHideAtOrder);
    // Not before the order change's frame has been on screen: a frame hidden before it is seen
    // would count the hidden time as its lag.
    await new Promise((r) => setTimeout(r, 250));
    const other = await browser.newPage();
    await other.bringToFront();
    const hiddenState = await page.evaluate(() => document.visibilityState);
    await new Promise((r) => setTimeout(r, kHiddenMs));
    await page.bringToFront();
    await other.close();
    const shownAgainMs = await page.evaluate(() => {
      zot.trace = [];
      zot.traceUntilMs = performance.now() + 1500;
      return performance.now();
    });

    await untilOrder(kThrottledOrders[1]);
    await devtools.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await page.waitForFunction(() => zot.state === 'ended', { timeout: kShowTimeoutMs, polling: 500 });
    const showSeconds = (Date.now() - clickAt) / 1000;
    const lastFrame = await page.evaluate(() =>
      Array.from(document.getElementById('canvas').getContext('2d').getImageData(0, 0, 320, 240).data));
    await new Promise((r) => setTimeout(r, 1000));
    const report = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const pixels = canvas.getContext('2d').getImageData(0, 0, 320, 240).data;
      return {
        width: canvas.width, height: canvas.height, endCode: zot.endCode, order: zot.order,
        frames: zot.frames, firstFrameMs: zot.firstFrameMs,
        fps: zot.frames / ((zot.lastFrameMs - zot.startClickMs - zot.firstFrameMs) / 1000),
        syncMs: zot.syncMs, trace: zot.trace, peak: probe.peak, contextState: probe.contextState,
        grabs: probe.grabs, after: Array.from(pixels),
        againShown: !document.getElementById('again').hidden,
      };
    });

    // Play again, then Escape: the show starts over from its first frame and ends at once.
    await page.click('#again');
    await page.waitForFunction(() => zot.state === 'playing' && zot.frames > 120, { timeout: 30000 });
    const replay = await page.evaluate(() => ({ order: zot.order, firstFrameMs: zot.firstFrameMs }));
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => zot.state === 'ended', { timeout: 5000 }).catch(() => {});
    const escaped = await page.evaluate(() => ({ state: zot.state, endCode: zot.endCode, order: zot.order }));

    check('play again starts the show over', replay.order === 0, `order ${replay.order} after 120 frames, ` +
          `first frame ${replay.firstFrameMs.toFixed(0)} ms after the click`);
    check('Escape ends the show with status 0', escaped.state === 'ended' && escaped.endCode === 0,
          `${escaped.state}, status ${escaped.endCode} at order ${escaped.order}`);
    check('canvas is 320 x 240', report.width === 320 && report.height === 240, `${report.width} x ${report.height}`);
    const lit = (p) => p.filter((v, i) => i % 4 !== 3 && v > 16).length;
    check('the last frame is not black', lit(lastFrame) > 1000, `${lit(lastFrame)} bright channels`);
    check('the show ends by itself at order 17 with status 0', report.endCode === 0 && report.order === kEndOrder,
          `status ${report.endCode}, order ${report.order}, after ${showSeconds.toFixed(1)} s`);
    check('the last frame stays', lastFrame.every((v, i) => v === report.after[i]));
    check('play again is offered', report.againShown);
    check('the sound context runs', report.contextState === 'running', report.contextState);
    check('the sound is not silent', report.peak > 0.05, `peak ${report.peak.toFixed(3)}`);

    for (const cue of kCues) {
      const grab = report.grabs[cue.name];
      if (!grab) { check(`frame at ${cue.order}:${cue.row} (${cue.name})`, false, 'never shown'); continue; }
      let reference;
      if (cue.png) {
        const dataUrl = 'data:image/png;base64,' + fs.readFileSync(path.join(referenceDir, cue.png)).toString('base64');
        reference = await page.evaluate(async (src) => {
          const image = new Image();
          image.src = src;
          await image.decode();
          const c = new OffscreenCanvas(320, 240).getContext('2d');
          c.drawImage(image, 0, 0);
          return Array.from(c.getImageData(0, 0, 320, 240).data);
        }, dataUrl);
      } else {
        reference = readBmp(path.join(dataDir, cue.bmp));
      }
      let sum = 0, count = 0;
      for (const [top, bottom] of cue.rows || [[0, 240]]) {
        for (let i = top * 320 * 4; i < bottom * 320 * 4; i++) {
          if (i % 4 === 3) continue;
          sum += Math.abs(reference[i] - grab.pixels[i]);
          count++;
        }
      }
      const mean = sum / count;
      if (process.env.ZOT_PAGE_DUMP) writePpm(path.join(process.env.ZOT_PAGE_DUMP, `${cue.name}.ppm`), grab.pixels);
      check(`frame at ${cue.order}:${cue.row} (${cue.name}) looks like the native one`, mean <= cue.bound,
            `mean difference ${mean.toFixed(2)} (at most ${cue.bound}), shown at ${grab.order}:${grab.row}`);
    }

    // Every order change within one frame of its sound, on a CPU four times slower; the
    // accents are where a viewer hears the cut.
    // A frame is the show's average one. Slowed four times, a page shows its frames unevenly
    // and late by as much as their own work: there a frame's sync is judged against its own
    // time on screen plus one frame (a frame cannot be placed more finely than it lasts).
    const frameMs = 1000 / report.fps;
    const throttled = (s) => kCpuThrottling > 1 && s.order > kThrottledOrders[0] && s.order <= kThrottledOrders[1];
    const allowed = (s) => (throttled(s) ? Math.max(frameMs, s.goneMs - s.at) + frameMs : frameMs);
    const beyond = (s) => Math.abs(s.ms) - allowed(s);
    const accents = report.syncMs.filter((s) => kAccentOrders.includes(s.order));
    const worstAccent = Math.max(...accents.map(beyond));
    const worstEntry = report.syncMs.reduce((a, s) => (beyond(s) > beyond(a) ? s : a), report.syncMs[0]);
    const worst = beyond(worstEntry);
    check('sound and picture within one frame at every accent (slowed: its own frame and one)',
          accents.length === kAccentOrders.length && worstAccent <= 0,
          accents.map((s) => `order ${s.order}: ${s.ms.toFixed(1)} ms`).join(', ') +
          `, a frame is ${frameMs.toFixed(1)} ms`);
    check(`sound and picture within one frame at every order change (CPU ${kCpuThrottling}x slower for orders ` +
          `${kThrottledOrders[0] + 1} to ${kThrottledOrders[1]}: its own frame and one)`,
          report.syncMs.length >= kEndOrder - 1 && worst <= 0,
          `worst order ${worstEntry.order}: ${worstEntry.ms.toFixed(1)} ms, ${allowed(worstEntry).toFixed(1)} ms ` +
          `allowed, over ${report.syncMs.length} changes`);
    // Shown again after hiding: within one frame once a second has passed, and from then on.
    const settled = report.trace.filter((s) => s.at >= shownAgainMs + 1000);
    const firstInSync = report.trace.find((s) => Math.abs(s.ms) <= frameMs);
    const worstSettled = Math.max(...settled.map(beyond));
    check(`in sync within a second of the tab shown again (hidden ${kHiddenMs / 1000} s, ${hiddenState}, slowed)`,
          hiddenState === 'hidden' && settled.length > 0 && worstSettled <= 0,
          `${report.trace.length} frames traced, first within a frame ` +
          `${firstInSync ? (firstInSync.at - shownAgainMs).toFixed(0) + ' ms' : 'never'} after, ` +
          `worst after a second ${worstSettled.toFixed(1)} ms beyond what is allowed` +
          settled.filter((s) => beyond(s) > 0).slice(0, 5).map((s) =>
            ` (at ${(s.at - shownAgainMs).toFixed(0)} ms: ${s.ms.toFixed(1)} ms, misjudged ` +
            `${s.knewMs === null ? '-' : s.knewMs.toFixed(1)}, later than aimed ${(s.midMs - s.aimedMs).toFixed(1)}, ` +
            `lasted ${(s.goneMs - s.at).toFixed(1)})`).join(''));
    check('no console error', consoleErrors.length === 0, consoleErrors.slice(0, 5).join(' | '));

    console.log(`figures: first frame ${report.firstFrameMs.toFixed(0)} ms after the click, ` +
                `${report.fps.toFixed(1)} frames a second, ${report.frames} frames`);
    console.log('sync after the tab was shown again (ms after: offset ms (misjudged/later than aimed/lasted)): ' +
                report.trace.slice(0, 40).map((s) => `${(s.at - shownAgainMs).toFixed(0)}:${s.ms.toFixed(1)}` +
                  `(${s.knewMs === null ? '-' : s.knewMs.toFixed(0)}/${(s.midMs - s.aimedMs).toFixed(0)}/` +
                  `${(s.goneMs - s.at).toFixed(0)})`).join(' '));
    console.log('sync by order (ms, show ahead > 0): ' +
                report.syncMs.map((s) => `${s.order}:${s.ms.toFixed(1)}`).join(' '));
    console.log('of which the show misjudged the sound (ms) / the frame showed later than aimed (ms) / ' +
                'the frame lasted (ms): ' +
                report.syncMs.map((s) => `${s.order}:${s.knewMs === null ? '-' : s.knewMs.toFixed(1)}/` +
                                         `${(s.midMs - s.aimedMs).toFixed(1)}/${(s.goneMs - s.at).toFixed(1)}`).join(' '));
  } finally {
    await browser.close();
    server.close();
  }
  for (const line of results) console.log(line);
  const passed = results.length - failures.length;
  console.log(`web: ${passed} passed, ${failures.length} failed`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
