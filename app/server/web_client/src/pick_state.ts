// The pick as the page shows it: the last snapshot, one-photo patches on top, and the client's own changes
// shown at once until the server's patch or next snapshot settles them. A large snapshot comes as its head
// first: the counts and the first photos; the rest is read when the page asks for it, or as soon as anything
// needs a photo past the head, so that nothing reads a part of the pick that is not there yet.
import type { Patch, PhotoChange, PickPhoto, PickSettings, Snapshot } from './protocol.ts';
import type { SnapshotHead } from './snapshot_head.ts';

interface SnapshotFields {
  projectName: string;
  pickPhase: number;
  settings: PickSettings;
  photos: PickPhoto[];
}

export class PickState {
  projectName = '';
  pickPhase = 0;
  settings: PickSettings = { upsellPackages: [] };
  private photos: PickPhoto[] = [];
  // Built on the first lookup by id, after the first screen: a snapshot's own work stays small.
  private byId: Map<number, number> | null = null;
  // The client's unsettled changes by photo id, laid over the server's rows.
  private pending = new Map<number, PhotoChange>();
  // While only a snapshot's head is read: the head, and the pick before it to go back to should the rest of
  // the text be unreadable.
  private head: { read: SnapshotHead; before: SnapshotFields } | null = null;

  // Called when the rest of a snapshot could not be read and the pick before it is back.
  constructor(private readonly onRestored: () => void = () => {}) {}

  applySnapshot(snapshot: Snapshot): void {
    this.head = null;
    this.take(snapshot);
  }

  applySnapshotHead(head: SnapshotHead): void {
    const before = this.head?.before ?? this.fields();
    this.take(head.snapshot);
    this.head = { read: head, before };
  }

  // Reads the rest of a snapshot taken by its head; false when the rest was unreadable and the pick before
  // the snapshot is back.
  complete(): boolean {
    if (!this.head) return true;
    const { read, before } = this.head;
    this.head = null;
    const whole = read.rest();
    this.take(whole ?? before);
    if (!whole) this.onRestored();
    return whole !== null;
  }

  get partial(): boolean {
    return this.head !== null;
  }

  // False when the photo is not in the snapshot (a patch for a photo added since: the next snapshot brings it).
  applyPatch(patch: Patch): boolean {
    const photo = patch.photos[0];
    const index = this.indexOf(photo.id);
    if (index === undefined) return false;
    this.photos[index] = photo;
    this.pending.delete(photo.id);
    return true;
  }

  changeLocally(imageId: number, change: PhotoChange): void {
    if (this.indexOf(imageId) === undefined) return;
    this.pending.set(imageId, { ...this.pending.get(imageId), ...change });
  }

  get count(): number {
    return this.head ? this.head.read.photoCount : this.photos.length;
  }

  // Undefined past the end (a grid's cell for a photo that a restored pick does not have).
  photoAt(index: number): PickPhoto | undefined {
    if (index >= this.photos.length) this.complete();
    const photo = this.photos[index];
    return photo ? this.withPending(photo) : undefined;
  }

  photo(id: number): PickPhoto | undefined {
    const index = this.indexOf(id);
    return index === undefined ? undefined : this.photoAt(index);
  }

  indexOf(id: number): number | undefined {
    this.complete();
    if (!this.byId) {
      this.byId = new Map();
      for (let index = 0; index < this.photos.length; index++) this.byId.set(this.photos[index].id, index);
    }
    return this.byId.get(id);
  }

  all(): PickPhoto[] {
    this.complete();
    return this.photos.map((photo) => this.withPending(photo));
  }

  // The photos that count as picked: ticked ones in tick mode, starred or flagged ones in star mode.
  isPicked(photo: PickPhoto): boolean {
    return this.pickMode === 0 ? photo.status === 1 : photo.stars > 0 || photo.flag > 0;
  }

  pickedCount(): number {
    if (this.head) return this.head.read.pickedCount;
    // A builtin's pass with a small callback: a snapshot's first count runs before the code is warm, where a
    // plain loop over ten thousand photos runs many times slower. No copies with the unsettled changes laid
    // over unless there are any.
    const overlay = this.pending.size > 0;
    return this.photos.reduce(
      (count, photo) => (this.isPicked(overlay ? this.withPending(photo) : photo) ? count + 1 : count), 0);
  }

  get pickMode(): number {
    return this.settings.pickMode ?? 0;
  }

  get confirmed(): boolean {
    return this.pickPhase === 2 || this.pickPhase === 3;
  }

  private take(snapshot: SnapshotFields): void {
    this.projectName = snapshot.projectName;
    this.pickPhase = snapshot.pickPhase;
    this.settings = snapshot.settings;
    this.photos = snapshot.photos;
    this.byId = null;
    this.pending.clear();
  }

  private fields(): SnapshotFields {
    return { projectName: this.projectName, pickPhase: this.pickPhase, settings: this.settings, photos: this.photos };
  }

  private withPending(photo: PickPhoto): PickPhoto {
    const change = this.pending.get(photo.id);
    return change ? { ...photo, ...change } : photo;
  }
}
