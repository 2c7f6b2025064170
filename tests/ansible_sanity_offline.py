#!/usr/bin/python3
# Runs ansible-test with one virtual environment for every sanity test: a venv on this Python
# that sees the system's packages (yamllint, pylint, pycodestyle, voluptuous from Debian).
# ansible-test would build an environment for each test and fill it from the Python package
# index, which this machine does not reach. The environment is made at KTB_SANITY_VENV.
"""ansible-test, its sanity environments taken from the system's packages."""

import importlib
import os
import subprocess
import sys

from ansible_test._internal import main
from ansible_test._internal.host_configs import VirtualPythonConfig

VENV = os.environ["KTB_SANITY_VENV"]


def system_venv(args, python, name, coverage=False, minimize=False):
    """Stands in for ansible-test's create_sanity_virtualenv."""
    del args, name, coverage, minimize
    interpreter = os.path.join(VENV, "bin", "python")
    if not os.path.exists(interpreter):
        subprocess.check_call([sys.executable, "-m", "venv", "--without-pip",
                               "--system-site-packages", VENV])
        # What ansible-test records of an environment's PyYAML: true, with libyaml.
        with open(os.path.join(VENV, "meta.yaml.json"), "w", encoding="utf-8") as f:
            f.write("true\n")
    return VirtualPythonConfig(version=python.version, path=interpreter)


for module in ("ansible_test._internal.commands.sanity",
               "ansible_test._internal.commands.sanity.import",
               "ansible_test._internal.commands.sanity.mypy"):
    importlib.import_module(module).create_sanity_virtualenv = system_venv

sys.argv[0] = "ansible-test"
main()
