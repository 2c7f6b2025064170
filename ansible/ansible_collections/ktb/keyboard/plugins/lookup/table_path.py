# -*- coding: utf-8 -*-
# Apache License 2.0 (see LICENSE)
# The controller's path of a table, found as ktb.keyboard.table finds controller_src.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
name: table_path
short_description: Find a key table on the controller
version_added: "1.1.0"
description:
  - Returns the path of each table named, as M(ktb.keyboard.table) finds I(controller_src).
  - An absolute path is taken as it is. A relative one is looked for in the role's C(files/),
    the playbook's directory and its C(files/), the host's inventory directory, then the
    directory C(ansible-playbook) runs in; the first that holds it is taken.
  - A table found nowhere fails, naming every place looked in.
options:
  _terms:
    description: The tables' names.
    required: true
    type: list
    elements: str
author:
  - KTB tools team (!UNKNOWN)
"""

EXAMPLES = r"""
- name: Copy the table the role rolls out
  ansible.builtin.copy:
    src: "{{ lookup('ktb.keyboard.table_path', 'tables/till07.kts') }}"
    dest: /var/lib/ktb/till.kts
    mode: "0644"
"""

RETURN = r"""
_raw:
  description: The absolute path of each table.
  type: list
  elements: path
"""

from ansible.module_utils.common.text.converters import to_text
from ansible.plugins.lookup import LookupBase

from ansible_collections.ktb.keyboard.plugins.plugin_utils.table_path import find_table


class LookupModule(LookupBase):
    def run(self, terms, variables=None, **kwargs):
        variables = variables or {}
        self.set_options(var_options=variables, direct=kwargs)

        def search(name):
            found = self.find_file_in_search_path(variables, "files", name, ignore_missing=True)
            return to_text(found) if found else None

        return [find_table(to_text(term), search, variables) for term in terms]
