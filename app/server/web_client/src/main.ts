// The page's start: the link's path chooses the pick or the delivery view.
import { DeliverView } from './deliver_view.ts';
import { el } from './dom.ts';
import { parseLink } from './link.ts';
import { PickView } from './pick_view.ts';
import { texts } from './texts.ts';

function start(): void {
  const root = document.getElementById('app') as HTMLElement;
  const link = parseLink(location.pathname, location.search);
  if (!link) {
    root.replaceChildren(el('div', { class: 'invalid', role: 'alert' }, texts.badAddress));
    return;
  }
  if (link.view === 'deliver') {
    new DeliverView(root, link);
    return;
  }
  new PickView(root, link, {
    hostname: location.hostname,
    openSocket: (url) => new WebSocket(url),
    fetch: (url) => fetch(url),
    timers: { setTimeout: (run, ms) => window.setTimeout(run, ms), clearTimeout: (h) => window.clearTimeout(h as number) },
    nextFrame: (run) => void requestAnimationFrame(() => run()),
    afterTask: (run) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        run();
      };
      channel.port2.postMessage(null);
    },
  });
}

start();
