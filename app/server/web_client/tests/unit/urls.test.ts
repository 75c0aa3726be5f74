// Addresses built from hostile names and tokens keep every value inside its own component.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parseLink } from '../../src/link.ts';
import { deliveryUrl, encodeRel, pickSocketUrl, thumbUrl, thumbUrls } from '../../src/urls.ts';

test('relative paths are encoded component by component', () => {
  const cases: [string, string][] = [
    ['<img src=x onerror=alert(1)>.jpg', '%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E.jpg'],
    ['成片/照片 1.jpg', '%E6%88%90%E7%89%87/%E7%85%A7%E7%89%87%201.jpg'],
    ['a&rel=../b/#c?.jpg', 'a%26rel%3D..'.concat('/b/%23c%3F.jpg')],
    ['100%/x+y.png', '100%25/x%2By.png'],
    ['/lead/slash/', 'lead/slash'],
    ['', ''],
  ];
  for (const [rel, encoded] of cases) assert.equal(encodeRel(rel), encoded, rel);
});

test('delivery addresses carry a hostile name as one rel value', () => {
  const name = 'x&t=stolen&download=1#<b>.jpg';
  const url = new URL(deliveryUrl('file', 12, 'tok&en', { rel: `子 目录/${name}` }), 'http://[::1]:9876');
  assert.equal(url.pathname, '/deliver/api/file');
  assert.deepEqual([...url.searchParams.keys()], ['projectId', 't', 'rel']);
  assert.equal(url.searchParams.get('t'), 'tok&en');
  assert.equal(url.searchParams.get('rel'), `子 目录/${name}`);
  const download = new URL(deliveryUrl('file', 12, 't', { rel: 'a.jpg', download: true }), 'http://h');
  assert.equal(download.searchParams.get('download'), '1');
  const list = new URL(deliveryUrl('list', 12, 't', { rel: '', offset: 80, limit: 80 }), 'http://h');
  assert.deepEqual(Object.fromEntries(list.searchParams), { projectId: '12', t: 't', rel: '', offset: '80', limit: '80' });
});

test('thumbnail and socket addresses encode the token and bracket IPv6 hosts', () => {
  const thumb = new URL(thumbUrl(12, 7, 'a+b/c=&d', 99), 'http://h');
  assert.equal(thumb.pathname, '/pick/api/thumb');
  assert.deepEqual(Object.fromEntries(thumb.searchParams), { projectId: '12', id: '7', t: 'a+b/c=&d', wm: '99' });
  // The addresses of one link made together keep each photo's id and the shared values in their own keys.
  const addresses = thumbUrls(12, 'x y&id=9#', 3);
  for (const id of [0, 7, 123456789]) {
    const url = new URL(addresses(id), 'http://h');
    assert.deepEqual([...url.searchParams], [['projectId', '12'], ['id', String(id)], ['t', 'x y&id=9#'], ['wm', '3']]);
  }
  const cases: [string, string][] = [
    ['[2001:db8::1]', 'ws://[2001:db8::1]:9875/pick/ws?projectId=3&t=%3Cx%3E'],
    ['::1', 'ws://[::1]:9875/pick/ws?projectId=3&t=%3Cx%3E'],
    ['example.test', 'ws://example.test:9875/pick/ws?projectId=3&t=%3Cx%3E'],
  ];
  for (const [host, expected] of cases) assert.equal(pickSocketUrl(host, 3, '<x>'), expected, host);
});

test('links name the view, the project and the token', () => {
  const cases: [string, string, unknown][] = [
    ['/pick/12', '?t=abc', { view: 'pick', projectId: 12, token: 'abc' }],
    ['/deliver/5/', '?t=a%2Bb&x=1', { view: 'deliver', projectId: 5, token: 'a+b' }],
    ['/pick/12', '', null],
    ['/pick/abc', '?t=x', null],
    ['/pick/', '?t=x', null],
    ['/pick/12/extra', '?t=x', null],
    ['/other/12', '?t=x', null],
  ];
  for (const [path, search, expected] of cases) assert.deepEqual(parseLink(path, search), expected, path + search);
});
