#!/usr/bin/env python3
"""The layering check on small trees of its own: a clean one passes; an upward include, an include
across one rank, a circle of headers and a file outside every room each fail, naming the file and
the include."""

import json
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

LAYERS = "low\nmiddle side\nhigh\n"


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        with open(os.path.join(root, "layers"), "w") as out:
            out.write(LAYERS)
        build = os.path.join(root, "build")
        os.makedirs(build)
        commands = [{"directory": build, "file": os.path.join(root, path),
                     "command": f"c++ -I{root} -c {os.path.join(root, path)}"}
                    for path in files if path.endswith(".cpp")]
        with open(os.path.join(build, "compile_commands.json"), "w") as out:
            json.dump(commands, out)
        done = subprocess.run([sys.executable, CHECK, "--root", root, "--build", build,
                               "--layers", os.path.join(root, "layers")], capture_output=True, text=True)
        return done.returncode, done.stderr


CLEAN = {
    "low/a.h": "#pragma once\n",
    "low/a.cpp": '#include "low/a.h"\n',
    "middle/b.h": '#pragma once\n#include "low/a.h"\n',
    "middle/b.cpp": '#include "b.h"\n',
    "high/c.cpp": '#include "middle/b.h"\n#include <vector>\n#include "not_in_the_tree.h"\n',
}

CASES = [
    ("a clean tree", {}, 0, []),
    ("an upward include", {"low/a.cpp": '#include "low/a.h"\n#include "middle/b.h"\n'}, 1,
     ['low/a.cpp: #include "middle/b.h" reaches up into middle']),
    ("an upward include through the including folder",
     {"middle/d.h": "#pragma once\n", "low/a.cpp": '#include "../middle/d.h"\n'}, 1,
     ['low/a.cpp: #include "../middle/d.h" reaches up into middle']),
    ("an include across one rank", {"side/e.h": "#pragma once\n", "middle/b.cpp": '#include "side/e.h"\n'}, 1,
     ['middle/b.cpp: #include "side/e.h" reaches across into side']),
    ("a circle of headers", {"middle/f.h": '#pragma once\n#include "middle/g.h"\n',
                             "middle/g.h": '#pragma once\n#include "middle/f.h"\n',
                             "middle/b.cpp": '#include "middle/f.h"\n'}, 1,
     ['circle: middle/f.h includes "middle/g.h", middle/g.h includes "middle/f.h"']),
    ("a file outside every room", {"loose/h.h": "#pragma once\n", "high/c.cpp": '#include "loose/h.h"\n'}, 1,
     ["loose/h.h: in no room of layers"]),
]

failures = 0
for name, change, status, messages in CASES:
    files = dict(CLEAN)
    files.update(change)
    got_status, got_messages = run(files)
    missing = [m for m in messages if m not in got_messages]
    if got_status != status or missing:
        failures += 1
        print(f"{name}: exit {got_status} (expected {status}); missing {missing}; told:\n{got_messages}")
print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
sys.exit(1 if failures else 0)
