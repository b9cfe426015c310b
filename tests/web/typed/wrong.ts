// SPDX-License-Identifier: BSD-2-Clause
// Uses the types would refuse: tsc must fail on this file.
import Samna from 'samna';

const samna = await Samna.load();
samna.convert('not bytes', { to: 'text' });
samna.convert(new Uint8Array(0), { width: '40' });
const output: string = samna.convert(new Uint8Array(0)).output;
export { output };
