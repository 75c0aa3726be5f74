// The pick servers of a test on ports of its own: free ports on [::1], and the Chromium switch that sends
// the public ports a page names (the guest link's HTTP port, the pick socket's port) to them, so the page
// and the links stay as guests get them while two runs on one machine never meet.
import net from 'node:net';

export const kPublicHttpPort = 9876;
export const kPublicSocketPort = 9875;

// Two different ports free on [::1] now, as { http, ws }.
export async function freePickPorts() {
  const servers = [net.createServer(), net.createServer()];
  await Promise.all(servers.map((server) => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '::1', resolve);
  })));
  const [http, ws] = servers.map((server) => server.address().port);
  await Promise.all(servers.map((server) => new Promise((resolve) => server.close(resolve))));
  return { http, ws };
}

// "HTTP,WS": how the harness and the app (VEXILO_PICK_PORTS) take the ports.
export function portsOption({ http, ws }) {
  return `${http},${ws}`;
}

export function parsePortsOption(text) {
  const [http, ws] = text.split(',').map(Number);
  if (!Number.isInteger(http) || !Number.isInteger(ws)) throw new Error(`ports "${text}" are not HTTP,WS`);
  return { http, ws };
}

// The browser's switch mapping the public ports on [::1] to `ports` on `host`.
export function publicPortsSwitch({ http, ws }, host = '::1') {
  return `--host-resolver-rules=MAP [::1]:${kPublicHttpPort} [${host}]:${http}, MAP [::1]:${kPublicSocketPort} [${host}]:${ws}`;
}
