# SPDX-License-Identifier: BSD-2-Clause
"""A folder of documents converted on a Dask cluster of local worker processes, one task per
file calling the Python package (samna.batch.convert_file), against a serial run of the same
function and against the samna tool: the outputs byte for byte, the report lines gathered in
one file as the tool's --report writes them (the same header, lines and closing record but for
their times and paths), files that are no documents and damaged ones among them. Prints the
documents per second per worker.

usage: dask_test.py (through ctest: the package and the libraries come from the staged prefix)"""

import json
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.environ.get("SAMNA_STAGED_SUPPORT", os.path.join(os.path.dirname(__file__), "../install")))
import staged  # noqa: E402

PREFIX = staged.prefix()
SITE = os.path.join(PREFIX, staged.setting("SAMNA_PYTHON_SITEDIR"))
# Copies of every example in the corpus: enough tasks to measure a rate.
COPIES = int(os.environ.get("SAMNA_DASK_COPIES", "60"))
WORKERS = 2
# Files a task in the round that measures batching.
CHUNK = 25
# The fields of a report that say when it was written, and those that name where.
TIME_FIELDS = ("started", "finished", "elapsed_seconds")
PATH_FIELDS = ("path", "output", "cwd")


def corpus(folder):
    """The folder to convert: the examples (a damaged one among them) in COPIES subfolders, two
    files that are no documents and a document cut short."""
    made = staged.make_examples(os.path.join(folder, "made"))
    root = os.path.join(folder, "archive")
    for copy in range(COPIES):
        sub = os.path.join(root, f"box{copy:03}")
        os.makedirs(sub)
        for path in made:
            shutil.copy(path, sub)
    extra = {"x.sam": b"A note that is no Samna document.\n",
             "scan.pdf": b"%PDF-1.4\n1 0 obj\n<<>>\nendobj\n" * 40,
             "cut.sam": read(os.path.join(root, "box000", "letter.sam"))[:600]}
    for name, data in extra.items():
        with open(os.path.join(root, "box000", name), "wb") as f:
            f.write(data)
    paths = sorted(os.path.join(d, n) for d, _, names in os.walk(root) for n in names)
    return root, paths


def output_for(root, out, path):
    """Where the tool's -r puts a file's text: the same relative path with the format's extension."""
    relative = os.path.splitext(os.path.relpath(path, root))[0] + ".txt"
    return os.path.join(out, relative)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def comparable(line):
    """A report record without its times and paths (and the filter's path in the header)."""
    record = json.loads(line)
    for key in TIME_FIELDS + PATH_FIELDS:
        record.pop(key, None)
    record.get("filter", {}).pop("path", None)
    return record


