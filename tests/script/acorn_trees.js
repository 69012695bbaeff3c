// What the script checks share: the hand-written scripts of a folder, and their syntax trees as
// acorn (Debian's node-acorn) reads them, positions left out and literals kept by their raw text.
'use strict';
const fs = require('fs');
const path = require('path');

// acorn where Node.js finds it, or where Debian installs it; null when missing.
function loadAcorn() {
    for (const where of ['acorn', '/usr/share/nodejs/acorn']) {
        try {
            return require(where);
        } catch (e) {
            // try the next place
        }
    }
    return null;
}
const acorn = loadAcorn();

const isScript = (name) => /\.(js|mjs|cjs)$/i.test(name) && !/\.min\./i.test(name);

// The scripts of a folder that were written by hand, as paths below it: no symbolic links (a
// walk does not follow them), no minified files (lines of a thousand characters on average).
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

// The tree of a text as text, read as a script or a module.
function treeOf(text, sourceType) {
    const tree = acorn.parse(text, {
        ecmaVersion: 'latest',
        sourceType,
        allowHashBang: true,
        allowReturnOutsideFunction: sourceType === 'script',
        allowAwaitOutsideFunction: sourceType === 'module',
    });
    return JSON.stringify(tree, (key, value) => {
        if (key === 'start' || key === 'end' || key === 'loc' || key === 'range') return undefined;
        if (typeof value === 'bigint') return `${value}n`;
        if (value instanceof RegExp) return String(value);
        return value;
    });
}

// The tree of a file's text and the kind it was read as (a .mjs file is a module; others are
// read as a script, else as a module); null when acorn reads it as neither.
function originalTree(name, text) {
    for (const sourceType of name.endsWith('.mjs') ? ['module'] : ['script', 'module']) {
        try {
            return { sourceType, tree: treeOf(text, sourceType) };
        } catch (e) {
            // not of this kind
        }
    }
    return null;
}

// Whether the text has the tree, read as that kind.
function hasTree(text, original) {
    try {
        return treeOf(text, original.sourceType) === original.tree;
    } catch (e) {
        return false;
    }
}

module.exports = { acorn, scriptsOf, originalTree, hasTree };
