# -*- coding: utf-8 -*-
# Apache License 2.0 (see LICENSE)
# Where a table named on the controller is: the one rule the table action plugin and the
# table_path lookup share.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import os

from ansible.errors import AnsibleError


def find_table(name, search, task_vars):
    """The controller's file for the table `name`. An absolute path is taken as it is; a
    relative one is looked for with `search` (the task's search path: the role's files/, the
    playbook's directory and its files/; it returns None when the file is not there), then in
    the host's inventory directory, then in the directory ansible-playbook runs in. Raises
    AnsibleError naming every place that was looked in."""
    name = os.path.expanduser(name)
    if os.path.isabs(name):
        if os.path.isfile(name):
            return name
        raise AnsibleError("the table %s does not exist on the controller" % name)
    found = search(name)
    if found:
        return found
    looked = ["the role's files/ and the playbook's directory"]
    places = []
    if task_vars.get("inventory_dir"):
        places.append(os.path.join(task_vars["inventory_dir"], name))
    places.append(os.path.join(os.getcwd(), name))
    for place in places:
        if os.path.isfile(place):
            return place
        looked.append(place)
    raise AnsibleError("the table %s was not found on the controller; looked in %s"
                       % (name, ", ".join(looked)))
