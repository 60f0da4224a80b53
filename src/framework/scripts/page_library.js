// The page's side of the shell bridge, injected into the top frame before any page
// script. The shell appends the call with this launch's key.
(function (key) {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.scriptor;
  if (!channel || window.top !== window) return;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();

  function invoke(name, args) {
    let sent;
    try {
      sent = post({ key, frame: location.href, name: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(new Error(e && e.message ? e.message : String(e)));
    }
    return sent.catch((e) => {
      throw new Error(e && e.message !== undefined ? String(e.message) : String(e));
    });
  }

  async function listen(event, handler) {
    if (typeof handler !== 'function') throw new Error('listen needs a handler function');
    const id = await invoke('event:listen', { event: String(event) });
    let forEvent = listeners.get(event);
    if (!forEvent) listeners.set(event, (forEvent = new Map()));
    forEvent.set(id, handler);
    return function unlisten() {
      if (!forEvent.delete(id)) return;
      invoke('event:unlisten', { event: String(event), id }).catch(() => {});
    };
  }

  // Answers how many listeners received the event: the shell learns the page is alive.
  function emit(event, payload) {
    const forEvent = listeners.get(event);
    if (!forEvent) return 0;
    const handlers = [...forEvent.values()];
    for (const handler of handlers) {
      try {
        handler(payload);
      } catch (e) {
        console.error(e);
      }
    }
    return handlers.length;
  }

  const bridge = Object.create(null);
  Object.defineProperty(bridge, 'invoke', { value: invoke, enumerable: true });
  Object.defineProperty(bridge, 'listen', { value: listen, enumerable: true });
  Object.defineProperty(bridge, '__emit', { value: emit });
  Object.freeze(bridge);
  Object.defineProperty(window, '__SCRIPTOR__', { value: bridge, enumerable: false, configurable: false, writable: false });
})
