#!/usr/bin/python3
"""Label propagation (bench_label_propagation) beside scikit-learn's DBSCAN on the same embeddings.

20,000 random unit 512-d embeddings in 200 planted persons; both cluster on 8 threads with the same
similarity threshold (DBSCAN: cosine distance, eps = 1 - threshold, min_samples = 1). Prints the time
of each, the speed-up, the pairwise F-score of each against the planted persons, and the BLAS numpy uses.
Goal: label propagation at least 5x faster than DBSCAN. Ends, as the native benchmarks do, with
"verdict: N of 1 goals met" and a non-zero exit when the goal is missed or could not be measured.

    /usr/bin/python3 bench/label_propagation_vs_dbscan.py <path of bench_label_propagation> [workdir]
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

try:
    import threadpoolctl
    from sklearn.cluster import DBSCAN
except ImportError as missing:
    threadpoolctl = DBSCAN = None
    PEER_MISSING = f"{missing} (scripts/bench.sh installs python3-sklearn)"

COUNT, DIM, PERSONS, THREADS = 20_000, 512, 200, 8
THRESHOLD = 0.5
SPREAD = 0.8  # noise norm relative to the unit centre: member-to-member cosine about 0.6
SPEED_UP_GOAL = 5.0


def planted_embeddings(seed=20240611):
    rng = np.random.default_rng(seed)
    centres = rng.standard_normal((PERSONS, DIM)).astype(np.float32)
    centres /= np.linalg.norm(centres, axis=1, keepdims=True)
    truth = np.repeat(np.arange(PERSONS), COUNT // PERSONS)
    rng.shuffle(truth)
    noise = rng.standard_normal((COUNT, DIM)).astype(np.float32) * (SPREAD / np.sqrt(DIM))
    embeddings = centres[truth] + noise
    embeddings /= np.linalg.norm(embeddings, axis=1, keepdims=True)
    return embeddings.astype(np.float32), truth


def pairs(counts):
    counts = counts.astype(np.int64)
    return int((counts * (counts - 1) // 2).sum())


def pairwise_f_score(truth, predicted):
    """Precision and recall over all pairs of faces put together (predicted) or belonging together (truth)."""
    _, pair_ids = np.unique(np.stack([truth, predicted], axis=1), axis=0, return_inverse=True)
    together_both = pairs(np.bincount(pair_ids.ravel()))
    together_predicted = pairs(np.bincount(np.unique(predicted, return_inverse=True)[1]))
    together_truth = pairs(np.bincount(np.unique(truth, return_inverse=True)[1]))
    precision = together_both / together_predicted if together_predicted else 1.0
    recall = together_both / together_truth if together_truth else 1.0
    return 2 * precision * recall / (precision + recall) if precision + recall else 0.0


def blas_description():
    infos = [i for i in threadpoolctl.threadpool_info() if i.get("user_api") == "blas"]
    if not infos:
        # Debian's numpy links libblas.so.3, which the alternatives system points at one implementation.
        with open("/proc/self/maps") as maps:
            paths = sorted({line.split()[-1] for line in maps if "libblas" in line or "libopenblas" in line})
        return ", ".join(f"{p} -> {os.path.realpath(p)}" for p in paths) or "none loaded"
    return "; ".join(f"{i.get('internal_api')} {i.get('version') or ''} ({i.get('filepath')}, "
                     f"{i.get('num_threads')} threads)" for i in infos)


def verdict(met, measured):
    """The closing line of bench::Verdicts, for this program's one goal; the exit status."""
    print(f"verdict: {int(met)} of 1 goals met" + ("" if measured else ", 1 not measured"))
    return 0 if met else 1


def load():
    return "load " + " ".join(f"{value:.2f}" for value in os.getloadavg())


def main():
    binary = sys.argv[1]
    workdir = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="bench_lp_")
    embeddings, truth = planted_embeddings()
    data_path = os.path.join(workdir, "embeddings.f32")
    labels_path = os.path.join(workdir, "labels.txt")
    embeddings.tofile(data_path)

    run = subprocess.run([binary, data_path, str(COUNT), str(DIM), str(THRESHOLD), str(THREADS), labels_path],
                         capture_output=True, text=True)
    print(run.stdout, end="")
    if run.returncode != 0:
        print(f"  label propagation / DBSCAN: NOT MEASURED ({binary} failed with status {run.returncode}: "
              f"{run.stderr.strip()})")
        return verdict(False, False)
    ours = float(run.stdout.strip().splitlines()[-1].split("median ")[1].split(" s")[0])
    ours_labels = np.loadtxt(labels_path, dtype=np.int64)
    if DBSCAN is None:
        print(f"  label propagation / DBSCAN: NOT MEASURED ({PEER_MISSING})")
        return verdict(False, False)

    with threadpoolctl.threadpool_limits(limits=THREADS, user_api="blas"):
        start = time.perf_counter()
        dbscan = DBSCAN(eps=1.0 - THRESHOLD, min_samples=1, metric="cosine", algorithm="brute",
                        n_jobs=THREADS).fit(embeddings)
        peer = time.perf_counter() - start

    print(f"numpy {np.__version__}, BLAS: {blas_description()}")
    print(f"DBSCAN (scikit-learn): {peer:.3f} s, {len(set(dbscan.labels_))} clusters")
    print(f"pairwise F-score against the planted persons: label propagation {pairwise_f_score(truth, ours_labels):.4f}, "
          f"DBSCAN {pairwise_f_score(truth, dbscan.labels_):.4f}")
    speed_up = peer / ours
    met = speed_up >= SPEED_UP_GOAL
    print(f"  speed-up over DBSCAN: {speed_up:.2f} x, goal at least {SPEED_UP_GOAL:.2f} x: "
          f"{'met' if met else 'NOT MET'} ({load()})")
    return verdict(met, True)


if __name__ == "__main__":
    sys.exit(main())
