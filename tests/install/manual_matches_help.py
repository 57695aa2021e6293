#!/usr/bin/env python3
"""A program's manual page and its --help text describe the same program:
the same synopsis lines, commands and options with the same argument names,
every range, default and label size the help names for an option is in
the page's entry for that option too, the same exit statuses, and every
example of the help is among the page's examples.

    manual_matches_help.py PROGRAM PAGE.scd

The program's name is the page's title (its first line, "name(1)").
"""
import re
import subprocess
import sys

FACT = re.compile(r"\d+ to \d+|default \d+|\d+x\d+")


def plain(text):
    """scdoc markup and layout removed: what a reader sees."""
    return " ".join(re.sub(r"[*_]", "", text).split())


def parse_help(text):
    synopses, commands, options, examples, statuses = [], [], {}, [], []
    current = None
    section = "usage"
    for line in text.splitlines():
        if line.startswith("usage: ") or (section == "usage" and line.startswith("       ")):
            synopses.append(plain(line.removeprefix("usage: ")))
            continue
        if line.endswith("options:"):
            section = "options"
            continue
        if line in ("examples:", "exit status:"):
            section = line
            continue
        if section == "examples:" and line.startswith("  "):
            examples.append(line.strip())
            continue
        if section == "exit status:":
            if m := re.match(r"^  (\d+)\s{2,}", line):
                statuses.append(m.group(1))
            continue
        if section == "usage":
            section = "commands" if line.strip() == "" else section
        m = re.match(r"^  (\w+)\s{2,}", line)
        if section == "commands" and m:
            commands.append(m.group(1))
            continue
        m = re.match(r"^  (--[\w-]+)(?: ([A-Z]+))?\s{2,}(.*)$", line)
        if section == "options" and m:
            current = m.group(1)
            options[current] = [m.group(2), m.group(3)]
        elif section == "options" and current and line.startswith(" " * 10):
            options[current][1] += " " + line.strip()
    return synopses, commands, options, examples, statuses


def parse_page(text):
    sections, name = {}, None
    for line in text.splitlines():
        if line.startswith("# "):
            name = line[2:].strip()
            sections[name] = []
        elif name:
            sections[name].append(line)
    synopses = [plain(l) for l in sections.get("SYNOPSIS", []) if l.strip()]
    commands = [m.group(1) for l in sections.get("COMMANDS", []) if (m := re.match(r"^\*(\w+)\*$", l))]
    options, current = {}, None
    for line in sections.get("OPTIONS", []):
        m = re.match(r"^\*(--[\w-]+)\*(?:, \*-\w\*)?(?: _([A-Z]+)_)?$", line)
        if m:
            current = m.group(1)
            options[current] = [m.group(2), ""]
        elif current and line.startswith("\t"):
            options[current][1] += " " + plain(line)
    examples = [l.strip() for l in sections.get("EXAMPLES", []) if l.startswith("\t")]
    statuses = [m.group(1) for l in sections.get("EXIT STATUS", []) if (m := re.match(r"^\*(\d+)\*$", l))]
    return synopses, commands, options, examples, statuses


def main():
    tool, page_path = sys.argv[1], sys.argv[2]
    run = subprocess.run([tool, "--help"], capture_output=True, text=True, check=True)
    help_synopses, help_commands, help_options, help_examples, help_statuses = parse_help(run.stdout)
    with open(page_path, encoding="utf-8") as f:
        page_text = f.read()
    page_synopses, page_commands, page_options, page_examples, page_statuses = parse_page(page_text)

    problems = []
    if not help_commands or not help_options:
        problems.append("could not read the commands and options from --help:\n" + run.stdout)
    name = page_text.splitlines()[0].split("(")[0].strip()
    page_synopses = [s for s in page_synopses if s != f"{name} --help"]
    if help_synopses != page_synopses:
        problems.append(f"synopsis: --help has {help_synopses}, the page {page_synopses}")
    if help_commands != page_commands:
        problems.append(f"commands: --help has {help_commands}, the page {page_commands}")
    if not help_statuses or help_statuses != page_statuses:
        problems.append(f"exit statuses: --help has {help_statuses}, the page {page_statuses}")
    if not help_examples:
        problems.append("--help shows no examples")
    for example in help_examples:
        if example not in page_examples:
            problems.append(f"the example '{example}' of --help is not in the page")
    for option in sorted(set(help_options) | set(page_options)):
        if option not in page_options:
            problems.append(f"{option} is in --help but not in the page")
            continue
        if option not in help_options:
            problems.append(f"{option} is in the page but not in --help")
            continue
        (help_arg, help_text), (page_arg, page_text) = help_options[option], page_options[option]
        if help_arg != page_arg:
            problems.append(f"{option}: argument {help_arg} in --help, {page_arg} in the page")
        for fact in FACT.findall(help_text):
            if fact not in page_text:
                problems.append(f"{option}: --help says '{fact}', the page does not")

    for problem in problems:
        print("FAIL:", problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{name}(1) matches --help: {len(help_commands)} commands, {len(help_options)} options")
    return 0


if __name__ == "__main__":
    sys.exit(main())
