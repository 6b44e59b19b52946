// The screen's safe area from the browser's insets (a phone's notch and home
// bar: CSS env(safe-area-inset-*)), handed to the game as --safe-area
// X,Y,W,H in canvas pixels before main starts, unless the page gave one.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const args = Module.arguments || (Module.arguments = []);
  if (args.indexOf('--safe-area') >= 0 || !Module.canvas) return;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
    'top:env(safe-area-inset-top,0px);bottom:env(safe-area-inset-bottom,0px);' +
    'left:env(safe-area-inset-left,0px);right:env(safe-area-inset-right,0px)';
  document.body.appendChild(probe);
  const canvas = Module.canvas.getBoundingClientRect();
  const inset = probe.getBoundingClientRect();
  probe.remove();
  const dpr = window.devicePixelRatio || 1;
  const x0 = Math.max(inset.left, canvas.left), y0 = Math.max(inset.top, canvas.top);
  const x1 = Math.min(inset.right, canvas.right), y1 = Math.min(inset.bottom, canvas.bottom);
  if (x1 <= x0 || y1 <= y0) return;
  args.push('--safe-area', [x0 - canvas.left, y0 - canvas.top, x1 - x0, y1 - y0].map((v) => Math.round(v * dpr)).join(','));
});
