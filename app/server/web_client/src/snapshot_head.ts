// A large snapshot read in two steps: its settings, its counts and its first photos at once (enough for the
// first screen), and the whole text later, once that screen is painted or as soon as anything needs a photo
// past the first ones. The quick read knows the server's compact layout (the photo list last, each photo's
// fields in the server's order) and checks it on the photos it reads; a text laid out otherwise, or a small
// snapshot, is read whole at once.
import { decodeServerMessage, type ServerMessage, type Snapshot } from './protocol.ts';

export interface SnapshotHead {
  type: 'snapshotHead';
  // The snapshot with its first photos only.
  snapshot: Snapshot;
  photoCount: number;
  // The photos picked in the snapshot's pick mode: ticked ones (status 1), or ones with stars or a flag.
  pickedCount: number;
  // The whole snapshot, or null when the rest of the text is not one the page can read.
  rest(): Snapshot | null;
}

// Enough photos for the rows of a large desktop screen and the rows either side.
export const kHeadPhotos = 400;

const kStart = '{"type":"snapshot",';
const kPhotosKey = ',"photos":[';
const kPhotoStart = '{"id":';
const kTicked = '"status":1,';
const kUnmarked = '"stars":0,"flag":0,';
const kBetweenPhotos = '},{';

// How often the pattern occurs in text[from, to). Quotes inside JSON strings are escaped, so a pattern that
// starts with a key's quote and holds its closing quote and colon only ever matches a key. One search by the
// regular expression engine: a loop of string searches over a long text costs several times more.
function occurrences(text: string, pattern: string, from: number, to = text.length): number {
  const escaped = pattern.replace(/[{}[\]]/g, '\\$&');
  return text.slice(from, to).match(new RegExp(escaped, 'g'))?.length ?? 0;
}

// The head of a snapshot with more than `headCount` photos, or null when the text is to be read whole.
export function readSnapshotHead(text: string, headCount = kHeadPhotos): SnapshotHead | null {
  if (!text.startsWith(kStart) || !text.endsWith(']}')) return null;
  const keyAt = text.indexOf(kPhotosKey);
  if (keyAt < 0) return null;
  const listAt = keyAt + kPhotosKey.length;
  // Just past the head's last photo. A name holding the separator costs the head a photo; a cut inside a
  // name makes the head unreadable, and the text is read whole.
  let end = listAt;
  for (let n = 0; n < headCount; n++) {
    const next = text.indexOf(kBetweenPhotos, end);
    if (next < 0) return null;
    end = next + 1;
  }
  const head = decodeServerMessage(`${text.slice(0, end)}]}`);
  if (head?.type !== 'snapshot' || head.photos.length === 0) return null;
  // The head's photos as read must agree with the patterns counted over the same text, or the layout is
  // not the one the counts rely on.
  const photos = head.photos;
  if (occurrences(text, kPhotoStart, listAt, end) !== photos.length ||
      occurrences(text, kTicked, listAt, end) !== photos.filter((photo) => photo.status === 1).length ||
      occurrences(text, kUnmarked, listAt, end) !== photos.filter((photo) => photo.stars === 0 && photo.flag === 0).length) {
    return null;
  }
  const photoCount = occurrences(text, kPhotoStart, listAt);
  const starMode = (head.settings.pickMode ?? 0) !== 0;
  return {
    type: 'snapshotHead',
    snapshot: head,
    photoCount,
    pickedCount: starMode ? photoCount - occurrences(text, kUnmarked, listAt) : occurrences(text, kTicked, listAt),
    rest: () => {
      const whole = decodeServerMessage(text);
      return whole?.type === 'snapshot' ? whole : null;
    },
  };
}

// A frame from the server: a large snapshot as its head, anything else decoded whole (null when unknown).
export function readServerFrame(text: string): ServerMessage | SnapshotHead | null {
  return readSnapshotHead(text) ?? decodeServerMessage(text);
}
