#!/usr/bin/env node
// The script filter against esbuild's whitespace mode, on the hand-written scripts of the given
// folders (by default those Debian's libjs-* and node-* packages install): bytes saved, syntax
// trees kept (acorn, as tests/script/same_tree.js compares them) and time, best of N rounds.
//
//   node bench/script_corpus.js CLI [ROUNDS] [FOLDER...]
//
// esbuild (Debian's package) is run on each file with --minify-whitespace; where it is missing,
// only the filter is measured.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { acorn, scriptsOf, originalTree, hasTree } = require('../tests/script/acorn_trees.js');

const [cli, roundsText, ...given] = process.argv.slice(2);
const rounds = Number(roundsText || 3);
const folders = (given.length > 0 ? given : ['/usr/share/javascript', '/usr/share/nodejs'])
                    .filter((folder) => fs.existsSync(folder));
const esbuild = spawnSync('esbuild', ['--version']).status === 0;
if (!acorn) throw new Error('acorn is not installed (Debian: node-acorn)');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'script-corpus-'));
const files = [];
let best = Infinity;
for (let round = 0; round < rounds; ++round) {
    const start = process.hrtime.bigint();
    folders.forEach((folder, k) => {
        const out = path.join(work, String(k));
        fs.rmSync(out, { recursive: true, force: true });
        execFileSync(cli, ['-q', '-r', '--no-sync', '--types=js,mjs,cjs', '-o', out, folder]);
    });
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
folders.forEach((folder, k) => {
    for (const name of scriptsOf(folder)) {
        files.push({ source: path.join(folder, name), ours: path.join(work, String(k), name) });
    }
});

const totals = { files: 0, bytes: 0, ours: 0, oursDiffer: 0, esbuild: 0, esbuildDiffer: 0,
                 esbuildFailed: 0, esbuildTime: 0 };
for (const file of files) {
    const before = fs.readFileSync(file.source, 'utf8');
    const original = originalTree(file.source, before);
    if (!original) continue;
    const ours = fs.readFileSync(file.ours, 'utf8');
    ++totals.files;
    totals.bytes += Buffer.byteLength(before);
    totals.ours += Buffer.byteLength(ours);
    if (!hasTree(ours, original)) ++totals.oursDiffer;
    if (!esbuild) continue;
    const start = process.hrtime.bigint();
    const run = spawnSync('esbuild', ['--minify-whitespace', '--loader=js', '--log-level=error'],
                          { input: before, maxBuffer: 1 << 30 });
    totals.esbuildTime += Number(process.hrtime.bigint() - start) / 1e9;
    if (run.status !== 0) {
        ++totals.esbuildFailed;
        totals.esbuild += Buffer.byteLength(before);
        continue;
    }
    const theirs = run.stdout.toString('utf8');
    totals.esbuild += Buffer.byteLength(theirs);
    if (!hasTree(theirs, original)) ++totals.esbuildDiffer;
}
fs.rmSync(work, { recursive: true, force: true });

const percent = (out) => (100 * (totals.bytes - out) / totals.bytes).toFixed(1);
console.log(`${totals.files} scripts, ${totals.bytes} bytes`);
console.log(`tersanova-cli: ${totals.bytes - totals.ours} saved (${percent(totals.ours)} %), ` +
            `${totals.oursDiffer} with another tree, whole run best of ${rounds}: ${best.toFixed(3)} s`);
if (esbuild) {
    console.log(`esbuild --minify-whitespace: ${totals.bytes - totals.esbuild} saved ` +
                `(${percent(totals.esbuild)} %), ${totals.esbuildDiffer} with another tree, ` +
                `${totals.esbuildFailed} refused, one process a file: ${totals.esbuildTime.toFixed(3)} s`);
}
