// SPDX-License-Identifier: BSD-2-Clause
// The module's end: how it finds samna.wasm, and its exports. In Node, load() reads samna.wasm
// beside this file and hands it to the glue; elsewhere the glue fetches it from beside this file,
// where a bundler that follows `new URL(..., import.meta.url)` puts it.
const isNode = typeof process === 'object' && typeof process.versions === 'object' &&
  typeof process.versions.node === 'string';
const wasmUrl = new URL('./samna.wasm', import.meta.url);

async function wasmOfNode() {
  const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ 'node:fs/promises');
  return readFile(wasmUrl);
}

// Loads the module: `await Samna.load()`. options.wasmBinary: the bytes of samna.wasm, when the
// caller has them; options.wasmUrl: where to fetch it from instead.
Samna.load = async function load(options = {}) {
  const core = {};
  if (options.wasmBinary !== undefined) core.wasmBinary = options.wasmBinary;
  else if (isNode && options.wasmUrl === undefined) core.wasmBinary = await wasmOfNode();
  else core.locateFile = (file) => (file.endsWith('.wasm') ? String(options.wasmUrl ?? wasmUrl) : file);
  return Samna.fromCore(core);
};

export { Samna };
export default Samna;
