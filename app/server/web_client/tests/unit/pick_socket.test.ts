// The pick connection on fake sockets and a fake clock: reconnection delays, the refused link, and what
// reaches the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PickSocket, type PickSocketEvents, type SocketLike } from '../../src/pick_socket.ts';
import type { ServerMessage } from '../../src/protocol.ts';
import type { SnapshotHead } from '../../src/snapshot_head.ts';
import { FakeClock } from './fake_clock.ts';

class FakeSocket implements SocketLike {
  onopen: SocketLike['onopen'] = null;
  onmessage: SocketLike['onmessage'] = null;
  onclose: SocketLike['onclose'] = null;
  readyState = 0;
  sent: string[] = [];
  closedByPage = false;

  constructor(readonly url: string) {}
  send(text: string): void { this.sent.push(text); }
  close(): void { this.closedByPage = true; }
  opened(): void {
    this.readyState = 1;
    this.onopen?.({} as Event);
  }
  receive(data: unknown): void { this.onmessage?.({ data } as MessageEvent); }
  dropped(code: number, reason = ''): void {
    this.readyState = 3;
    this.onclose?.({ code, reason } as CloseEvent);
  }
}

function harness() {
  const clock = new FakeClock();
  const sockets: FakeSocket[] = [];
  const log = { messages: [] as (ServerMessage | SnapshotHead)[], states: [] as string[], invalid: 0 };
  const events: PickSocketEvents = {
    message: (m) => log.messages.push(m),
    connection: (state, delay) => log.states.push(`${state} ${delay}`),
    invalidLink: () => log.invalid++,
  };
  const socket = new PickSocket('ws://[::1]:9875/pick/ws?projectId=1&t=x', (url) => {
    const made = new FakeSocket(url);
    sockets.push(made);
    return made;
  }, clock, events);
  return { clock, sockets, log, socket, last: () => sockets[sockets.length - 1] };
}

test('drops reconnect after 1 s, doubling up to 30 s, and an opened connection starts over', () => {
  const { clock, sockets, log, socket, last } = harness();
  socket.start();
  const delays: number[] = [];
  for (let attempt = 0; attempt < 7; attempt++) {
    last().dropped(1006);
    delays.push(clock.pendingDelays()[0]);
    const before = sockets.length;
    clock.advance(delays[attempt] - 1);
    assert.equal(sockets.length, before, 'no attempt before the delay ran out');
    clock.advance(1);
    assert.equal(sockets.length, before + 1, 'one new attempt after the delay');
  }
  assert.deepEqual(delays, [1000, 2000, 4000, 8000, 16000, 30000, 30000]);
  last().opened();
  last().dropped(1001);
  assert.deepEqual(clock.pendingDelays(), [1000]);
  assert.equal(log.states.at(-1), 'waiting 1000');
  assert.ok(log.states.includes('open 0'));
  assert.equal(log.invalid, 0);
});

test('a close with 4001 reports the invalid link and never reconnects', () => {
  const { clock, sockets, log, socket, last } = harness();
  socket.start();
  last().opened();
  last().dropped(4001);
  clock.advance(120000);
  assert.equal(sockets.length, 1);
  assert.equal(log.invalid, 1);
  assert.deepEqual(clock.pendingDelays(), []);
  socket.start();
  assert.equal(sockets.length, 1, 'an ended connection does not start again');
});

test('a close for too many wrong links waits the time it names, then tries again without ending the page', () => {
  const cases: [string, number][] = [
    ['pick_rate_limited retry_after=45', 45000],
    ['pick_rate_limited retry_after=1', 1000],
    ['pick_rate_limited', 60000],
  ];
  for (const [reason, waitMs] of cases) {
    const { clock, sockets, log, socket, last } = harness();
    socket.start();
    last().dropped(4029, reason);
    assert.equal(log.invalid, 0, reason);
    assert.deepEqual(clock.pendingDelays(), [waitMs], reason);
    assert.equal(log.states.at(-1), `waiting ${waitMs}`, reason);
    clock.advance(waitMs - 1);
    assert.equal(sockets.length, 1, `${reason}: not before the wait is over`);
    clock.advance(1);
    assert.equal(sockets.length, 2, `${reason}: asked again`);
    last().opened();
    assert.equal(log.states.at(-1), 'open 0', reason);
  }
});

test('known messages reach the page; other frames are dropped', () => {
  const { log, socket, last } = harness();
  socket.start();
  last().opened();
  last().receive('{"type":"error","message":"请先选择优惠套餐"}');
  last().receive('not json');
  last().receive(new ArrayBuffer(4));
  last().receive('{"type":"unknown"}');
  assert.deepEqual(log.messages, [{ type: 'error', message: '请先选择优惠套餐' }]);
});

test('sending works only on an open connection, and stopping ends the retries', () => {
  const { clock, sockets, socket, last } = harness();
  socket.start();
  assert.equal(socket.send({ type: 'revokePick' }), false, 'still connecting');
  last().opened();
  assert.equal(socket.send({ type: 'setStatus', imageId: 7, status: 1 }), true);
  assert.deepEqual(last().sent.map((t) => JSON.parse(t)), [{ type: 'setStatus', imageId: 7, status: 1 }]);
  last().dropped(1006);
  assert.equal(socket.send({ type: 'revokePick' }), false, 'dropped');
  socket.stop();
  clock.advance(60000);
  assert.equal(sockets.length, 1);
});

test('a late close of a replaced socket is ignored', () => {
  const { clock, sockets, socket } = harness();
  socket.start();
  sockets[0].dropped(1006);
  clock.advance(1000);
  sockets[1].opened();
  sockets[0].dropped(4001);
  assert.equal(socket.send({ type: 'revokePick' }), true, 'the new connection stays in use');
});
