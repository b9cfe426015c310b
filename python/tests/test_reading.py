# SPDX-License-Identifier: BSD-2-Clause
"""Reading paragraphs with bounded memory, and closing: a document's queue holds at most its
bytes however long the paragraphs, closing a document or its converter stops the read at once
(also inside a paragraph without a break) and leaves nothing reading a freed converter."""

import gc
import os
import threading

import made_documents
import samna
from support import Scratch, example, wait_for
from support import require_tool as setUpModule  # noqa: F401 - unittest calls it

MILLION = 1_000_000


class Documents(Scratch):
    """Documents of a few paragraphs of a million characters, written once for the class."""

    @classmethod
    def setUpClass(cls):
        import tempfile
        cls.shared = tempfile.mkdtemp(prefix="samna-py-large-")
        cls.long_paragraphs = os.path.join(cls.shared, "long-paragraphs.sam")
        with open(cls.long_paragraphs, "wb") as f:
            f.write(made_documents.long_paragraphs(8, MILLION))
        # 12 million characters without a paragraph break: the core cuts it at its length cap.
        cls.breakless = os.path.join(cls.shared, "breakless.sam")
        with open(cls.breakless, "wb") as f:
            f.write(made_documents.long_paragraphs(1, 12 * MILLION, broken=False))
        cls.breakless_pieces = 12

    @classmethod
    def tearDownClass(cls):
        import shutil
        shutil.rmtree(cls.shared, ignore_errors=True)


class BoundedQueue(Documents):
    def read_slowly(self, document):
        """Takes each paragraph only once the worker has filled the queue as far as it may."""
        reader = document._reader
        count = 0
        while True:
            wait_for(lambda: reader.end is not None or reader.waiting_for_room, "the worker waits for room")
            try:
                paragraph = next(document)
            except StopIteration:
                return count
            self.assertEqual(paragraph.index, count)
            count += 1

    def test_the_queue_holds_at_most_its_bytes_of_long_paragraphs(self):
        bound = 3 << 20
        document = samna.open(self.long_paragraphs, queue_bytes=bound)
        with document:
            count = self.read_slowly(document)
        self.assertEqual(count, 8)
        reader = document._reader
        self.assertLessEqual(reader.most_queued_bytes, bound)
        # It did fill to its bound: three of the paragraphs, never the 64 paragraphs allowed.
        self.assertGreater(reader.most_queued_bytes, 3 * MILLION)
        self.assertEqual(document.result["paragraphs"], 8)

    def test_the_default_bound_is_in_bytes_too(self):
        # Eight paragraphs of a million characters fit the default 16 MiB; the queue of 64
        # paragraphs would hold far more of a document of such paragraphs than that.
        self.assertEqual(samna.QUEUE_BYTES, 16 << 20)
        with samna.open(self.long_paragraphs, queue_bytes=samna.QUEUE_BYTES // 8) as document:
            self.read_slowly(document)
        self.assertLessEqual(document._reader.most_queued_bytes, samna.QUEUE_BYTES // 8)

    def test_a_paragraph_larger_than_the_bound_passes_alone(self):
        path = self.write("paragraphs.sam", made_documents.long_paragraphs(5, 10_000))
        with samna.open(path, queue_bytes=1000) as document:
            count = self.read_slowly(document)
        self.assertEqual(count, 5)
        self.assertLess(document._reader.most_queued_bytes, 2 * 10_200)


class Closing(Documents):
    def test_closing_inside_a_long_paragraph_stops_the_read(self):
        for queue_size in (1, 64):
            with self.subTest(queue_size=queue_size):
                document = samna.open(self.breakless, queue_size=queue_size)
                document.close()
                reader = document._reader
                self.assertFalse(reader.thread.is_alive())
                self.assertLess(reader.handed, self.breakless_pieces, "the read went on to the end")
                # Cancelled inside the core, or stopped at a paragraph it was handing over.
                self.assertIn(reader.end.result.status, (samna.CancelledError.status, samna.StoppedError.status))
                self.assertIsNone(document.result)
                with self.assertRaises(StopIteration):
                    next(document)

    def test_closing_after_the_first_paragraph(self):
        with samna.open(self.breakless) as document:
            first = next(document)
        self.assertEqual(first.end, samna.End.CAPPED)
        self.assertLess(document._reader.handed, self.breakless_pieces)

    def test_a_converter_reads_again_after_a_document_is_closed(self):
        letter = example("letter.sam")
        with samna.Converter() as converter:
            with converter.open(self.breakless) as document:
                next(document)
            # The cancel that stopped the read is cleared: the converter works as before.
            self.assertEqual(converter.convert(letter), samna.convert(letter))
            with converter.open(letter) as document:
                self.assertEqual(len(document.paragraphs()), samna.conversion(letter).paragraphs)

    def test_closing_the_converter_cancels_its_documents(self):
        for closer in ("this thread", "another thread"):
            with self.subTest(closer=closer):
                converter = samna.Converter()
                document = converter.open(self.breakless, queue_size=1)
                next(document)
                if closer == "this thread":
                    converter.close()
                else:
                    thread = threading.Thread(target=converter.close)
                    thread.start()
                    thread.join()
                self.assertTrue(converter.closed)
                self.assertIsNone(converter._pointer)
                self.assertFalse(document._reader.thread.is_alive())
                self.assertLess(document._reader.handed, self.breakless_pieces)
                with self.assertRaises(samna.CancelledError):
                    next(document)
                with self.assertRaises(StopIteration):
                    next(document)
                with self.assertRaises(samna.ArgumentError):
                    converter.open(example("letter.sam"))

    def test_closing_the_converter_under_a_conversion_of_another_thread(self):
        converter = samna.Converter()
        failures = []
        writing = threading.Event()

        class WaitsForTheClose:
            def write(self, data):
                # The first chunk is held until the close has cancelled the converter.
                writing.set()
                wait_for(lambda: converter._closing, "the converter is being closed")
                return len(data)

        def convert():
            try:
                converter.convert(self.breakless, output=WaitsForTheClose())
            except BaseException as error:  # looked at below
                failures.append(error)

        thread = threading.Thread(target=convert)
        thread.start()
        wait_for(writing.is_set, "the conversion writes")
        converter.close()
        self.assertIsNone(converter._pointer)
        thread.join()
        self.assertEqual([type(e) for e in failures], [samna.CancelledError])

    def test_closing_the_converter_from_its_own_callback(self):
        converter = samna.Converter()

        class Closes:
            def write(self, data):
                converter.close()

        with self.assertRaises(samna.CancelledError):
            converter.convert(self.breakless, output=Closes())
        self.assertIsNone(converter._pointer, "freed once its call returned")

    def test_a_document_dropped_unread_ends_its_read(self):
        document = samna.open(self.breakless, queue_size=1)
        thread = document._reader.thread
        del document
        gc.collect()
        self.assertFalse(thread.is_alive())
