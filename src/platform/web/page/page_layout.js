// The screen in any window: all 80 x 25 cells always in sight, at the
// largest whole-number scale that fits (every VGA pixel a sharp square of
// device pixels) or, where not even one CSS pixel a VGA pixel fits (a phone,
// a short window), the largest smooth one; the touch keys below it in portrait, beside it in landscape.
(function () {
  'use strict';

  const page = Module.astrionPage;
  const kWidth = 720;
  const kHeight = 400;
  // The least room the touch keys take: below the screen, and beside it.
  const kKeysBelowMin = 190;
  const kKeysBelowMax = 320;
  const kKeysBesideMin = 170;
  const kKeysBesideMax = 280;
  const kGap = 8;

  const main = document.getElementById('main');
  const canvas = document.getElementById('screen');
  const keys = document.getElementById('keys');

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = main.clientWidth;
    const height = main.clientHeight;
    const touch = document.body.classList.contains('touch');
    const landscape = width > height;
    main.classList.toggle('beside', touch && landscape);
    let freeWidth = width;
    let freeHeight = height;
    if (touch && landscape) freeWidth -= kKeysBesideMin + kGap;
    else if (touch) freeHeight -= kKeysBelowMin + kGap;
    // In device pixels; whole ones once a VGA pixel is a CSS pixel or more,
    // smooth below that (a phone), where a whole number would waste the room.
    let scale = Math.min((freeWidth * ratio) / kWidth, (freeHeight * ratio) / kHeight);
    const sharp = scale >= ratio;
    if (sharp) scale = Math.floor(scale);
    const shownWidth = Math.floor((kWidth * scale) / ratio);
    const shownHeight = Math.floor((kHeight * scale) / ratio);
    canvas.style.width = shownWidth + 'px';
    canvas.style.height = shownHeight + 'px';
    canvas.classList.toggle('smooth', !sharp);
    if (touch && landscape) {
      keys.style.width = Math.max(kKeysBesideMin, Math.min(kKeysBesideMax, width - shownWidth - kGap)) + 'px';
      keys.style.height = height + 'px';
    } else if (touch) {
      keys.style.width = width + 'px';
      keys.style.height = Math.max(kKeysBelowMin, Math.min(kKeysBelowMax, height - shownHeight - kGap)) + 'px';
    }
    if (page.onKeysResized) page.onKeysResized();
  }
  page.layout = layout;

  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  layout();
})();
