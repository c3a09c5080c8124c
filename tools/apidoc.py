#!/usr/bin/python3.11
"""Writes the reference of the module core (docs/api.md) from the module itself.

  apidoc.py LAUNCHER OUTPUT [--check REFERENCE]

The reference is read from the real engine: the script lays out a small game whose start
script is this file, runs LAUNCHER on it headless, and the game, inside the engine, walks
core and its submodules and writes OUTPUT. Every module, class (bases, constructor
signatures with their keywords and defaults), member (kind, signature, docstring) and enum
(names and values) is listed, in a fixed order, so the same module always gives the same
text. A class, method, property, event, enum or module function without a docstring fails
the run (the reference is written all the same). --check compares OUTPUT with REFERENCE
(the committed docs/api.md) and fails when they differ.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

MODULES = ["core", "core.geom", "core.xml", "core.text", "core.system", "core.mod", "core.anim",
           "core.media", "core.pflow"]

# One overload in a binding-layer docstring: "name( (type)arg1 [, (str)id='x']) -> ret :".
SIGNATURE = re.compile(r"^(\w+)\((.*)\) -> (.*?)(?: :)?$")
ADDRESS = re.compile(r" at 0x[0-9a-fA-F]+")


# --- inside the engine ----------------------------------------------------------------------------

def parse_doc(doc):
    """The binding layer's docstring: (the overloads' Python signatures, the author's text)."""
    signatures, text = [], []
    lines = (doc or "").split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        match = SIGNATURE.match(line.strip()) if not line.startswith(" ") else None
        if match:
            signatures.append("%s(%s) -> %s" % (match.group(1), match.group(2).strip(), match.group(3)))
            i += 1
            continue
        if line.strip() == "C++ signature :":
            i += 1
            while i < len(lines) and lines[i].startswith("        "):
                i += 1
            continue
        if line.strip():
            text.append(line.strip())
        i += 1
    seen = []
    for t in text:
        if t not in seen:
            seen.append(t)
    return signatures, " ".join(seen)


def constructor_keywords(signature):
    """The parameters of an __init__ signature without self, as name=default."""
    inner = signature[signature.index("(") + 1:signature.rindex(")")].strip()
    pieces = re.split(r" ?\[?, (?=\([\w.]+\)\w)", inner.rstrip("] "))
    params = [re.sub(r"^\(([\w.]+)\)", "", piece.strip().rstrip("]").strip()) for piece in pieces[1:]]
    return ", ".join(params)


_ENUM_PATHS = {}


def enum_paths():
    """{enumeration: the name a script reaches it by}, for every enumeration of the modules. The
    binding's repr names an enumeration by its module and its own name alone
    (core.geom.Type.Point for core.geom.Light.Type.Point), which a script cannot evaluate when
    the enumeration is declared inside a class."""
    if not _ENUM_PATHS:
        import importlib

        def walk(prefix, owner, seen):
            for key in sorted(k for k in vars(owner) if not k.startswith("__")):
                value = vars(owner)[key]
                if is_enum(value):
                    _ENUM_PATHS.setdefault(value, prefix + key)
                elif isinstance(value, type) and value not in seen:
                    seen.add(value)
                    walk(prefix + key + ".", value, seen)
        modules = [importlib.import_module(m) for m in MODULES]
        for name, module in zip(MODULES, modules):   # a module's own enumerations first
            for key in sorted(k for k in vars(module) if not k.startswith("__")):
                if is_enum(getattr(module, key)):
                    _ENUM_PATHS.setdefault(getattr(module, key), name + "." + key)
        for name, module in zip(MODULES, modules):
            walk(name + ".", module, set())
    return _ENUM_PATHS


_BY_REPR = {}


def enums_by_repr():
    """{the name the binding's repr gives an enumeration: [the enumerations it may be]}."""
    if not _BY_REPR:
        for enum in enum_paths():
            _BY_REPR.setdefault("%s.%s" % (enum.__module__, enum.__name__), []).append(enum)
    return _BY_REPR


def enum_value_name(value):
    """An enumeration's value by the name a script evaluates: core.geom.Light.Type.Point; a
    number that is no member of it as core.geom.Light.Type(7)."""
    path = enum_paths().get(type(value))
    if path is None:
        return repr(value)
    name = getattr(value, "name", None)
    if name is not None and name in type(value).names:
        return "%s.%s" % (path, name)
    return "%s(%d)" % (path, int(value))


def script_names(text, cls=None):
    """Every enumeration value the binding's repr names in text (a default in a signature),
    given by the name a script reaches it by. Where two enumerations share a repr, the one
    declared inside cls wins."""
    by_repr = enums_by_repr()

    def scripted(match):
        owner, value = match.group(1), match.group(2)
        found = [e for e in by_repr.get(owner, []) if value in e.names]
        if cls is not None and len(found) > 1:
            found = [e for e in found if vars(cls).get(e.__name__) is e] or found
        return "%s.%s" % (enum_paths()[found[0]], value) if found else match.group(0)
    return re.sub(r"\b(core(?:\.\w+)*)\.(\w+)\b", scripted, text)


