#!/usr/bin/env python3
"""Checks the sources of a unity build for what a batch would hide.

    check-unity-batches.py BUILD_FOLDER

A batch (cmake/UnityBuild.cmake) is one translation unit of several sources
of one target. For every batched target of the build folder this reports:
- a using-directive at namespace scope: it reaches every later source of its
  batch;
- a name that two of the target's batched sources both declare with internal
  linkage (in an anonymous namespace, or static at namespace scope) in the
  same namespace: the two meet, and clash, as soon as a batch holds both,
  which adding or removing any source may bring about.
Using-declarations and identical aliases are not reported (declaring them
twice is allowed). Exits 1 when it reports anything.
"""
import collections
import pathlib
import re
import sys

CHECKOUT = pathlib.Path(__file__).resolve().parent.parent


def code_of(text):
    """The text without comments, literals and preprocessor lines."""
    text = re.sub(r'\\\n', ' ', text)
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"(?P<d>[^(]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                         re.S)
    text = pattern.sub(lambda m: ' ' if m.group(0)[0] == '/' else '""', text)
    return re.sub(r'^\s*#[^\n]*', '', text, flags=re.M)


def statements(code):
    """Yields (namespace path, in anonymous namespace, statement) for every
    statement at namespace scope; a statement that opens a class or function
    body is given up to its brace."""
    scopes = []  # one per open brace: a namespace name, '' when anonymous, None otherwise
    start = 0
    parentheses = 0  # braces inside parentheses (a macro's or a call's arguments) open no scope
    for i, ch in enumerate(code):
        parentheses += (ch == '(') - (ch == ')')
        if ch not in '{};' or parentheses > 0:
            continue
        at_namespace_scope = all(s is not None for s in scopes)
        head = ' '.join(code[start:i].split())
        if ch == '{':
            opened = None
            if at_namespace_scope:
                named = re.fullmatch(r'(?:inline\s+)?namespace\s+([\w:]+)', head)
                if named:
                    opened = named.group(1)
                elif re.fullmatch(r'(?:inline\s+)?namespace|extern\s*""', head):
                    opened = ''
                elif head:
                    yield namespace_path(scopes), '' in scopes, head
            scopes.append(opened)
        elif ch == '}':
            if scopes:
                scopes.pop()
        elif at_namespace_scope and head:
            yield namespace_path(scopes), '' in scopes, head
        start = i + 1


def namespace_path(scopes):
    return '::'.join(s for s in scopes if s)


def declared_name(statement):
    """(name, what) of a declaration, or None for what cannot clash."""
    s = re.sub(r'^template\s*<.*?>\s*', '', statement)
    if re.match(r'using\s+[\w:]+\s*$', s) or re.match(r'[A-Z][A-Z0-9_]*\s*\(', s):
        return None  # a using-declaration; a macro (GoogleTest's, JUCE's)
    m = re.match(r'using\s+(\w+)\s*=\s*(.*)', s)
    if m:
        return m.group(1), 'alias of ' + m.group(2)
    m = re.match(r'(?:\w+\s+)*?(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(\w+)', s)
    if m:
        return m.group(1), 'type'
    depth = 0
    for i, ch in enumerate(s):
        if ch in '<([':
            if ch == '(' and depth == 0:
                before = re.search(r'(operator\s*\S+|\w+)\s*$', s[:i])
                if before and not before.group(1).startswith('operator'):
                    return before.group(1), 'function' + parameters_of(s[i:])
                return None
            depth += 1
        elif ch in '>)]':
            depth -= 1
        elif ch in '={' and depth == 0:
            s = s[:i]
            break
    m = re.search(r'(\w+)\s*(?:\[[^\]]*\]\s*)*$', s)
    return (m.group(1), 'variable') if m else None


def parameters_of(text):
    """The parameter list that text starts with, without parameter names."""
    depth = 0
    for i, ch in enumerate(text):
        depth += ch == '('
        depth -= ch == ')'
        if depth == 0:
            break
    types = []
    for parameter in text[1:i].split(','):
        tokens = re.findall(r'[\w:]+|[*&<>]', parameter.split('=')[0])
        if len(tokens) > 1 and re.fullmatch(r'\w+', tokens[-1]):
            tokens.pop()  # the parameter's name
        types.append(' '.join(tokens))
    return '(' + ', '.join(types) + ')'


def clash(declarations):
    """Whether declarations (one per source) can meet in one batch and clash:
    overloads with different parameters and identical aliases cannot."""
    if len(declarations) < 2:
        return False
    if all(d.startswith('function(') for d in declarations):
        return len(set(declarations)) < len(declarations)
    return not (len(set(declarations)) == 1 and declarations[0].startswith('alias'))


def batched_targets(build):
    targets = collections.defaultdict(list)
    for batch in sorted(build.glob('**/unity/*.cpp')):
        target = re.sub(r'_\d+$', '', batch.stem)
        targets[target] += re.findall(r'^#include "(.*)"', batch.read_text(), re.M)
    return targets


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = []
    for target, sources in sorted(batched_targets(pathlib.Path(sys.argv[1])).items()):
        declared = collections.defaultdict(dict)
        for source in sources:
            code = code_of((CHECKOUT / source).read_text(errors='replace'))
            for path, anonymous, statement in statements(code):
                if re.match(r'using\s+namespace\b', statement):
                    problems.append(f'{source}: a using-directive at namespace scope ({statement}) reaches '
                                    f'the sources after it in its batch')
                    continue
                if not (anonymous or statement.startswith('static ')):
                    continue
                name = declared_name(statement)
                if name:
                    declared[(path, name[0])].setdefault(source, name[1])
        for (path, name), where in sorted(declared.items()):
            if clash(list(where.values())):
                places = ', '.join(sorted(where))
                problems.append(f'{target}: {path + "::" if path else ""}{name} has internal linkage in '
                                f'more than one source ({places}); give it one meaning in the target')
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
