// The final screen's celebration: rockets rise from the bottom of the window and burst into
// coloured sparks on the full-window canvas #fireworksCanvas (styled to let every pointer event
// through, so the final screen's buttons keep working under it). The router calls `start` each
// time it shows the final screen and `stop` on every other navigation.
//
// The canvas is not displayed between shows: shown, even empty and transparent, it is a
// full-window layer of its own that the engine keeps painted (megabytes for nothing).
//
// Motion is counted per display frame, as the show was designed, so it runs faster on a display
// with a higher refresh rate. `stop` cancels everything the show has scheduled (frame request,
// launcher, the opening and the delayed launches, the resize listener): a launch left pending
// would otherwise drop a stale rocket into the next show.

var Fireworks = (function () {
  const CANVAS_ID = 'fireworksCanvas';
  const PALETTES = [
    ['#ff6b6b', '#ffd93d', '#ff9ff3', '#ff4757'],
    ['#54a0ff', '#00d2d3', '#48dbfb', '#0abde3'],
    ['#5f27cd', '#a29bfe', '#fd79a8', '#e17055'],
    ['#1dd1a1', '#10ac84', '#ffeaa7', '#55efc4'],
    ['#fdcb6e', '#e17055', '#d63031', '#fab1a0'],
    ['#ffffff', '#ffeaa7', '#fdcb6e', '#ff7675'],
  ];
  const GLITTER = ['#ffffff', '#fffde7'];
  const OPENING_LAUNCHES_MS = [200, 450, 700, 1000];
  const LAUNCH_EVERY_MS = 1200;
  const SECOND_ROCKET_CHANCE = 0.35;
  const SECOND_ROCKET_DELAY_MS = 250;
  const TRAIL_POINTS = 12;
  const TRAIL_FADE = 0.08;
  const SPARK_DRAG = 0.985;
  // A hidden window gets no display frames while the launcher keeps its rhythm; without a ceiling
  // the rockets of a long absence would all burst in one frame when the window comes back.
  const MAX_ROCKETS_IN_FLIGHT = 16;

  let canvas = null;
  let context = null;
  let rockets = [];
  let sparks = [];
  let frameRequest = null;
  let launcher = null;
  const pendingLaunches = new Set();
  let resizeBound = false;
  let running = false;

  const rgbCache = new Map();

  function rgbOf(hex) {
    let rgb = rgbCache.get(hex);
    if (!rgb) {
      const n = parseInt(hex.slice(1), 16);
      rgb = `${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}`;
      rgbCache.set(hex, rgb);
    }
    return rgb;
  }

  function pick(list) {
    return list[Math.floor(Math.random() * list.length)];
  }

  function findSurface() {
    if (canvas && context) return true;
    canvas = typeof document === 'undefined' ? null : document.getElementById(CANVAS_ID);
    context = canvas && typeof canvas.getContext === 'function' ? canvas.getContext('2d') : null;
    return Boolean(context);
  }

  function sizeSurface() {
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
  }

  function onResize() {
    if (running) sizeSurface();
  }

  function clearSurface() {
    if (context) context.clearRect(0, 0, canvas.width, canvas.height);
  }

  function disc(x, y, radius, fill) {
    context.beginPath();
    context.arc(x, y, radius, 0, Math.PI * 2);
    context.fillStyle = fill;
    context.fill();
  }

  // ---- Rockets and sparks ----

  function launchRocket() {
    if (!running || rockets.length >= MAX_ROCKETS_IN_FLIGHT) return;
    const W = canvas.width;
    const H = canvas.height;
    rockets.push({
      x: W * (0.15 + Math.random() * 0.7),
      y: H + 10,
      target: H * (0.1 + Math.random() * 0.45),
      speed: 6 + Math.random() * 6,
      palette: pick(PALETTES),
      trail: [],
      finished: false,
    });
  }

  function launchLater(delayMs) {
    const timer = setTimeout(() => {
      pendingLaunches.delete(timer);
      launchRocket();
    }, delayMs);
    pendingLaunches.add(timer);
  }

  function addSpark(x, y, palette, speedFactor) {
    const angle = Math.random() * Math.PI * 2;
    const speed = (2 + Math.random() * 5) * speedFactor;
    const spark = {
      x,
      y,
      vx: Math.cos(angle) * speed,
      vy: Math.sin(angle) * speed,
      opacity: 1,
      fade: 0.012 + Math.random() * 0.014,
      gravity: 0.09 + Math.random() * 0.04,
      radius: 2.5 + Math.random() * 2.5,
      colour: pick(palette),
    };
    if (Math.random() < 0.15) {
      spark.radius = 1;
      spark.fade += 0.02;
    }
    sparks.push(spark);
  }

  function burst(rocket) {
    const count = 80 + Math.floor(Math.random() * 60);
    for (let i = 0; i < count; i += 1) addSpark(rocket.x, rocket.y, rocket.palette, 1);
    for (let i = 0; i < 20; i += 1) addSpark(rocket.x, rocket.y, GLITTER, 0.5);
  }

  function updateRocket(rocket) {
    rocket.trail.push({ x: rocket.x, y: rocket.y, opacity: 1 });
    if (rocket.trail.length > TRAIL_POINTS) rocket.trail.shift();
    for (const point of rocket.trail) point.opacity -= TRAIL_FADE;
    rocket.y -= rocket.speed;
    if (rocket.y <= rocket.target) {
      burst(rocket);
      rocket.finished = true;
    }
  }

  // The trail is the rocket's whole picture: it has no head of its own.
  function drawRocket(rocket) {
    rocket.trail.forEach((point, i) => {
      if (point.opacity > 0) disc(point.x, point.y, 2.5 - 0.15 * i, `rgba(255, 230, 120, ${point.opacity})`);
    });
  }

  function updateSpark(spark) {
    spark.vy += spark.gravity;
    spark.vx *= SPARK_DRAG;
    spark.vy *= SPARK_DRAG;
    spark.x += spark.vx;
    spark.y += spark.vy;
    spark.opacity = Math.max(0, spark.opacity - spark.fade);
  }

  function drawSpark(spark) {
    if (spark.opacity <= 0.02) return;
    disc(spark.x, spark.y, spark.radius, `rgba(${rgbOf(spark.colour)}, ${spark.opacity})`);
  }

  function frame() {
    frameRequest = null;
    if (!running) return;
    clearSurface();
    rockets = rockets.filter((rocket) => !rocket.finished);
    for (const rocket of rockets) {
      updateRocket(rocket);
      drawRocket(rocket);
    }
    sparks = sparks.filter((spark) => spark.opacity > 0.01);
    for (const spark of sparks) {
      updateSpark(spark);
      drawSpark(spark);
    }
    frameRequest = requestAnimationFrame(frame);
  }

  // ---- The show ----

  function stop() {
    running = false;
    if (frameRequest !== null) cancelAnimationFrame(frameRequest);
    frameRequest = null;
    if (launcher !== null) clearInterval(launcher);
    launcher = null;
    for (const timer of pendingLaunches) clearTimeout(timer);
    pendingLaunches.clear();
    if (resizeBound) window.removeEventListener('resize', onResize);
    resizeBound = false;
    clearSurface();
    if (canvas && !canvas.hidden) canvas.hidden = true;
    rockets = [];
    sparks = [];
  }

  function start() {
    stop();
    if (!findSurface()) return;
    running = true;
    canvas.hidden = false;
    sizeSurface();
    window.addEventListener('resize', onResize);
    resizeBound = true;
    launchRocket();
    for (const delay of OPENING_LAUNCHES_MS) launchLater(delay);
    launcher = setInterval(() => {
      launchRocket();
      if (Math.random() < SECOND_ROCKET_CHANCE) launchLater(SECOND_ROCKET_DELAY_MS);
    }, LAUNCH_EVERY_MS);
    frameRequest = requestAnimationFrame(frame);
  }

  return { start, stop };
})();