def is_binding_function(value):
    return type(value).__name__ == "function" and type(value).__module__ == "Boost.Python"


def is_enum(value):
    return isinstance(value, type) and any(b.__name__ == "enum" for b in value.__mro__[1:])


def clean(text):
    return ADDRESS.sub("", text).replace("|", "\\|")


class Reference:
    def __init__(self):
        self.out = []
        self.missing = []
        self.counts = {"classes": 0, "members": 0, "enums": 0}

    def line(self, text=""):
        self.out.append(text)

    def need(self, where, doc):
        if not doc:
            self.missing.append(where)
        return doc or "(no description)"

    def enum(self, prefix, name, value, depth):
        self.counts["enums"] += 1
        self.line("%s enum `%s%s`" % ("#" * depth, prefix, name))
        self.line()
        self.line(self.need(prefix + name, (value.__doc__ or "").strip()
                            if value.__doc__ != int.__doc__ else ""))
        self.line()
        self.line("| name | value |")
        self.line("|---|---|")
        for number, member in sorted(value.values.items()):
            self.line("| `%s` | %d |" % (clean(str(member).split(".")[-1]), number))
        self.line()

    def function(self, where, name, value, kind):
        function = getattr(value, "__wrapped__", value)
        signatures, doc = parse_doc(function.__doc__)
        return signatures, doc

    def klass(self, prefix, cls, depth):
        self.counts["classes"] += 1
        name = prefix + cls.__name__
        bases = [b.__name__ for b in cls.__bases__ if b.__name__ not in ("instance", "object")]
        self.line("%s class `%s`%s" % ("#" * depth, name,
                                         " (%s)" % ", ".join("`%s`" % b for b in bases) if bases else ""))
        self.line()
        own = (cls.__doc__ or "").strip()
        self.line(self.need(name, own))
        self.line()
        members = dict(vars(cls))
        init = members.pop("__init__", None)
        if init is not None and (is_binding_function(init) or hasattr(init, "__wrapped__")):
            signatures, doc = self.function(name, "__init__", init, "constructor")
            if any("raise" not in s for s in signatures):
                self.line("Constructor:")
                self.line()
                for signature in signatures:
                    self.line("- `%s(%s)`" % (cls.__name__, clean(script_names(
                        constructor_keywords(signature), cls))))
                if doc:
                    self.line()
                    self.line(doc)
                self.line()
        rows, nested = [], []
        for key in sorted(members):
            value = members[key]
            if key in ("__doc__", "__module__", "__dict__", "__weakref__", "__instance_size__",
                       "__safe_for_unpickling__", "__getinitargs__", "__reduce__", "__qualname__",
                       "__slotnames__"):
                continue
            where = "%s.%s" % (name, key)
            if isinstance(value, type):
                nested.append((key, value))
                continue
            if isinstance(value, property):
                getter = value.fget
                signatures, _ = parse_doc(getattr(getter, "__doc__", "") or "")
                returns = signatures[0].rsplit("-> ", 1)[1] if signatures else "object"
                kind = "event" if returns == "Event" else (
                    "property" if value.fset is not None else "read-only property")
                # Read through property's own slot: the binding layer's static properties
                # hide it behind a class attribute of their type.
                doc = (vars(property)["__doc__"].__get__(value) or "").strip()
                if doc == (getattr(getter, "__doc__", None) or "").strip():
                    doc = parse_doc(doc)[1]
                rows.append((key, kind, returns, self.need(where, doc)))
            elif isinstance(value, (staticmethod, classmethod)):
                signatures, doc = parse_doc(value.__func__.__doc__)
                rows.append((key, "static method", "; ".join(signatures),
                             self.need(where, doc)))
            elif is_binding_function(value) or callable(value):
                signatures, doc = self.function(where, key, value, "method")
                if key.startswith("__"):
                    doc = doc or ""
                else:
                    doc = self.need(where, doc)
                rows.append((key, "method", "; ".join(signatures), doc))
            else:
                rows.append((key, "value", type(value).__name__, clean(enum_value_name(value))))
        self.counts["members"] += len(rows)
        if rows:
            self.line("| member | kind | signature or type | description |")
            self.line("|---|---|---|---|")
            for key, kind, signature, doc in rows:
                self.line("| `%s` | %s | `%s` | %s |" % (key, kind, clean(script_names(signature, cls)), clean(doc)))
            self.line()
        for key, value in nested:
            if is_enum(value):
                self.enum(name + ".", key, value, depth + 1)
            else:
                self.klass(name + ".", value, depth + 1)

    def module(self, module_name):
        import importlib
        module = importlib.import_module(module_name)
        self.line("## module `%s`" % module_name)
        self.line()
        names = sorted(k for k in vars(module) if not k.startswith("__"))
        functions, classes, enums, values = [], [], [], []
        for key in names:
            value = getattr(module, key)
            if type(value).__name__ == "module":
                continue
            if is_enum(value):
                enums.append((key, value))
            elif isinstance(value, type):
                classes.append((key, value))
            elif is_binding_function(value):
                functions.append((key, value))
            else:
                values.append((key, value))
        if functions:
            self.line("| function | signature | description |")
            self.line("|---|---|---|")
            for key, value in functions:
                signatures, doc = parse_doc(value.__doc__)
                self.counts["members"] += 1
                self.line("| `%s` | `%s` | %s |" % (key, clean(script_names("; ".join(signatures))),
                                                    clean(self.need(module_name + "." + key, doc))))
            self.line()
        if values:
            self.line("| value | type | repr |")
            self.line("|---|---|---|")
            for key, value in values:
                self.line("| `%s` | %s | `%s` |" % (key, type(value).__name__, clean(enum_value_name(value))))
            self.line()
        for key, value in enums:
            self.enum(module_name + ".", key, value, 3)
        for key, value in classes:
            self.klass(module_name + ".", value, 3)

    def write(self):
        self.line("# The module `core`: reference")
        self.line()
        self.line("Written by `tools/apidoc.py` from the module itself, as the engine loads it; "
                  "do not edit by hand (see docs/authoring.md for the guide). Each class lists "
                  "its own members; inherited ones are under its bases. Handlers of events are "
                  "called with the keywords `sender` and `e`. A class or enumeration declared "
                  "inside a class is reached by the dotted name this reference gives it (the "
                  "frame information of a sprite is `core.Sprite.FrameInfo`); its `repr` and "
                  "`type()` give only its module and its own name (`FrameInfo` under `core`), "
                  "which reach nothing.")
        self.line()
        for module_name in MODULES:
            self.module(module_name)
        return "\n".join(self.out).rstrip("\n") + "\n"


