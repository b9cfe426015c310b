// SPDX-License-Identifier: BSD-2-Clause
// The module's interface over the core's C interface, shared by the module (samna.mjs) and the
// page's worker: it follows the Emscripten glue, whose factory createSamnaCore it uses. Each
// document is written into the glue's in-memory file system, read by the core from there, and
// removed again.

const SAMNA_OK = 0;
const SAMNA_FORMAT_COUNT = 9;
const SALVAGE_MODES = { off: 0, chain: 1, all: 2 };
const LAYOUT_MODES = { off: 0, plain: 1, terminal: 2 };
const INPUT_FOLDER = '/input';

// The number a mode goes by: false/true, or its name.
function modeNumber(value, modes, what, onTrue) {
  if (value === undefined || value === null || value === false) return 0;
  if (value === true) return modes[onTrue];
  if (typeof value === 'string' && Object.hasOwn(modes, value)) return modes[value];
  throw new TypeError(`samna: ${what} is one of ${Object.keys(modes).join(', ')}, not ${String(value)}`);
}

function widthNumber(width) {
  if (width === undefined || width === null) return 0;
  if (!Number.isInteger(width) || width < 0 || width > 0xFFFFFFFF) {
    throw new TypeError(`samna: width is a whole number of columns, not ${String(width)}`);
  }
  return width;
}

// The time the office packages record: seconds since 1970 (UTC) as a string, or '' for now.
function timeText(time) {
  if (time === undefined || time === null) return '';
  if (time instanceof Date) time = Math.floor(time.getTime() / 1000);
  if (!Number.isSafeInteger(time)) throw new TypeError(`samna: time is whole seconds since 1970 or a Date, not ${String(time)}`);
  return String(time);
}

function asBytes(bytes) {
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  throw new TypeError('samna: the document is a Uint8Array, an ArrayBuffer or a typed array');
}

// The output's name as the tool gives it: the input's extension replaced by the format's.
function outputName(name, extension) {
  const slash = name.lastIndexOf('/');
  const dot = name.lastIndexOf('.');
  const stem = dot > slash + 1 ? name.slice(0, dot) : name;
  return `${stem}.${extension}`;
}

class Samna {
  #core;
  #converters = new Map();
  #sequence = 0;

  constructor(core) {
    this.#core = core;
  }

  // The module's core, from the glue's options (wasmBinary, locateFile).
  static async fromCore(options) {
    const core = await createSamnaCore(options);
    core.FS.mkdir(INPUT_FOLDER);
    return new Samna(core);
  }

  // The time a conversion records when its options give none: SOURCE_DATE_EPOCH in Node, as the
  // tool reads it; now elsewhere.
  static defaultTime() {
    const env = typeof process === 'object' && process.env ? process.env.SOURCE_DATE_EPOCH : undefined;
    return env !== undefined && /^-?[0-9]+$/.test(env) ? Number(env) : null;
  }

  // The converter core's version, e.g. "0.1.0".
  get version() {
    return this.#core.UTF8ToString(this.#core._samna_convert_version());
  }

  // The formats this build makes, in the core's order: [{name, extension, binary}].
  get formats() {
    const c = this.#core;
    const list = [];
    for (let f = 0; f < SAMNA_FORMAT_COUNT; ++f) {
      const name = c._samna_format_name(f);
      if (name === 0) continue;
      list.push({ name: c.UTF8ToString(name), extension: c.UTF8ToString(c._samna_format_extension(f)),
                  binary: c._samna_format_binary(f) === 1 });
    }
    return list;
  }

