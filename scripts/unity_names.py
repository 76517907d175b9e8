"""What a C++ source defines with internal linkage, as far as a unity batch cares.

A framework source cannot be wrapped in a namespace of its own (it defines the members its
headers declare), so two sources go into one batch only when neither defines a name with
internal linkage (a static, a constant, anything in an anonymous namespace) that the other
names at all: a clash of two such names is a compile error at best, and at worst an overload
that silently takes the other file's function. The scan is a small tokenizer, not a parser:
it follows braces and namespaces and reads each statement at namespace scope.
"""
import re

_TOKEN = re.compile(r"[A-Za-z_]\w*|::|\S")
_KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "alignas",
    "static_assert", "noexcept", "operator", "template", "typename", "class", "struct", "enum",
    "union", "const", "constexpr", "static", "inline", "extern", "thread_local", "unsigned",
    "signed", "void", "int", "long", "short", "char", "bool", "float", "double", "auto",
}


_SPECIAL = re.compile(r"[#/R\"'\n]")
_NON_SPACE = re.compile(r"\S")
_IDENT_START = re.compile(r"[A-Za-z_]")


def _strip(text):
    """The text without comments, string and character literals and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        # A run of characters that start nothing is copied whole.
        special = _SPECIAL.search(text, i)
        j = n if special is None else special.start()
        if j > i:
            run = text[i:j]
            out.append(run)
            if _NON_SPACE.search(run):
                line_start = False
            i = j
            continue
        c = text[i]
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == 'R' and text.startswith('R"', i):
            open_paren = text.find("(", i)
            delim = ")" + text[i + 2:open_paren] + '"'
            end = text.find(delim, open_paren)
            i = n if end < 0 else end + len(delim)
            out.append('""')
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(c)
                i += 1
                continue
            out.append(c + c)
            i = j + 1
            continue
        line_start = c == "\n"
        out.append(c)
        i += 1
    return "".join(out)


def _declared_name(statement):
    """The name a namespace-scope statement declares, or None (qualified names define members
    of something declared elsewhere, so they are not the file's own)."""
    # Template argument lists name nothing.
    depth, plain = 0, []
    for t in statement:
        if t == "<":
            depth += 1
        elif t == ">":
            depth = max(0, depth - 1)
        elif depth == 0:
            plain.append(t)
    stop = len(plain)
    for mark in ("(", "=", "[", "{", ":"):
        if mark in plain:
            stop = min(stop, plain.index(mark))
    head = plain[:stop]
    for kind in ("struct", "class", "enum", "union"):
        if kind in head:
            rest = [t for t in head[head.index(kind) + 1:] if t not in ("class", "struct")]
            if rest and _IDENT_START.match(rest[0]):
                return rest[0]
    idents = [i for i, t in enumerate(head) if re.match(r"[A-Za-z_]\w*$", t) and t not in _KEYWORDS]
    if not idents:
        return None
    last = idents[-1]
    if last > 0 and head[last - 1] == "::":
        return None
    return head[last]


def scan(text):
    """(internal names defined by the source, every identifier it names, whether it changes
    what later sources of a batch see: a #define or a using-directive at file scope)."""
    leaks = bool(re.search(r"^\s*#\s*define\b", text, re.M))
    tokens = _TOKEN.findall(_strip(text))
    idents = {t for t in tokens if _IDENT_START.match(t)}
    internal = set()
    scopes = []  # "anon", "ns", "enum" or "block"
    statement = []
    previous = None
    for t in tokens:
        if scopes and scopes[-1] == "enum":
            # The enumerators of an unscoped enum at namespace scope are names of the file.
            if t == "}":
                scopes.pop()
            elif previous in ("{", ",") and _IDENT_START.match(t):
                internal.add(t)
            previous = t
            continue
        previous = t
        if scopes and scopes[-1] == "block":
            if t == "{":
                scopes.append("block")
            elif t == "}":
                scopes.pop()
            continue
        if t == "}":
            if scopes:
                scopes.pop()
            statement = []
            continue
        if t not in (";", "{"):
            statement.append(t)
            continue
        if statement[:2] == ["using", "namespace"] and not scopes:
            leaks = True
        if t == "{" and statement and statement[0] == "namespace":
            scopes.append("anon" if len(statement) == 1 else "ns")
            statement = []
            continue
        if t == "{" and statement[:1] == ["extern"] and statement[1:2] == ['"']:
            scopes.append("ns")
            statement = []
            continue
        while statement[:2] == ["[", "["] and "]" in statement:
            # An attribute ([[nodiscard]], [[maybe_unused]]) says nothing of the name.
            end = statement.index("]")
            statement = statement[end + 2:] if statement[end + 1:end + 2] == ["]"] else statement[end + 1:]
        name = _declared_name(statement) if statement else None
        head = statement[:statement.index("(")] if "(" in statement else statement
        is_internal = "anon" in scopes or "static" in head or (
            ("const" in statement or "constexpr" in statement) and "(" not in statement and "extern" not in statement)
        if name and is_internal and statement[0] not in ("using", "typedef", "friend"):
            internal.add(name)
        elif name and "anon" in scopes and statement[0] in ("using", "typedef"):
            internal.add(name)
        if t == "{":
            unscoped_enum = "enum" in statement and "class" not in statement and "struct" not in statement
            scopes.append("enum" if unscoped_enum else "block")
        statement = []
    return internal, idents, leaks


def clash(a, b):
    """The names that keep two scanned sources out of one batch."""
    return (a[0] & b[1]) | (b[0] & a[1])
