// SPDX-License-Identifier: BSD-2-Clause
// The web build's speed beside the native tool's, measured in one run: the module's time to load,
// and the conversion rate of both on the same 15 MB document (samna_make_documents prose FILE 15),
// for text, HTML and ODT, and for text with its report line read (which takes the hashes); with
// the sizes of samna.wasm and of the page, gzipped too.
// A benchmark, never a test: it asserts nothing.
//
// usage: node web/bench/speed.mjs [BUILD_DEFAULT] [BUILD_WEB]   (default build/default, build/web)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const native = process.argv[2] ?? join(root, 'build', 'default');
const web = join(process.argv[3] ?? join(root, 'build', 'web'), 'web');
const tool = join(native, 'convert', 'cli', 'samna');
const rounds = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const time = (work) => {
  const start = process.hrtime.bigint();
  work();
  return Number(process.hrtime.bigint() - start) / 1e9;
};

const folder = mkdtempSync(join(tmpdir(), 'samna-web-speed-'));
try {
  const document = join(folder, 'prose.sam');
  execFileSync(join(native, 'bench', 'samna_make_documents'), ['prose', document, '15'], { stdio: 'ignore' });
  const bytes = readFileSync(document);
  const megabytes = bytes.length / (1 << 20);

  const { Samna } = await import(pathToFileURL(join(web, 'package', 'samna.mjs')).href);
  const loads = [];
  let samna;
  for (let i = 0; i < rounds; ++i) {
    const start = process.hrtime.bigint();
    samna = await Samna.load();
    loads.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  console.log(`module load: ${median(loads).toFixed(1)} ms (median of ${rounds}, wasm read and compiled each time)`);
  console.log(`document: ${megabytes.toFixed(1)} MiB`);
  console.log('format   web (s)  native (s)  web MiB/s  native MiB/s  web/native');
  // The report line's hashes are taken when it is read: the last row reads it, as a migration does.
  for (const [to, label, readReport] of [['text', 'text', false], ['html', 'html', false], ['odt', 'odt', false],
                                          ['text', 'text+rep', true]]) {
    const webTimes = [];
    const nativeTimes = [];
    for (let i = 0; i < rounds; ++i) {
      webTimes.push(time(() => {
        const converted = samna.convert(bytes, { to, name: 'prose.sam' });
        if (readReport) void converted.report;
      }));
      nativeTimes.push(time(() => execFileSync(tool, ['convert', document, '--to', to, '-o', join(folder, `out.${to}`), '-q'])));
    }
    const w = median(webTimes);
    const n = median(nativeTimes);
    console.log(`${label.padEnd(8)} ${w.toFixed(3).padStart(7)}  ${n.toFixed(3).padStart(10)}  ` +
                `${(megabytes / w).toFixed(1).padStart(9)}  ${(megabytes / n).toFixed(1).padStart(12)}  ${(w / n).toFixed(2).padStart(10)}`);
  }
  const size = (path) => statSync(path).size;
  const page = readFileSync(join(web, 'index.html'));
  console.log(`samna.wasm: ${size(join(web, 'package', 'samna.wasm'))} bytes, ` +
              `${gzipSync(readFileSync(join(web, 'package', 'samna.wasm')), { level: 9 }).length} gzipped`);
  console.log(`index.html: ${page.length} bytes, ${gzipSync(page, { level: 9 }).length} gzipped`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
