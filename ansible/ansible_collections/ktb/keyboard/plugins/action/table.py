# -*- coding: utf-8 -*-
# Apache License 2.0 (see LICENSE)
# The controller's side of ktb.keyboard.table: with controller_src, finds the table on the
# controller, sends it into the task's temporary directory on the till and runs the module on
# that copy, so check mode compares the keyboard with the table the real run writes and no
# file on the till changes. Without it the module runs as it is.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import os

from ansible.errors import AnsibleError
from ansible.module_utils.common.text.converters import to_text
from ansible.plugins.action import ActionBase

from ansible_collections.ktb.keyboard.plugins.plugin_utils.table_path import find_table

MODULE = "ktb.keyboard.table"


class ActionModule(ActionBase):
    TRANSFERS_FILES = True

    def search(self, name):
        """The table in the task's search path (the role's files/, the playbook's directory),
        or None."""
        try:
            return to_text(self._find_needle("files", name))
        except AnsibleError:
            return None

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp
        args = dict(self._task.args)
        name = args.get("controller_src")
        try:
            if name is None:
                result.update(self._execute_module(module_name=MODULE, module_args=args,
                                                   task_vars=task_vars))
                return result
            if args.get("src"):
                raise AnsibleError("src and controller_src exclude each other")
            found = find_table(to_text(name), self.search, task_vars)
            remote = self._connection._shell.join_path(
                self._connection._shell.tmpdir, "table" + os.path.splitext(found)[1].lower())
            self._transfer_file(found, remote)
            self._fixup_perms2((self._connection._shell.tmpdir, remote))
            args.update(src=remote, controller_src=found)
            result.update(self._execute_module(module_name=MODULE, module_args=args,
                                               task_vars=task_vars))
            result["controller_src"] = found
        except AnsibleError as e:
            result.update(failed=True, state="untouched", msg=to_text(e))
        finally:
            self._remove_tmp_path(self._connection._shell.tmpdir)
        return result
