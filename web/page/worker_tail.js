// SPDX-License-Identifier: BSD-2-Clause
// The page's worker: the module inlined (its wasm in this very script) and the calls the page
// sends, answered in order. A message is {id, call, args}; the answer {id, value} or {id, error}.
// Outputs go back transferred, not copied.
// The glue would fetch its own inlined wasm (a data: URL) before decoding it, which the page's
// policy refuses; without fetch it decodes it at once. The worker fetches nothing else either.
self.fetch = undefined;
const samnaReady = Samna.fromCore({});

const workerCalls = {
  describe: (s) => ({ version: s.version, formats: s.formats }),
  convert: (s, bytes, options) => s.convert(bytes, options),
  info: (s, bytes, options) => s.info(bytes, options),
  screen: (s, bytes, options) => s.screen(bytes, options),
  // A page's whole step for one file: screened, then converted and described, or skipped.
  document: (s, bytes, options) => {
    const screened = s.screen(bytes, options);
    if (screened.confidence === 'no') {
      return { status: 'skipped', reason: 'not-samna', message: 'not a Samna document', name: options.name,
               report: s.reportLine(options.name, 'skipped', 'not-samna'), output: new Uint8Array(0),
               warnings: [], info: s.info(bytes, options) };
    }
    const converted = s.convert(bytes, options);
    // A charset the converter refused fails every file alike, each with its line.
    const report = converted.report ?? s.reportLine(options.name, 'failed', converted.reason, converted.message);
    return { ...converted, report, info: converted.report === null ? null : s.info(bytes, options) };
  },
  reportLine: (s, name, status, reason, message) => s.reportLine(name, status, reason, message),
  reportHeader: (s, options) => s.reportHeader(options),
  reportSummary: (s, counts, seconds) => s.reportSummary(counts, seconds),
};

self.onmessage = async (event) => {
  const { id, call, args } = event.data;
  try {
    const samna = await samnaReady;
    if (!Object.hasOwn(workerCalls, call)) throw new Error(`samna: no call ${call}`);
    const value = workerCalls[call](samna, ...args);
    const transfer = value && value.output instanceof Uint8Array ? [value.output.buffer] : [];
    self.postMessage({ id, value }, transfer);
  } catch (error) {
    self.postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
