#!/usr/bin/env python3
"""scripts/check-deps on small trees: what it reports and the floors it counts."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-deps')

# name, modules (folder -> DEPENDS), includes (folder -> included headers),
# exit code, text expected in the output ('' for none).
CASES = [
    ('side by side',
     {'text': [], 'workbook': ['text'], 'os': ['text'], 'db': [], 'widgets': [], 'app': ['workbook', 'os', 'db', 'widgets']},
     {'workbook': ['text/t.h'], 'os': ['text/t.h'], 'app': ['workbook/w.h', 'os/o.h', 'db/d.h', 'widgets/g.h']},
     0, 'floors: 3 (text <- os <- app)'),
    ('bottom on bottom',
     {'text': [], 'os': ['text'], 'db': ['os']},
     {'os': ['text/t.h'], 'db': ['os/o.h']},
     1, 'src/db/d.cpp:1: bottom library db/ includes os/o.h of bottom library os/'),
    ('widgets on db',
     {'db': [], 'widgets': ['db']},
     {'widgets': ['db/d.h']},
     1, 'bottom library widgets/ includes db/d.h of bottom library db/'),
    ('bottom on school is not declared',
     {'db': [], 'school': ['db'], 'workbook': []},
     {'school': ['db/d.h'], 'workbook': ['school/s.h']},
     1, 'workbook/ includes school/s.h, but does not depend on school/'),
    ('one folder',
     {'db': []},
     {},
     0, 'floors: 1 (db)'),
]


def make_tree(root, modules, includes):
    lines = [f'tessaly_module({m}' + (f' DEPENDS {" ".join(d)}' if d else '') + ')' for m, d in modules.items()]
    with open(os.path.join(root, 'CMakeLists.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    for folder in modules:
        os.makedirs(os.path.join(root, 'src', folder))
        letter = {'text': 't', 'workbook': 'w', 'os': 'o', 'db': 'd', 'widgets': 'g', 'school': 's'}.get(folder, 'x')
        with open(os.path.join(root, 'src', folder, f'{letter}.h'), 'w', encoding='utf-8') as f:
            f.write('#pragma once\n')
        with open(os.path.join(root, 'src', folder, f'{letter}.cpp'), 'w', encoding='utf-8') as f:
            f.write(''.join(f'#include "{h}"\n' for h in includes.get(folder, [])))


def main():
    failures = []
    for name, modules, includes, code, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, modules, includes)
            run = subprocess.run([sys.executable, CHECK, '--graph', '--root', root],
                                 capture_output=True, text=True)
            output = run.stdout + run.stderr
            if run.returncode != code or expected not in output:
                failures.append(f'{name}: exit {run.returncode}, wanted {code} and "{expected}"; got:\n{output}')
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
