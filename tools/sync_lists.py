#!/usr/bin/env python3
"""tools/sync_lists.py [ROOT]: puts the lists the FormatList and Contrib
tests check (the README's kind rows and count, the manual, the schema, the
contrib extension lists) in line with the list of formats, from the tests'
own messages, after `make build`. Run `make doc` after it. The fuzz
dictionary, the README's charset row and its Playing time lists are left to
hand: what is missing is printed."""
import re, subprocess, sys, json
root = sys.argv[1] if len(sys.argv) > 1 else '.'
out = subprocess.run([root + '/build/tests/sondrix_tests', '--gtest_filter=FormatList.*:Contrib.EveryEntryListsTheMusicExtensions'],
                     capture_output=True, text=True, errors='replace').stdout
lines = out.split('\n')
def edit(path, fn):
    p = root + '/' + path
    s = open(p).read(); t = fn(s)
    if t != s: open(p, 'w').write(t); print('updated', path)
for i, l in enumerate(lines):
    m = re.match(r'(contrib/\S+) lists the extensions as$', l)
    if m:
        new = lines[i + 1].strip()
        if new.startswith('{'):
            edit(m.group(1), lambda s: re.sub(r'\{669(,[a-z0-9]+)+\}', new, s))
        else:
            edit(m.group(1), lambda s: re.sub(r'669(\|[a-z0-9]+)+', new, s))
    if l == 'README.md:':
        row = lines[i + 1]
        key = row.split('|')[1].strip()
        edit('README.md', lambda s: '\n'.join(row if x.startswith('| ' + key + ' |') else x for x in s.split('\n')))
    m = re.match(r'doc/sondrix.1, under .BR kind: (Integer 1 to \d+, a stable lower-case name)', l)
    if m:
        edit('doc/sondrix.1', lambda s: re.sub(r'\nInteger 1 to \d+, a stable lower-case name\n', '\n' + m.group(1) + '\n', s))
    m = re.match(r'(README.md|doc/sondrix.1), (?:first paragraph|DESCRIPTION): (tracker modules of \d+ kinds)', l)
    if m:
        edit(m.group(1), lambda s: re.sub(r'tracker modules of \d+ kinds', m.group(2), s))
    m = re.match(r'schema/catalogue-1.json, definitions/identified/properties: "kind": (.*)$', l)
    if m:
        mx = json.loads(m.group(1))['maximum']
        edit('schema/catalogue-1.json', lambda s: re.sub(r'("kind": \{\s*"type": "integer",\s*"minimum": 1,\s*"maximum": )\d+', lambda g: g.group(1) + str(mx), s))
    m = re.match(r'schema/catalogue-1.json, definitions/identified/properties/kind_id: "enum": \[', l)
    if m:
        ids = []
        j = i + 1
        while lines[j].strip() != ']':
            ids.append(lines[j].strip().rstrip(',').strip('"')); j += 1
        def repl(s):
            mm = re.search(r'("kind_id": \{\n(\s*)"enum": \[\n)(.*?)(\n\s*\])', s, re.S)
            indent = mm.group(2) + '  '
            body = ',\n'.join(indent + '"' + x + '"' for x in ids)
            return s[:mm.start(3)] + body + s[mm.end(3):]
        edit('schema/catalogue-1.json', repl)
    if 'fuzz/fuzz_examine.dict holds none' in l:
        print('fuzz dictionary:', l, lines[i + 1])
    if l.startswith('README.md, Playing time:') or l.startswith('README.md, charset row:'):
        print(l)