class Distributed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = staged.Scratch()
        cls.folder = cls.scratch.__enter__()
        cls.root, cls.paths = corpus(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.__exit__(None, None, None)

    def outputs(self, name):
        out = os.path.join(self.folder, name)
        return out, [output_for(self.root, out, p) for p in self.paths]

    def test_a_cluster_converts_as_a_serial_run_and_the_tool(self):
        import dask
        from distributed import Client, LocalCluster

        import samna
        from samna.batch import convert_file, convert_files, write_report

        self.assertTrue(samna.__file__.startswith(SITE), samna.__file__)
        serial_out, serial_targets = self.outputs("serial")
        started = time.perf_counter()
        serial_lines = [convert_file(p, o, skip_foreign=True) for p, o in zip(self.paths, serial_targets)]
        serial_seconds = time.perf_counter() - started

        dask_out, dask_targets = self.outputs("dask")
        # The workers' scratch space in this test's folder rather than the system's.
        dask.config.set({"temporary-directory": os.path.join(self.folder, "workers")})
        with LocalCluster(n_workers=WORKERS, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            pids = set(client.run(os.getpid).values())
            self.assertEqual(len(pids), WORKERS)
            self.assertNotIn(os.getpid(), pids)
            # A first round loads the package and the libraries into every worker.
            warm = client.map(convert_file, self.paths[:20], [os.path.join(self.folder, "warm", f"{i}.txt")
                                                              for i in range(20)], pure=False)
            client.gather(warm)
            started = time.perf_counter()
            # Files found in a folder: what is no Samna document is skipped, as the tool's -r does.
            futures = client.map(convert_file, self.paths, dask_targets, pure=False, skip_foreign=True)
            dask_lines = client.gather(futures)
            dask_seconds = time.perf_counter() - started
            holders = {w for ws in client.who_has(futures).values() for w in ws}
            self.assertEqual(len(holders), WORKERS, "every worker took tasks")

            # Several files a task: the engine's cost per task shared among them.
            chunked_out, chunked_targets = self.outputs("chunked")
            size = CHUNK
            started = time.perf_counter()
            chunks = client.map(convert_files, [self.paths[i:i + size] for i in range(0, len(self.paths), size)],
                                [chunked_targets[i:i + size] for i in range(0, len(self.paths), size)],
                                pure=False, skip_foreign=True)
            chunked_lines = [line for chunk in client.gather(chunks) for line in chunk]
            chunked_seconds = time.perf_counter() - started
        self.assertEqual(chunked_lines, [line.replace(dask_out, chunked_out) for line in dask_lines])

        # The outputs of the cluster are the serial run's, byte for byte.
        for serial, distributed in zip(serial_targets, dask_targets):
            with self.subTest(output=os.path.relpath(distributed, dask_out)):
                self.assertEqual(os.path.exists(distributed), os.path.exists(serial))
                if os.path.exists(serial):
                    self.assertEqual(read(distributed), read(serial))
        for serial, distributed in zip(serial_lines, dask_lines):
            self.assertEqual(distributed, serial.replace(serial_out, dask_out))

        # The report: one file, the header, a line per file in the folder's order, the closing record.
        report = os.path.join(self.folder, "dask.jsonl")
        write_report(report, dask_lines, options={"to": "text", "engine": "dask", "workers": WORKERS})
        with open(report, encoding="utf-8") as f:
            lines = f.read().splitlines(keepends=True)
        header = json.loads(lines[0])
        self.assertEqual((header["record"], header["options"]["engine"]), ("run", "dask"))
        self.assertEqual([json.loads(line)["path"] for line in lines[1:-1]], self.paths)
        statuses = [json.loads(line)["status"] for line in lines[1:-1]]
        self.assertEqual(statuses.count("warnings"), COPIES + 1)  # every damaged.sam, and cut.sam
        self.assertEqual(statuses.count("skipped"), 2)  # x.sam and scan.pdf
        self.assertEqual(statuses.count("converted"), len(self.paths) - COPIES - 3)

        # The same report the tool writes for the same folder, but for times and paths.
        tool_out = os.path.join(self.folder, "tool")
        tool_report = os.path.join(self.folder, "tool.jsonl")
        done = subprocess.run([os.path.join(PREFIX, "bin/samna"), "convert", "-q", "-r", self.root, "-o", tool_out,
                               "--to", "text", "--report", tool_report], capture_output=True,
                              env=staged.clean_environment())
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(tool_report, encoding="utf-8") as f:
            tool_records = f.read().splitlines(keepends=True)
        tool_lines = {json.loads(line)["path"]: line for line in tool_records[1:-1]}
        self.assertEqual(set(tool_lines), set(self.paths))
        for path, line in zip(self.paths, lines[1:-1]):
            with self.subTest(report_line=os.path.relpath(path, self.root)):
                self.assertEqual(comparable(line), comparable(tool_lines[path]))
                ours, theirs = json.loads(line), json.loads(tool_lines[path])
                self.assertEqual(ours["path"], theirs["path"])
                self.assertEqual(ours["output"], theirs["output"] and theirs["output"].replace(tool_out, dask_out))
        self.assertEqual(comparable(lines[-1]), comparable(tool_records[-1]))
        tool_header = comparable(tool_records[0])
        tool_header["options"] = header["options"]
        self.assertEqual(comparable(lines[0]), tool_header)

        count = len(self.paths)
        print(f"\nserial: {count} documents in {serial_seconds:.3f} s, {count / serial_seconds:.0f} per second")
        print(f"dask: {count} documents in {dask_seconds:.3f} s on {WORKERS} workers, "
              f"{count / dask_seconds / WORKERS:.0f} documents per second per worker")
        print(f"dask, {CHUNK} files a task: {count} documents in {chunked_seconds:.3f} s, "
              f"{count / chunked_seconds / WORKERS:.0f} documents per second per worker")


if __name__ == "__main__":
    staged.require_module("distributed")
    sys.path.insert(0, SITE)
    # The workers are processes of their own: they find the package the same way.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [SITE, os.environ.get("PYTHONPATH")]))
    for name in ("SAMNA_FILTER", "SAMNA_CONVERT_LIBRARY", "LD_LIBRARY_PATH"):
        os.environ.pop(name, None)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Distributed)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
