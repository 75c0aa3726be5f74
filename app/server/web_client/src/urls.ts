// Every address the page asks for, built from values only: each value is encoded, never pasted in.

export const kPickSocketPort = 9875;

function query(values: Record<string, string | number>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(values)) params.set(key, String(value));
  return params.toString();
}

// The host part of an address, with brackets around an IPv6 literal.
export function hostPart(hostname: string): string {
  const bare = hostname.replace(/^\[|\]$/g, '');
  return bare.includes(':') ? `[${bare}]` : bare;
}

export function pickSocketUrl(hostname: string, projectId: number, token: string): string {
  return `ws://${hostPart(hostname)}:${kPickSocketPort}/pick/ws?${query({ projectId, t: token })}`;
}

export function thumbUrl(projectId: number, imageId: number, token: string, wmRevision: number): string {
  return thumbUrls(projectId, token, wmRevision)(imageId);
}

// The thumbnail addresses of one link and watermark revision: their shared parts are encoded once, as a
// screen of cells asks for its addresses at once.
export function thumbUrls(projectId: number, token: string, wmRevision: number): (imageId: number) => string {
  const head = `/pick/api/thumb?${query({ projectId })}&id=`;
  const tail = `&${query({ t: token, wm: wmRevision })}`;
  return (imageId) => `${head}${encodeURIComponent(String(imageId))}${tail}`;
}

// A relative path below the delivery folder, each component encoded on its own.
export function encodeRel(rel: string): string {
  return rel.split('/').filter((part) => part !== '').map(encodeURIComponent).join('/');
}

export type DeliveryEndpoint = 'meta' | 'list' | 'preview' | 'file';

export function deliveryUrl(endpoint: DeliveryEndpoint, projectId: number, token: string,
  extra: { rel?: string; offset?: number; limit?: number; download?: boolean } = {}): string {
  let text = `/deliver/api/${endpoint}?${query({ projectId, t: token })}`;
  if (extra.rel !== undefined) text += `&rel=${encodeRel(extra.rel)}`;
  if (extra.offset !== undefined) text += `&offset=${extra.offset}`;
  if (extra.limit !== undefined) text += `&limit=${extra.limit}`;
  if (extra.download) text += '&download=1';
  return text;
}

export function joinRel(folder: string, name: string): string {
  return folder === '' ? name : `${folder}/${name}`;
}
