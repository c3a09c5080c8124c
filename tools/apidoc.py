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


def own_enum_defaults(keywords, cls, name):
    """A default from an enum declared inside the class is shown by the name a script reaches it
    by: the binding's repr drops the class (core.Align.Camera for core.Sprite.Align.Camera)."""
    def scoped(match):
        enum, value = match.group(1), match.group(2)
        outer = getattr(sys.modules.get("core"), enum, None)
        inner = getattr(cls, enum, None)
        if is_enum(inner) and value in inner.names and not (is_enum(outer) and value in outer.names):
            return "%s.%s.%s" % (name, enum, value)
        return match.group(0)
    return re.sub(r"\bcore\.(\w+)\.(\w+)\b", scoped, keywords)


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
                    self.line("- `%s(%s)`" % (cls.__name__, clean(own_enum_defaults(
                        constructor_keywords(signature), cls, name))))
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
                rows.append((key, "value", type(value).__name__, clean(repr(value))))
        self.counts["members"] += len(rows)
        if rows:
            self.line("| member | kind | signature or type | description |")
            self.line("|---|---|---|---|")
            for key, kind, signature, doc in rows:
                self.line("| `%s` | %s | `%s` | %s |" % (key, kind, clean(signature), clean(doc)))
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
                self.line("| `%s` | `%s` | %s |" % (key, clean("; ".join(signatures)),
                                                    clean(self.need(module_name + "." + key, doc))))
            self.line()
        if values:
            self.line("| value | type | repr |")
            self.line("|---|---|---|")
            for key, value in values:
                self.line("| `%s` | %s | `%s` |" % (key, type(value).__name__, clean(repr(value))))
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
                  "called with the keywords `sender` and `e`.")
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