  // Converts a document: {status, code, reason, message, output, name, warnings, report}.
  convert(bytes, options = {}) {
    const c = this.#core;
    const name = String(options.name ?? 'document.sam');
    const to = String(options.to ?? 'text');
    const format = this.#withString(to, (p) => c._samna_format_from_name(p));
    if (format < 0 || c._samna_format_name(format) === 0) {
      throw new TypeError(`samna: unknown format '${to}' (${this.formats.map((f) => f.name).join(', ')})`);
    }
    const width = widthNumber(options.width);
    const salvage = modeNumber(options.salvage, SALVAGE_MODES, 'salvage', 'chain');
    const layout = modeNumber(options.layout, LAYOUT_MODES, 'layout', 'plain');
    const output = outputName(name, c.UTF8ToString(c._samna_format_extension(format)));
    const time = timeText(options.time ?? Samna.defaultTime());
    const converter = this.#converter(options.charset);
    if (typeof converter === 'object') return { ...converter, name: output };
    return this.#withInput(bytes, name, (path, namePtr) =>
      this.#withString(output, (outputPtr) => this.#withString(time, (timePtr) => {
        const call = c._samna_web_convert(converter, path, namePtr, format, width, salvage, layout, outputPtr,
                                          timePtr);
        let converted;
        let line;
        try {
          converted = { ...this.#summary(call), name: output };
          line = c.UTF8ToString(c._samna_web_call_report(call));
        } finally {
          c._samna_web_call_free(call);
        }
        return this.#withReport(converted, line, asBytes(bytes));
      })));
  }

  // The conversion's report line as `report`, its hashes of input and output taken the first time
  // it is read, from the bytes as they are then: a conversion for display does not pay for them.
  #withReport(converted, line, input) {
    let report = null;
    return Object.defineProperty(converted, 'report', {
      enumerable: true,
      get: () => (report ??= this.#hashed(line, input, converted.output)),
    });
  }

  #hashed(line, input, output) {
    const c = this.#core;
    return this.#withBytes(input, (inputPtr) => this.#withBytes(output, (outputPtr) =>
      this.#withString(line, (linePtr) => {
        const call = c._samna_web_report_hashed(linePtr, inputPtr, input.length, outputPtr, output.length);
        if (call === 0) throw new RangeError('samna: out of memory');
        try {
          return c.UTF8ToString(c._samna_web_call_report(call));
        } finally {
          c._samna_web_call_free(call);
        }
      })));
  }

  #withBytes(bytes, use) {
    return this.#withMemory(Math.max(bytes.length, 1), (p) => this.#core.HEAPU8.set(bytes, p), use);
  }

  // What `samna info --json` prints for the document, as an object.
  info(bytes, options = {}) {
    const c = this.#core;
    const converter = this.#converter(options.charset);
    if (typeof converter === 'object') throw new Error(converter.message);
    const salvage = modeNumber(options.salvage, SALVAGE_MODES, 'salvage', 'chain');
    const text = this.#withInput(bytes, String(options.name ?? 'document.sam'), (path, namePtr) => {
      const call = c._samna_web_info(converter, path, namePtr, salvage);
      try {
        return new TextDecoder().decode(this.#output(call));
      } finally {
        c._samna_web_call_free(call);
      }
    });
    return JSON.parse(text);
  }

  // Whether the document can be a Samna one at all, from its first block: {confidence, ...}.
  screen(bytes, options = {}) {
    const c = this.#core;
    const converter = this.#converter(options.charset);
    if (typeof converter === 'object') return { ...converter, confidence: null };
    const salvage = modeNumber(options.salvage, SALVAGE_MODES, 'salvage', 'chain');
    return this.#withInput(bytes, String(options.name ?? 'document.sam'), (path, namePtr) => {
      const call = c._samna_web_screen(converter, path, namePtr, salvage);
      try {
        const r = c._samna_web_call_result(call);
        const summary = this.#status(r);
        return { ...summary, confidence: c.UTF8ToString(c._samna_result_confidence(r)) };
      } finally {
        c._samna_web_call_free(call);
      }
    });
  }

  // A report line for a document that was not converted: `status` "skipped" or "failed", with
  // its reason word ("not-samna", "unreadable", ...) and a message or null.
  reportLine(name, status, reason, message = null) {
    const c = this.#core;
    return this.#withString(String(name), (namePtr) => this.#withString(String(status), (statusPtr) =>
      this.#withString(String(reason), (reasonPtr) => this.#withString(message ?? '', (messagePtr) =>
        this.#lineOf(c._samna_web_report_line(namePtr, statusPtr, reasonPtr, message === null ? 0 : messagePtr))))));
  }

  // The report's first line: the charset's converter and the run's options (an object).
  reportHeader(options = {}) {
    const c = this.#core;
    const converter = this.#converter(options.charset);
    if (typeof converter === 'object') throw new Error(converter.message);
    const json = JSON.stringify(options);
    return this.#withString(`web ${this.version}`, (toolPtr) => this.#withString(json, (jsonPtr) =>
      this.#lineOf(c._samna_web_report_header(converter, toolPtr, jsonPtr))));
  }

  // The report's last line: {converted, warnings, skipped, failed} and the run's seconds.
  reportSummary(counts, elapsedSeconds) {
    const c = this.#core;
    const n = (k) => Math.max(0, Math.trunc(Number(counts[k] ?? 0)));
    return this.#lineOf(c._samna_web_report_summary(n('converted'), n('warnings'), n('skipped'), n('failed'),
                                                    Number(elapsedSeconds) || 0));
  }

  // Frees the converters the module keeps, one per charset used.
  close() {
    for (const converter of this.#converters.values()) this.#core._samna_converter_free(converter);
    this.#converters.clear();
  }

  // A converter for the charset, made once; or, when the charset is unknown, a failed result.
  #converter(charset) {
    const c = this.#core;
    const key = charset === undefined || charset === null ? '' : String(charset);
    let converter = this.#converters.get(key);
    if (converter === undefined) {
      converter = this.#withString(key, (p) => c._samna_converter_new(0, key === '' ? 0 : p));
      if (converter === 0) throw new RangeError('samna: out of memory');
      this.#converters.set(key, converter);
    }
    const status = c._samna_converter_status(converter);
    if (status === SAMNA_OK) return converter;
    const message = c.UTF8ToString(c._samna_converter_error(converter));
    return { status: 'failed', code: status, reason: status === 2 ? 'charset' : 'filter', message,
             output: new Uint8Array(0), warnings: [], report: null };
  }

  #withString(text, use) {
    const c = this.#core;
    const size = c.lengthBytesUTF8(text) + 1;
    return this.#withMemory(size, (p) => c.stringToUTF8(text, p, size), use);
  }

  // `size` bytes of the core's memory, filled by `fill`, for the length of `use`.
  #withMemory(size, fill, use) {
    const c = this.#core;
    const p = c._malloc(size);
    if (p === 0) throw new RangeError('samna: out of memory');
    try {
      fill(p);
      return use(p);
    } finally {
      c._free(p);
    }
  }

  // The document as a file of the in-memory file system for the length of `use(path, name)`.
  #withInput(bytes, name, use) {
    const c = this.#core;
    const path = `${INPUT_FOLDER}/${++this.#sequence}`;
    c.FS.writeFile(path, asBytes(bytes));
    try {
      return this.#withString(path, (pathPtr) => this.#withString(name, (namePtr) => use(pathPtr, namePtr)));
    } finally {
      c.FS.unlink(path);
    }
  }

  #lineOf(call) {
    if (call === 0) throw new RangeError('samna: out of memory');
    try {
      return new TextDecoder().decode(this.#output(call)).replace(/\n$/, '');
    } finally {
      this.#core._samna_web_call_free(call);
    }
  }

  #output(call) {
    const c = this.#core;
    const at = c._samna_web_call_output(call);
    return c.HEAPU8.slice(at, at + c._samna_web_call_output_size(call));
  }

  #status(r) {
    const c = this.#core;
    const code = c._samna_result_status(r);
    const reason = c._samna_result_reason(r);
    return { code, reason: reason === 0 ? null : c.UTF8ToString(reason),
             message: c.UTF8ToString(c._samna_result_message(r)) };
  }

  #summary(call) {
    const c = this.#core;
    const r = c._samna_web_call_result(call);
    const warnings = [];
    for (let i = 0, n = c._samna_result_warning_count(r); i < n; ++i) {
      warnings.push({ kind: c.UTF8ToString(c._samna_result_warning_kind(r, i)),
                      message: c.UTF8ToString(c._samna_result_warning_message(r, i)),
                      streamOffset: Number(c._samna_result_warning_stream_offset(r, i)),
                      fileOffset: Number(c._samna_result_warning_file_offset(r, i)) });
    }
    const status = this.#status(r);
    const confidence = c.UTF8ToString(c._samna_result_confidence(r));
    let word = 'failed';
    if (status.code === SAMNA_OK) word = warnings.length === 0 && confidence !== 'no' ? 'converted' : 'warnings';
    return { status: word, ...status, output: status.code === SAMNA_OK ? this.#output(call) : new Uint8Array(0),
             warnings };
  }
}