def run_inside(target):
    reference = Reference()
    text = reference.write()
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)
    with open(target + ".missing", "w", encoding="utf-8") as f:
        f.write("".join(m + "\n" for m in reference.missing))
    print("APIDOC %d classes, %d members, %d enums, %d undocumented" % (
        reference.counts["classes"], reference.counts["members"], reference.counts["enums"],
        len(reference.missing)))


# --- outside: running the launcher ----------------------------------------------------------------

def option(argv, name):
    if name not in argv:
        return None
    i = argv.index(name)
    value = os.path.abspath(argv[i + 1])
    del argv[i:i + 2]
    return value


def main(argv):
    argv = list(argv)
    check = option(argv, "--check")
    launcher, output = os.path.abspath(argv[0]), os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory(prefix="lm-apidoc-") as top:
        scripts = os.path.join(top, "game", "scripts")
        os.makedirs(scripts)
        shutil.copy(os.path.abspath(__file__), os.path.join(scripts, "apidoc.py"))
        with open(os.path.join(scripts, "start.py"), "w") as f:
            f.write("import os, apidoc\napidoc.run_inside(os.environ['LM_APIDOC_OUT'])\n")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null",
                   HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"),
                   LM_APIDOC_OUT=os.path.join(top, "api.md"))
        env.pop("DISPLAY", None)
        run = subprocess.run([launcher, "-g=game", "-window", "-nocompile"], cwd=top, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120)
        out = run.stdout.decode("utf-8", "replace")
        written = os.path.join(top, "api.md")
        if run.returncode != 0 or "Traceback" in out or not os.path.exists(written):
            print(out)
            print("apidoc: the engine did not write the reference")
            return 1
        summary = [l for l in out.splitlines() if l.startswith("APIDOC")]
        print(summary[-1] if summary else "")
        missing = open(written + ".missing", encoding="utf-8").read().split()
        os.makedirs(os.path.dirname(output), exist_ok=True)
        shutil.copy(written, output)
    status = 0
    for name in missing:
        print("no docstring: %s" % name)
        status = 1
    if check:
        new_text = open(output, encoding="utf-8").read()
        old_text = open(check, encoding="utf-8").read() if os.path.exists(check) else ""
        if new_text != old_text:
            import difflib
            diff = list(difflib.unified_diff(old_text.splitlines(), new_text.splitlines(),
                                             check, output, lineterm="", n=1))
            print("\n".join(diff[:80]))
            print("apidoc: %s differs from the module; regenerate it with the build target "
                  "api_reference" % check)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
