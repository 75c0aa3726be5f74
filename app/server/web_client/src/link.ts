// What the page was opened for: a pick or a delivery link of one project, with the link's token.

export interface PageLink {
  view: 'pick' | 'deliver';
  projectId: number;
  token: string;
}

export function parseLink(pathname: string, search: string): PageLink | null {
  const match = /^\/(pick|deliver)\/(\d+)\/?$/.exec(pathname);
  if (!match) return null;
  const token = new URLSearchParams(search).get('t') ?? '';
  const projectId = Number(match[2]);
  if (!Number.isSafeInteger(projectId) || token === '') return null;
  return { view: match[1] as PageLink['view'], projectId, token };
}
