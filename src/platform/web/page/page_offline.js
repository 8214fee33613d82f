// The page without a network: a service worker keeps its files after the
// first visit and serves them from then on. A new version is fetched in the
// background and taken at the next start; the page says so in one line.
(function () {
  'use strict';

  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const note = document.getElementById('note');
  const hadWorker = Boolean(navigator.serviceWorker.controller);
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('service_worker.js').then(function (registration) {
      registration.addEventListener('updatefound', function () {
        const worker = registration.installing;
        if (!worker || !hadWorker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'activated') note.textContent = 'Eine neue Version ist geladen; sie gilt ab dem nächsten Start.';
        });
      });
    }).catch(function () {
      // Without the worker the page works as before, only not offline.
    });
  });
})();
