"""The similar-face search in numpy, the peer of bench_ogp_faces: L2-normalise every stored embedding and the
query, one matrix-vector product, keep cosines of at least 0.6 but the query's own photo, and the best 80 in
order. Arguments: the raw float32 file (rows x dim), rows, dim, the query row, the photo id file (int64 per
row), rounds. Prints the best and median seconds and the number of faces found."""

import sys
import time

import numpy as np

MIN_COSINE = 0.6
LIMIT = 80


def search(embeddings, photos, query_row):
    norms = np.linalg.norm(embeddings, axis=1)
    query = embeddings[query_row] / norms[query_row]
    cosines = (embeddings @ query) / norms
    keep = (cosines >= MIN_COSINE) & (photos != photos[query_row])
    found = np.flatnonzero(keep)
    if found.size > LIMIT:
        found = found[np.argpartition(-cosines[found], LIMIT - 1)[:LIMIT]]
    return found[np.argsort(-cosines[found], kind="stable")]


def main():
    path, rows, dim, query_row, photo_path, rounds = sys.argv[1:7]
    embeddings = np.fromfile(path, dtype=np.float32).reshape(int(rows), int(dim))
    photos = np.fromfile(photo_path, dtype=np.int64)
    times = []
    found = None
    for _ in range(int(rounds) + 1):  # the first run warms up and is not counted
        start = time.perf_counter()
        found = search(embeddings, photos, int(query_row))
        times.append(time.perf_counter() - start)
    times = sorted(times[1:])
    print(f"{times[0]:.6f} {times[len(times) // 2]:.6f} {found.size}")


if __name__ == "__main__":
    main()
