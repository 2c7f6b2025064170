"""Checks a SARIF 2.1.0 log from ktbc --check --format=sarif by its structure: the properties
the 2.1.0 schema requires, their types and allowed values, and rule references that resolve.
Exit 0 when the log is valid."""
import json
import sys

LEVELS = ("none", "note", "warning", "error")


class Invalid(Exception):
    pass


def need(cond, what):
    if not cond:
        raise Invalid(what)


def message(obj, where):
    need(isinstance(obj, dict) and isinstance(obj.get("text"), str), f"{where}: message.text")


def location(obj, where):
    need(isinstance(obj, dict), f"{where}: location object")
    phys = obj.get("physicalLocation")
    need(isinstance(phys, dict), f"{where}: physicalLocation")
    art = phys.get("artifactLocation")
    need(isinstance(art, dict) and isinstance(art.get("uri"), str) and art["uri"],
         f"{where}: artifactLocation.uri")
    need(" " not in art["uri"], f"{where}: uri holds a blank")
    region = phys.get("region")
    need(isinstance(region, dict), f"{where}: region")
    for key in ("startLine", "startColumn"):
        need(isinstance(region.get(key), int) and region[key] >= 1, f"{where}: region.{key}")


def check(log):
    need(log.get("version") == "2.1.0", "version")
    need(isinstance(log.get("$schema"), str), "$schema")
    runs = log.get("runs")
    need(isinstance(runs, list) and len(runs) == 1, "runs")
    run = runs[0]
    driver = run.get("tool", {}).get("driver")
    need(isinstance(driver, dict) and isinstance(driver.get("name"), str), "tool.driver.name")
    rules = driver.get("rules", [])
    need(isinstance(rules, list), "driver.rules")
    ids = []
    for i, rule in enumerate(rules):
        need(isinstance(rule.get("id"), str), f"rules[{i}].id")
        message(rule.get("shortDescription"), f"rules[{i}].shortDescription")
        need(rule.get("defaultConfiguration", {}).get("level") in LEVELS,
             f"rules[{i}].defaultConfiguration.level")
        ids.append(rule["id"])
    need(len(set(ids)) == len(ids), "rule ids are unique")
    for i, inv in enumerate(run.get("invocations", [])):
        need(isinstance(inv.get("executionSuccessful"), bool), f"invocations[{i}].executionSuccessful")
        for k, note in enumerate(inv.get("toolExecutionNotifications", [])):
            message(note.get("message"), f"invocations[{i}].toolExecutionNotifications[{k}]")
            need(note.get("level", "warning") in LEVELS, f"invocations[{i}] notification level")
    need(run.get("columnKind") in (None, "utf16CodeUnits", "unicodeCodePoints"), "columnKind")
    results = run.get("results")
    need(isinstance(results, list), "results")
    for i, result in enumerate(results):
        where = f"results[{i}]"
        message(result.get("message"), where)
        need(result.get("level", "warning") in LEVELS, f"{where}.level")
        rule_id = result.get("ruleId")
        need(isinstance(rule_id, str), f"{where}.ruleId")
        if "ruleIndex" in result:
            index = result["ruleIndex"]
            need(isinstance(index, int) and 0 <= index < len(ids) and ids[index] == rule_id,
                 f"{where}.ruleIndex names {rule_id}")
        locations = result.get("locations")
        need(isinstance(locations, list) and locations, f"{where}.locations")
        for k, loc in enumerate(locations):
            location(loc, f"{where}.locations[{k}]")
        for k, loc in enumerate(result.get("relatedLocations", [])):
            location(loc, f"{where}.relatedLocations[{k}]")
            message(loc.get("message"), f"{where}.relatedLocations[{k}]")
            need(isinstance(loc.get("id"), int) and loc["id"] >= 0, f"{where}.related id")


def main(path):
    with open(path, encoding="utf-8") as f:
        log = json.load(f)
    try:
        check(log)
    except Invalid as e:
        print(f"invalid SARIF: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
