# SPDX-License-Identifier: BSD-2-Clause
"""Reading a document's paragraphs: the core hands them to a callback inside one read call,
which a worker thread makes; a queue bounded in paragraphs and in bytes carries them to the
reader, so memory stays bounded however long the document and however slow its reader."""

import ctypes
import threading
from collections import deque

from . import _library
from . import _options
from ._core import CANCELLED, c_input, display_name, lib, status_message
from ._errors import CancelledError
from ._model import Paragraph, paragraph_cost
from ._result import Result

QUEUE_SIZE = 64
QUEUE_BYTES = 16 << 20  # 16 MiB

_GO_ON, _STOP = 0, 1


class _End:
    def __init__(self, result=None, error=None):
        self.result, self.error = result, error


class _Reader:
    """The worker thread's side: the read call, the queue and its bounds. It holds no reference
    to its Document, so a Document dropped unread is collected, and closing it ends the read."""

    def __init__(self, converter, c_input, keep, options, name, queue_size, queue_bytes):
        self.converter = converter
        self.name = name
        self._input, self._keep, self._options = c_input, keep, options
        self._most_items = max(1, queue_size)
        self._most_bytes = max(1, queue_bytes)
        self._lock = threading.Condition()
        self._items = deque()  # (paragraph, cost)
        self.queued_bytes = 0
        self.most_queued_bytes = 0  # the most the queue ever held, in bytes
        self.handed = 0  # paragraphs the core handed over
        self.stopping = False  # the document is closed: the read stops at once
        self.cancelled = False  # the converter was closed under the read
        self.waiting_for_room = False  # the worker holds a paragraph the queue has no room for
        self.end = None
        self._callback = _library.PARAGRAPH_FN(self._on_paragraph)
        self._failure = None
        self.thread = threading.Thread(target=self._read, name="samna-read", daemon=True)

    def start(self):
        self.converter._register(self)
        try:
            self.thread.start()
        except BaseException:
            self.converter._unregister(self)
            self.end = _End(error=None)
            raise

    def _read(self):
        try:
            with self.converter._use() as pointer:
                result = Result(lib().samna_read_with(pointer, ctypes.byref(self._input), ctypes.byref(self._options),
                                                      self._callback, None))
            end = _End(result=result)
        except BaseException as error:  # handed to the reading thread
            end = _End(error=error)
        finally:
            self.converter._unregister(self)
        with self._lock:
            self.end = end
            self._lock.notify_all()

    def _room(self, cost):
        """Whether a paragraph of this cost may be queued now; an empty queue takes any one."""
        if not self._items:
            return True
        return len(self._items) < self._most_items and self.queued_bytes + cost <= self._most_bytes

    def _on_paragraph(self, user, paragraph):
        try:
            p = paragraph.contents
            cost = paragraph_cost(p)
            with self._lock:
                while not (self.stopping or self.cancelled or self._room(cost)):
                    self.waiting_for_room = True
                    self._lock.wait()
                self.waiting_for_room = False
                if self.stopping or self.cancelled:
                    return _STOP
            # Made only once there is room: a reader that waits holds no paragraph beyond the queue.
            item = Paragraph._from_c(p)
            with self._lock:
                self._items.append((item, cost))
                self.queued_bytes += cost
                self.most_queued_bytes = max(self.most_queued_bytes, self.queued_bytes)
                self.handed += 1
                self._lock.notify_all()
            return _GO_ON
        except BaseException as error:
            self._failure = error
            return _STOP

    def next_item(self):
        """The next paragraph, or the _End of the read once the queue is empty; None when the
        document was closed."""
        with self._lock:
            while not self._items and self.end is None and not self.stopping and not self.cancelled:
                self._lock.wait()
            if self.stopping:
                return None
            if self._items and not self.cancelled:
                item, cost = self._items.popleft()
                self.queued_bytes -= cost
                self._lock.notify_all()
                return item
            while self.end is None:
                self._lock.wait()
            return self.end

    def outcome(self, end):
        """The exception that ends the iteration: the read's own, or None at a clean end."""
        if self.cancelled:
            return CancelledError(f"{self.name}: {status_message(CANCELLED)}", CANCELLED)
        if end.error is not None:
            return end.error
        if self._failure is not None:
            return self._failure
        return end.result.error()

    def stop(self, cancelled=False):
        """Stops the read (the queue's waits, and the core's read within milliseconds) and waits
        for the thread; cancelled: the converter is being closed, which cancels the core itself
        and clears nothing."""
        with self._lock:
            if cancelled:
                self.cancelled = True
            else:
                self.stopping = True
            self._items.clear()
            self.queued_bytes = 0
            running = self.end is None
            self._lock.notify_all()
        cancelling = running and not cancelled
        if cancelling:
            self.converter._cancel(True)
        if self.thread.ident is not None and threading.current_thread() is not self.thread:
            self.thread.join()
        if cancelling:
            self.converter._cancel(False)


class Document:
    """An open document: iterating gives its Paragraphs in order. A worker thread reads them
    ahead of the iteration into a queue that holds at most queue_size paragraphs and about
    queue_bytes bytes of them (their text and a share for each run and tab stop; a single
    paragraph larger than that still passes, alone), so memory stays bounded however long the
    document and however slow its reader. close() (or leaving the with block) stops the read at
    once, also inside a long paragraph, and waits for the thread; a converter opened for the
    document is released with it. Closing the converter under a document cancels its read: the
    document's next paragraph then raises CancelledError."""

    def __init__(self, converter, source, *, queue_size=QUEUE_SIZE, queue_bytes=QUEUE_BYTES, name=None,
                 max_stream=None, salvage=False, owns_converter=False):
        self._converter = converter
        self._owns = owns_converter
        self._done = False
        self.result = None  # the core's counts and warnings, once the document is read to its end
        options = _options.options(max_stream=max_stream, salvage=salvage)
        c, keep = c_input(source, name)
        self._reader = _Reader(converter, c, keep, options, display_name(source, name), queue_size, queue_bytes)
        self._reader.start()

    @property
    def queued(self):
        """The paragraphs read ahead and waiting in the queue."""
        with self._reader._lock:
            return len(self._reader._items)

    @property
    def queued_bytes(self):
        """About the memory the paragraphs in the queue hold, in bytes."""
        return self._reader.queued_bytes

    def __iter__(self):
        return self

    def __next__(self):
        if self._done:
            raise StopIteration
        item = self._reader.next_item()
        if isinstance(item, Paragraph):
            return item
        self._done = True
        self._reader.thread.join()
        self._release()
        if item is None:
            raise StopIteration
        error = self._reader.outcome(item)
        if error is None:
            self.result = item.result.summary()
            raise StopIteration
        raise error

    def paragraphs(self):
        """All paragraphs, read to the end."""
        return list(self)

    def close(self):
        reader = getattr(self, "_reader", None)
        if reader is None:
            return
        if not self._done:
            self._done = True
            reader.stop()
        self._release()

    def _release(self):
        converter, self._converter = self._converter, None
        if self._owns and converter is not None:
            converter.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter is shutting down
            pass
