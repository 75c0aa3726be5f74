// The shapes of the server's messages and answers, as the page reads them.

export interface UpsellPackage {
  id: number;
  name: string;
  photoCount: number;
  services: string[];
  priceCents: number;
  strikePriceCents: number | null;
  isRecommended: number;
  isRequired: number;
}

export interface PickSettings {
  upsellPackages: UpsellPackage[];
  pickMode?: number;
  statusRemark?: number;
  statusTags?: number;
  tags?: string | null;
  isPassMode?: number;
  baseSelectableCount?: number | null;
  upsellEnabled?: number;
  upsellPerPhotoExtraCents?: number;
  upsellPackagesAllowMulti?: number;
  wmRevision?: number;
  selectedUpsellPackageIds?: number[];
}

export interface PickPhoto {
  id: number;
  name: string;
  width: number;
  height: number;
  status: number;
  stars: number;
  flag: number;
  recommended: number;
  tags: string | null;
  remark: string | null;
}

export interface Snapshot {
  type: 'snapshot';
  projectId: number;
  projectName: string;
  pickPhase: number;
  settings: PickSettings;
  photos: PickPhoto[];
}

export interface Patch {
  type: 'patch';
  projectId: number;
  photos: PickPhoto[];
}

export interface ServerError {
  type: 'error';
  message: string;
}

export type ServerMessage = Snapshot | Patch | ServerError;

// The photo fields the client changes.
export type PhotoChange = Partial<Pick<PickPhoto, 'status' | 'stars' | 'flag' | 'tags' | 'remark'>>;

export type ClientMessage =
  | { type: 'setStatus'; imageId: number; status: number }
  | { type: 'setStars'; imageId: number; stars: number }
  | { type: 'setFlag'; imageId: number; flag: number }
  | { type: 'setTagsRemark'; imageId: number; tags: string | null; remark: string | null }
  | { type: 'setSelectedUpsellPackages'; packageIds: number[] }
  | { type: 'confirmPick'; selectedPackageIds: number[] }
  | { type: 'revokePick' };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isPhoto(value: unknown): value is PickPhoto {
  return isObject(value) && Number.isInteger(value.id) && typeof value.name === 'string';
}

// A frame's message, or null when it is none the page knows (bad JSON, an unknown type, a malformed body).
export function decodeServerMessage(text: string): ServerMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(value)) return null;
  if (value.type === 'snapshot') {
    if (!Array.isArray(value.photos) || !isObject(value.settings) || !value.photos.every(isPhoto)) return null;
    const settings = value.settings as unknown as PickSettings;
    if (!Array.isArray(settings.upsellPackages)) settings.upsellPackages = [];
    return value as unknown as Snapshot;
  }
  if (value.type === 'patch') {
    if (!Array.isArray(value.photos) || value.photos.length !== 1 || !isPhoto(value.photos[0])) return null;
    return value as unknown as Patch;
  }
  if (value.type === 'error') {
    return typeof value.message === 'string' ? { type: 'error', message: value.message } : null;
  }
  return null;
}
