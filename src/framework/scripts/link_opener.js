// Links meant for a new window (target _blank, or clicked with Ctrl or Shift) open
// with the desktop's default handler instead of navigating the page.
(function () {
  'use strict';
  const shell = window.__SCRIPTOR__;
  if (!shell || window.top !== window) return;
  const protocols = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const start = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    const link = start && start.closest('a[href]');
    if (!link) return;
    const newWindow = (link.getAttribute('target') || '').toLowerCase() === '_blank';
    if (!newWindow && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch {
      return;
    }
    if (!protocols.has(url.protocol)) return;
    event.preventDefault();
    shell.invoke('opener:open_url', { url: url.href }).catch((e) => console.error('opener', e.message));
  });
})();
