// The pick as the page shows it: the last snapshot, one-photo patches on top, and the client's own changes
// shown at once until the server's patch or next snapshot settles them.
import type { Patch, PhotoChange, PickPhoto, PickSettings, Snapshot } from './protocol.ts';

export class PickState {
  projectName = '';
  pickPhase = 0;
  settings: PickSettings = { upsellPackages: [] };
  private photos: PickPhoto[] = [];
  private indexById = new Map<number, number>();
  // The client's unsettled changes by photo id, laid over the server's rows.
  private pending = new Map<number, PhotoChange>();

  applySnapshot(snapshot: Snapshot): void {
    this.projectName = snapshot.projectName;
    this.pickPhase = snapshot.pickPhase;
    this.settings = snapshot.settings;
    this.photos = snapshot.photos;
    this.indexById = new Map(snapshot.photos.map((photo, index) => [photo.id, index]));
    this.pending.clear();
  }

  // False when the photo is not in the snapshot (a patch for a photo added since: the next snapshot brings it).
  applyPatch(patch: Patch): boolean {
    const photo = patch.photos[0];
    const index = this.indexById.get(photo.id);
    if (index === undefined) return false;
    this.photos[index] = photo;
    this.pending.delete(photo.id);
    return true;
  }

  changeLocally(imageId: number, change: PhotoChange): void {
    if (!this.indexById.has(imageId)) return;
    this.pending.set(imageId, { ...this.pending.get(imageId), ...change });
  }

  get count(): number {
    return this.photos.length;
  }

  photoAt(index: number): PickPhoto {
    return this.withPending(this.photos[index]);
  }

  photo(id: number): PickPhoto | undefined {
    const index = this.indexById.get(id);
    return index === undefined ? undefined : this.photoAt(index);
  }

  indexOf(id: number): number | undefined {
    return this.indexById.get(id);
  }

  all(): PickPhoto[] {
    return this.photos.map((photo) => this.withPending(photo));
  }

  get pickMode(): number {
    return this.settings.pickMode ?? 0;
  }

  get confirmed(): boolean {
    return this.pickPhase === 2 || this.pickPhase === 3;
  }

  private withPending(photo: PickPhoto): PickPhoto {
    const change = this.pending.get(photo.id);
    return change ? { ...photo, ...change } : photo;
  }
}
