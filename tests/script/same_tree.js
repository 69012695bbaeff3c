#!/usr/bin/env node
// Scripts keep their syntax tree: runs tersanova-cli over every script of the given folders (into
// a fresh output folder) and parses each script before and after with acorn (acorn_trees.js).
// Exits 1 when a tree differs or an output does not parse, 77 when acorn is missing. Prints the
// files compared and the bytes saved.
//
//   node same_tree.js CLI WORK [--break] FOLDER...
//
// --break joins the lines of every output first, as a filter that thought line breaks never
// matter would: the check must then fail.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { acorn, scriptsOf, originalTree, hasTree } = require('./acorn_trees.js');

if (!acorn) {
    console.log('acorn is not installed (Debian: node-acorn): skipped');
    process.exit(77);
}
const args = process.argv.slice(2);
const breakOutputs = args.includes('--break');
const [cli, work, ...folders] = args.filter((a) => a !== '--break');

let compared = 0;
let unparsed = 0;
let bytesIn = 0;
let bytesOut = 0;
const differing = [];
folders.forEach((folder, k) => {
    if (!fs.existsSync(folder)) return;  // a package not installed
    const out = path.join(work, String(k));
    fs.rmSync(out, { recursive: true, force: true });
    execFileSync(cli, ['-q', '-r', '--no-sync', '--types=js,mjs,cjs', '-o', out, folder]);
    for (const name of scriptsOf(folder)) {
        const before = fs.readFileSync(path.join(folder, name), 'utf8');
        let after = fs.readFileSync(path.join(out, name), 'utf8');
        if (breakOutputs) after = after.replace(/\n/g, ' ');
        const original = originalTree(name, before);
        if (!original) {
            ++unparsed;  // not a script acorn reads: nothing to compare
            continue;
        }
        ++compared;
        bytesIn += Buffer.byteLength(before);
        bytesOut += Buffer.byteLength(after);
        if (!hasTree(after, original)) differing.push(path.join(folder, name));
    }
});
const saved = bytesIn - bytesOut;
console.log(`${compared} scripts compared (${unparsed} not read by acorn, left out); ` +
            `${bytesIn} bytes, ${saved} saved (${(100 * saved / Math.max(bytesIn, 1)).toFixed(1)} %)`);
if (differing.length > 0) {
    console.log(`${differing.length} with another tree:`);
    for (const name of differing.slice(0, 20)) console.log(`  ${name}`);
    process.exit(1);
}
