#!/usr/bin/env node
// Scripts keep their syntax tree: runs tersanova-cli over every script of the given folders (into
// a fresh output folder) and parses each script before and after with acorn, positions left
// out and literals compared by their raw text. Exits 1 when a tree differs or an output does not
// parse, 77 when acorn is missing. Prints the files compared and the bytes saved.
//
//   node same_tree.js CLI WORK [--break] FOLDER...
//
// --break joins the lines of every output first, as a filter that thought line breaks never
// matter would: the check must then fail.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

let acorn;
for (const where of ['acorn', '/usr/share/nodejs/acorn']) {
    try {
        acorn = require(where);
        break;
    } catch (e) {
        // try the next place
    }
}
if (!acorn) {
    console.log('acorn is not installed (Debian: node-acorn): skipped');
    process.exit(77);
}

const args = process.argv.slice(2);
const breakOutputs = args.includes('--break');
const [cli, work, ...folders] = args.filter((a) => a !== '--break');
const isScript = (name) => /\.(js|mjs|cjs)$/i.test(name) && !/\.min\./i.test(name);

// The scripts of a folder that were written by hand: no symbolic links (the walk does not follow
// them), no minified files (lines of a thousand characters on average).
function scriptsOf(root, relative = '', found = []) {
    for (const entry of fs.readdirSync(path.join(root, relative), { withFileTypes: true })) {
        const name = path.join(relative, entry.name);
        if (entry.name.startsWith('.')) continue;
        if (entry.isDirectory()) {
            scriptsOf(root, name, found);
        } else if (entry.isFile() && isScript(entry.name)) {
            const text = fs.readFileSync(path.join(root, name), 'latin1');
            const lines = text.split('\n').length;
            if (text.length / lines < 1000) found.push(name);
        }
    }
    return found;
}

function parse(text, sourceType) {
    return acorn.parse(text, {
        ecmaVersion: 'latest',
        sourceType,
        allowHashBang: true,
        allowReturnOutsideFunction: sourceType === 'script',
        allowAwaitOutsideFunction: sourceType === 'module',
    });
}

// The tree as text, without positions; literals keep their raw text.
function treeText(tree) {
    return JSON.stringify(tree, (key, value) => {
        if (key === 'start' || key === 'end' || key === 'loc' || key === 'range') return undefined;
        if (typeof value === 'bigint') return `${value}n`;
        if (value instanceof RegExp) return String(value);
        return value;
    });
}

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
        let sourceType = null;
        let tree = null;
        for (const type of name.endsWith('.mjs') ? ['module'] : ['script', 'module']) {
            try {
                tree = treeText(parse(before, type));
                sourceType = type;
                break;
            } catch (e) {
                // not of this kind
            }
        }
        if (!sourceType) {
            ++unparsed;  // not a script acorn reads: nothing to compare
            continue;
        }
        ++compared;
        bytesIn += Buffer.byteLength(before);
        bytesOut += Buffer.byteLength(after);
        let same = false;
        try {
            same = treeText(parse(after, sourceType)) === tree;
        } catch (e) {
            same = false;
        }
        if (!same) differing.push(path.join(folder, name));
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
