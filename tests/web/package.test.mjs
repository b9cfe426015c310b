// SPDX-License-Identifier: BSD-2-Clause
// The npm tarball as a user takes it: installed offline into a scratch project, imported there
// by its name, converting as the tool does; and a typed example compiled with tsc against its
// .d.ts (a wrong use refused).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { examples, toolConvert, webBuild } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const project = mkdtempSync(join(tmpdir(), 'samna-web-package-'));
after(() => rmSync(project, { recursive: true, force: true }));

const tarball = readdirSync(webBuild).find((n) => /^samna-\d+\.\d+\.\d+\.tgz$/.test(n));

test('the tarball holds the module, its wasm, types, README and licence', () => {
  assert.ok(tarball, `no samna-*.tgz in ${webBuild}`);
  const listing = execFileSync('tar', ['-tzf', join(webBuild, tarball)], { encoding: 'utf8' }).trim().split('\n').sort();
  assert.deepEqual(listing, ['package/LICENSE', 'package/README.md', 'package/package.json', 'package/samna.d.ts',
                             'package/samna.mjs', 'package/samna.wasm']);
});

test('installed offline into a project, it converts as the tool does', () => {
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'scratch', private: true, type: 'module' }));
  execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', '--silent', join(webBuild, tarball)],
               { cwd: project, stdio: ['ignore', 'ignore', 'inherit'] });
  const manifest = JSON.parse(readFileSync(join(project, 'node_modules', 'samna', 'package.json'), 'utf8'));
  assert.equal(manifest.type, 'module');
  assert.equal(manifest.exports['.'].types, './samna.d.ts');
  assert.match(manifest.engines.node, />=18/);
  writeFileSync(join(project, 'use.mjs'), `
    import Samna from 'samna';
    import { readFileSync } from 'node:fs';
    const samna = await Samna.load();
    const result = samna.convert(readFileSync(process.argv[2]), { to: 'markdown', name: 'letter.sam' });
    process.stdout.write(result.output);
  `);
  const output = execFileSync('node', ['use.mjs', join(examples, 'letter.sam')], { cwd: project });
  assert.equal(Buffer.compare(output, toolConvert('letter.sam', 'markdown')), 0);
});

test('a typed example compiles against the .d.ts, a wrong use does not', () => {
  for (const file of ['example.ts', 'wrong.ts', 'tsconfig.json']) copyFileSync(join(here, 'typed', file), join(project, file));
  const good = spawnSync('tsc', ['--noEmit', '-p', 'tsconfig.json'], { cwd: project, encoding: 'utf8' });
  assert.equal(good.status, 0, good.stdout + good.stderr);
  const config = JSON.parse(readFileSync(join(project, 'tsconfig.json'), 'utf8'));
  writeFileSync(join(project, 'tsconfig.wrong.json'), JSON.stringify({ ...config, files: ['wrong.ts'] }));
  const bad = spawnSync('tsc', ['--noEmit', '-p', 'tsconfig.wrong.json'], { cwd: project, encoding: 'utf8' });
  assert.notEqual(bad.status, 0);
  assert.equal((bad.stdout.match(/error TS/g) ?? []).length, 3, bad.stdout);
});
