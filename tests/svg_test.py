#!/usr/bin/env python3
"""Drawings of key tables: KTBINFO --svg and --legends, KTBDIFF --svg.

  svg_test.py drawings   every model and example drawn and parsed: sizes, each key's legends
                         inside its cap and equal to the texts KTBINFO lists, escaping, the same
                         picture from a source and from its image, the change list of KTBDIFF,
                         legend sheet pages and their options
  svg_test.py readme     the README's picture is what KTBINFO draws of its example now
  svg_test.py render     librsvg: pictures to PNG (not blank), a legend sheet to PDF at the
                         paper's size with squares of the chosen size in mm
  svg_test.py chromium   a screenshot of a picture by headless Chromium (not blank)

KTB_BIN names the programs' directory and KTB_SRC the source tree. Exit code 77: skipped (a
renderer is not installed).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

BIN = os.environ["KTB_BIN"]
SRC = os.environ["KTB_SRC"]
NS = "{http://www.w3.org/2000/svg}"
SKIP = 77
ELLIPSIS = "\u2026"
README_EXAMPLE = "examples/birch_us.kts"
README_PICTURE = "docs/birch_us.svg"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(*args, cwd=None, ok=(0,)):
    p = subprocess.run([os.path.join(BIN, args[0]), *args[1:]], cwd=cwd, capture_output=True)
    if p.returncode not in ok:
        raise AssertionError(f"{' '.join(args)}: exit {p.returncode}: {p.stderr.decode(errors='replace')}")
    return p


def parse(data, what):
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        raise AssertionError(f"{what}: not well-formed XML: {e}")
    if root.tag != NS + "svg":
        raise AssertionError(f"{what}: the root is {root.tag}")
    for attr in ("width", "height"):
        if not re.fullmatch(r"[0-9.]+mm", root.get(attr, "")):
            raise AssertionError(f"{what}: {attr} is {root.get(attr)!r}")
    box = [float(v) for v in root.get("viewBox", "").split()]
    if box[:2] != [0, 0] or box[2] != float(root.get("width")[:-2]) or box[3] != float(root.get("height")[:-2]):
        raise AssertionError(f"{what}: viewBox {root.get('viewBox')} does not match the size")
    return root


def keys_of(root):
    """{key number: (group, rect, {class: text element})}"""
    out = {}
    for g in root.iter(NS + "g"):
        if g.get("class") != "key":
            continue
        rect = g.find(NS + "rect")
        texts = {t.get("class"): t for t in g.findall(NS + "text")}
        out[int(g.get("data-key"))] = (g, rect, texts)
    return out


def listed_texts(table, tmp):
    """{key: [texts]} as KTBINFO lists the table, from an image (a source is compiled first)."""
    if not table.lower().endswith(".ktb"):
        table = compiled(table, tmp)
    texts = {}
    for line in run("KTBINFO", table).stdout.decode("cp437").splitlines():
        if line.startswith("key "):
            texts.setdefault(int(line.split()[1]), []).append(line.split(" | ", 1)[1])
    return texts


def compiled(source, tmp):
    d = tempfile.mkdtemp(dir=tmp)
    name = os.path.join(d, "t.kts")
    shutil.copy(source, name)
    p = subprocess.run([os.path.join(BIN, "ktbc"), "t.kts"], cwd=d, capture_output=True)
    if p.returncode != 0:
        raise AssertionError(f"ktbc {source}: {p.stdout.decode(errors='replace')}")
    return os.path.join(d, "t.ktb")


def check_keys(root, texts, what, every=True):
    """Every cap's texts lie inside it; assigned caps hold the listed texts; with `every`, each
    assigned key has its cap."""
    keys = keys_of(root)
    if not keys:
        raise AssertionError(f"{what}: no keys drawn")
    for key, (g, rect, parts) in keys.items():
        x, y = float(rect.get("x")), float(rect.get("y"))
        w, h = float(rect.get("width")), float(rect.get("height"))
        for cls, t in parts.items():
            tx, ty = float(t.get("x")), float(t.get("y"))
            if not (x <= tx <= x + w and y <= ty <= y + h):
                fail(f"{what}: key {key}: the {cls} text lies outside its cap")
        title = g.find(NS + "title").text
        if not title.startswith(g.get("data-name") + " "):
            fail(f"{what}: key {key}: title {title!r} does not start with its name")
        listed = texts.get(key, [])
        for text in listed:
            if ": " + text not in title:
                fail(f"{what}: key {key}: {text!r} is not in the title {title!r}")
        if listed and rect.get("class") == "free":
            fail(f"{what}: key {key} is assigned but drawn free")
        if not listed and rect.get("class") != "free":
            fail(f"{what}: key {key} is not assigned but drawn as assigned")
        middle = parts.get("middle")
        if middle is not None:
            shown = middle.text
            cut = shown[:-1] if shown.endswith(ELLIPSIS) else None
            if not any(shown == t or (cut is not None and t.startswith(cut)) for t in listed):
                fail(f"{what}: key {key}: middle {shown!r} is none of {listed!r}")
    # An assigned key without a place on the model's picture is listed under the keyboard.
    unplaced = {}
    for g in root.iter(NS + "g"):
        if g.get("class") == "unplaced":
            for t in g.findall(NS + "text"):
                number, text = re.match(r"key (\d+): (.*)", t.text).groups()
                unplaced[int(number)] = text
    for key in texts if every else ():
        if key not in keys and not all(": " + t in unplaced.get(key, "") for t in texts[key]):
            fail(f"{what}: assigned key {key} is neither drawn nor listed")
    return keys


def svg_of(table, cwd=None, name=None):
    p = run("KTBINFO", "--svg", name or table, cwd=cwd)
    return p.stdout


MODULE_STRINGS = {"M1H", "M1T", "M2H", "M2T", "M3H", "M3T", "BCH", "BCT", "FIH", "FIT", "FRH",
                  "FRT", "KLH", "KLT"}


def fill_source(model_type, names):
    """Every key named, every third with a Shift level and a Ctrl level as well."""
    lines = [f"TYPE {model_type}"]
    for i, n in enumerate(names):
        lines.append(f'{n}: "k{i}"')
        if i % 3 == 0 and n not in MODULE_STRINGS:
            lines += [f'{n}+S: "s{i}"', f'{n}+C: "{{F{i % 12 + 1}}}"']
    return "\n".join(lines) + "\n"


def drawings(tmp):
    types = ["ALD", "BIR", "CED", "DOG", "ELM", "FIR", "GUM", "HAZ", "IVY"]
    # Every model: its new table, then (where a source can name its type) every key assigned.
    for model in range(10):
        image = os.path.join(tmp, f"new{model}.ktb")
        run("KTBINFO", "-n", str(model), image)
        root = parse(svg_of(image), f"model {model}")
        keys = check_keys(root, listed_texts(image, tmp), f"new table of model {model}")
        if model >= len(types):
            continue
        names = [keys[k][0].get("data-name") for k in sorted(keys)]
        source = os.path.join(tmp, f"full{model}.kts")
        with open(source, "w") as f:
            f.write(fill_source(types[model], names))
        full = parse(svg_of(source), f"full model {model}")
        listed = listed_texts(source, tmp)
        if len(listed) != len(names):
            fail(f"model {model}: {len(listed)} keys assigned of {len(names)} drawn")
        check_keys(full, listed, f"full table of model {model}")
        # Wider caps on the picture are wider in the drawing.
        widths = {round(float(r.get("width")), 1) for _, r, _ in keys_of(full).values()}
        if model in (2, 3, 7) and len(widths) < 3:
            fail(f"model {model}: caps of only the widths {widths}")

    # Every example, from its source and from its image: the same picture.
    for name in sorted(os.listdir(os.path.join(SRC, "examples"))):
        if not name.endswith(".kts"):
            continue
        source = os.path.join(SRC, "examples", name)
        image = compiled(source, tmp)
        # Both files named "x", so that the drawings name the same file.
        source_dir, image_dir = tempfile.mkdtemp(dir=tmp), tempfile.mkdtemp(dir=tmp)
        shutil.copy(source, os.path.join(source_dir, "x"))
        shutil.copy(image, os.path.join(image_dir, "x"))
        from_source = svg_of(None, cwd=source_dir, name="x")
        from_image = svg_of(None, cwd=image_dir, name="x")
        if from_source != from_image:
            fail(f"{name}: the picture of the source differs from the picture of its image")
        check_keys(parse(from_source, name), listed_texts(source, tmp), name)

    escaping(tmp)
    differences(tmp)
    legend_sheets(tmp)


def escaping(tmp):
    # Markup characters, quotes and texts beyond ASCII in key texts and in the file name.
    d = tempfile.mkdtemp(dir=tmp)
    name = "a&b<c>'q\"\u00e9.kts"
    with open(os.path.join(d, name), "w", encoding="cp437") as f:
        f.write("TYPE BIR\nLANG US\n"
                'A01: "x<y&z"\n'
                'A02: "say \\"hi\\""\n'
                "A03: \"it's\"\n"
                'A04/C: "Stra" #225 "e " #130\n'
                'A05+S: "</text>&amp;"\n')
    data = run("KTBINFO", "--svg", name, cwd=d).stdout
    root = parse(data, "escaping")
    if b"x<y" in data or b"it's\"" in data:
        fail("escaping: a raw markup character in the document")
    keys = keys_of(root)
    # Characters as the key dialog shows them: on the Shift level the text was typed shifted.
    want = {0: ("middle", "x<y&z"), 1: ("middle", 'say "hi"'), 2: ("middle", "it's"),
            3: ("middle", "Stra\u00dfe \u00e9"), 4: ("shift", "<?TEXT>&AMP:")}
    for key, (cls, text) in want.items():
        t = keys[key][2].get(cls)
        shown = t.text if t is not None else None
        if shown != text and not (shown and shown.endswith(ELLIPSIS) and text.startswith(shown[:-1])):
            fail(f"escaping: key {key} {cls} shows {shown!r}, not {text!r}")
        if text not in keys[key][0].find(NS + "title").text:
            fail(f"escaping: key {key}: {text!r} is not in its title")
    if name not in root.find(NS + "title").text:
        fail(f"escaping: the file name is not in the title: {root.find(NS + 'title').text!r}")
    # A file name that is no UTF-8 is drawn with replacement characters, still well-formed.
    bad = os.path.join(d.encode(), b"t\xff\x01.kts")
    shutil.copy(os.path.join(d, name), bad)
    p = subprocess.run([os.path.join(BIN, "KTBINFO").encode(), b"--svg", bad], capture_output=True)
    if "\ufffd\ufffd" not in parse(p.stdout, "bad name").find(NS + "title").text:
        fail("escaping: a file name that is no UTF-8 is not replaced")


def differences(tmp):
    a = os.path.join(SRC, "examples", "german.kts")
    b = os.path.join(tmp, "german_b.kts")
    with open(a, encoding="cp437") as f:
        text = f.read()
    text = text.replace('A07: "z"', 'A07: "Q"\nB01: "new"').replace('A08: "Caf" #130', "")
    text = text.replace("LANG GR", "LANG GR\nSOUND 20,5,50,10")
    with open(b, "w", encoding="cp437") as f:
        f.write(text)
    listed = run("KTBDIFF", a, b, ok=(1,)).stdout.decode("cp437").splitlines()[2:]
    p = run("KTBDIFF", "--svg", a, b, ok=(1,))
    root = parse(p.stdout, "KTBDIFF --svg")
    changes = [t.text for g in root.iter(NS + "g") if g.get("class") == "changes"
               for t in g.findall(NS + "text")]
    if changes != listed:
        fail(f"KTBDIFF --svg lists {changes!r}, the text diff {listed!r}")
    looks = {g.get("data-name"): r.get("class") for g, r, _ in keys_of(root).values()}
    want = {"A07": "changed", "B01": "added", "A08": "removed"}
    for key, look in want.items():
        if looks.get(key) != look:
            fail(f"KTBDIFF --svg: {key} is drawn {looks.get(key)}, not {look}")
    marked = {k for k, v in looks.items() if v in ("changed", "added", "removed")}
    if marked != set(want):
        fail(f"KTBDIFF --svg marks {sorted(marked)}")
    if not any(l.startswith("SOUND") for l in changes):
        fail("KTBDIFF --svg: the setting's change is not listed")
    # Equal tables: exit 0, no key marked; to a file, nothing on standard output.
    out = os.path.join(tmp, "same.svg")
    p = run("KTBDIFF", "--svg", a, a, out)
    root = parse(open(out, "rb").read(), "KTBDIFF --svg of equal tables")
    if p.stdout or any(r.get("class") in ("changed", "added", "removed")
                       for _, r, _ in keys_of(root).values()):
        fail("KTBDIFF --svg of equal tables marks keys or writes to standard output")
    # The picture never replaces a table it is made of.
    for out in (a_copy := os.path.join(tmp, "a_copy.kts"), b):
        shutil.copy(a, a_copy)
        before = open(out, "rb").read()
        run("KTBDIFF", "--svg", a_copy, b, out, ok=(2,))
        if open(out, "rb").read() != before:
            fail(f"KTBDIFF --svg replaced its table {out}")
    run("KTBDIFF", "--svg", "--quiet", a, b, ok=(2,))
    run("KTBDIFF", "--svg", a, os.path.join(tmp, "missing.kts"), ok=(2,))


def legend_sheets(tmp):
    full = os.path.join(tmp, "full1.kts")  # every Birch key and module string
    keys = len(listed_texts(full, tmp))
    cases = [  # options, paper size, square, pages
        ([], (210, 297), 18, -(-keys // (8 * 11))),
        (["--paper", "letter", "--key-mm", "25"], (215.9, 279.4), 25, -(-keys // (6 * 8))),
        (["--key-mm", "10.5", "--paper", "A4"], (210, 297), 10.5, 1),
    ]
    for options, (pw, ph), cap, pages in cases:
        d = tempfile.mkdtemp(dir=tmp)
        out = os.path.join(d, "sheet.svg")
        p = run("KTBINFO", "--legends", full, out, *options)
        names = ["sheet.svg"] + [f"sheet-{n}.svg" for n in range(2, pages + 1)]
        if sorted(os.listdir(d)) != sorted(names):
            fail(f"--legends {options}: files {sorted(os.listdir(d))}, not {names}")
            continue
        if p.stdout.decode().split() != [os.path.join(d, n) for n in names]:
            fail(f"--legends {options}: printed {p.stdout!r}")
        drawn = 0
        for n in names:
            root = parse(open(os.path.join(d, n), "rb").read(), n)
            if (root.get("width"), root.get("height")) != (f"{pw:g}mm", f"{ph:g}mm"):
                fail(f"--legends {options}: page {n} is {root.get('width')} x {root.get('height')}")
            squares = check_keys(root, listed_texts(full, tmp), f"legend page {n}", every=False)
            drawn += len(squares)
            for _, rect, _ in squares.values():
                x, y = float(rect.get("x")), float(rect.get("y"))
                if (float(rect.get("width")), float(rect.get("height"))) != (cap, cap):
                    fail(f"--legends {options}: a square of {rect.get('width')} mm")
                if x < 10 or y < 10 or x + cap > pw - 10 or y + cap > ph - 10:
                    fail(f"--legends {options}: a square outside the margins on {n}")
            cuts = [l for l in root.iter(NS + "line") if l.get("class") == "cut"]
            if len(cuts) != 8 * len(squares):
                fail(f"--legends {options}: {len(cuts)} cut marks for {len(squares)} squares")
        if drawn != keys:
            fail(f"--legends {options}: {drawn} squares for {keys} keys")
    # Standard output takes one page only; bad sizes and papers are refused.
    one = os.path.join(SRC, "examples", "german.kts")
    parse(run("KTBINFO", "--legends", one).stdout, "legends to standard output")
    parse(run("KTBINFO", "--legends", one, "-").stdout, "legends to -")
    for args in (["--legends", full], ["--legends", one, "--key-mm", "4"],
                 ["--legends", one, "--key-mm", "x"], ["--legends", one, "--paper", "a5"],
                 ["--legends", one, "--key-mm"], ["--svg"], ["--svg", one, "a", "b"]):
        p = run("KTBINFO", *args, ok=(2,))
        if p.stdout:
            fail(f"KTBINFO {args}: wrote to standard output on a refusal")
    run("KTBINFO", "--svg", os.path.join(tmp, "missing.kts"), ok=(1,))
    # A drawing never replaces the table it shows.
    for option in ("--svg", "--legends"):
        table = os.path.join(tmp, "own.kts")
        shutil.copy(one, table)
        run("KTBINFO", option, table, table, ok=(1,))
        if open(table, "rb").read() != open(one, "rb").read():
            fail(f"KTBINFO {option} replaced the table it draws")


def readme(tmp):
    now = run("KTBINFO", "--svg", README_EXAMPLE, cwd=SRC).stdout
    with open(os.path.join(SRC, README_PICTURE), "rb") as f:
        if f.read() != now:
            fail(f"{README_PICTURE} is not what KTBINFO draws now: run "
                 f"'KTBINFO --svg {README_EXAMPLE} {README_PICTURE}' in the source tree")
    with open(os.path.join(SRC, "README.md"), encoding="utf-8") as f:
        if README_PICTURE not in f.read():
            fail(f"README.md does not show {README_PICTURE}")


def png_pixels(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: no PNG"
    at, idat = 8, b""
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"{path}: depth {depth} colour {colour}"
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = prior[i], prior[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, step)])
        prior = line
    return width, height, rows


def check_not_blank(path, what):
    width, height, rows = png_pixels(path)
    colours, ink = set(), 0
    for row in rows[::3]:
        for px in row[::3]:
            colours.add(px)
            ink += sum(px) < 600
    share = ink / (len(rows[::3]) * len(rows[0][::3]))
    if len(colours) < 8 or not 0.01 < share < 0.9:
        fail(f"{what}: {width}x{height} looks blank ({len(colours)} colours, {share:.1%} ink)")
    return width, height


def pictures(tmp):
    source = os.path.join(SRC, "examples", "birch_us.kts")
    keyboard = os.path.join(tmp, "keyboard.svg")
    run("KTBINFO", "--svg", source, keyboard)
    diff = os.path.join(tmp, "diff.svg")
    run("KTBDIFF", "--svg", os.path.join(SRC, "examples", "german.kts"), source, diff, ok=(1,))
    return keyboard, diff


def render(tmp):
    for tool in ("rsvg-convert", "pdfinfo", "pdftoppm"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed (Debian: librsvg2-bin, poppler-utils)")
            return SKIP
    keyboard, diff = pictures(tmp)
    sheet = os.path.join(tmp, "sheet.svg")
    run("KTBINFO", "--legends", os.path.join(SRC, "examples", "birch_us.kts"), sheet)
    for svg in (keyboard, diff, sheet):
        png = svg[:-4] + ".png"
        subprocess.run(["rsvg-convert", "-f", "png", "-o", png, svg], check=True)
        width, _ = check_not_blank(png, os.path.basename(png))
        # 96 pixels to the inch.
        mm = float(ET.parse(svg).getroot().get("width")[:-2])
        if abs(width - mm * 96 / 25.4) > 2:
            fail(f"{png}: {width} pixels wide for {mm} mm")
    # Legend sheets to PDF: the page is the paper, a square between its cut marks the size asked.
    for paper, points, cap in (("a4", "595.276 x 841.89", 18), ("letter", "612 x 792", 22)):
        d = tempfile.mkdtemp(dir=tmp)
        svg, pdf = os.path.join(d, "sheet.svg"), os.path.join(d, "sheet.pdf")
        run("KTBINFO", "--legends", os.path.join(SRC, "examples", "birch_us.kts"), svg,
            "--paper", paper, "--key-mm", str(cap))
        subprocess.run(["rsvg-convert", "-f", "pdf", "-o", pdf, svg], check=True)
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        size = re.search(r"Page size:\s+([0-9.]+ x [0-9.]+) pts", info)
        if not size or size.group(1) != points:
            fail(f"{paper} sheet: {size.group(1) if size else info!r}, not {points} pts")
        # 254 dots per inch: 10 pixels to the mm. The row 2 mm above the first squares crosses
        # their vertical cut marks: the first two lie a square apart.
        subprocess.run(["pdftoppm", "-r", "254", "-gray", "-f", "1", "-l", "1", pdf,
                        os.path.join(d, "page")], check=True)
        pgm = open(os.path.join(d, "page-1.pgm"), "rb").read()
        header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+255\s", pgm)
        w = int(header.group(1))
        pixels = pgm[header.end():]
        y = int((10 + 8 - 2) * 10)
        row = pixels[y * w:(y + 1) * w]
        dark = [x for x in range(w) if row[x] < 128]
        runs = []
        for x in dark:
            if runs and x - runs[-1][-1] <= 1:
                runs[-1].append(x)
            else:
                runs.append([x])
        centres = [sum(r) / len(r) for r in runs]
        if len(centres) < 2 or abs((centres[1] - centres[0]) / 10 - cap) > 0.3:
            fail(f"{paper} sheet: cut marks at {centres[:3]} for squares of {cap} mm")


def chromium(tmp):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("skipped: headless Chromium is not installed (Debian: chromium)")
        return SKIP
    keyboard, diff = pictures(tmp)
    for svg in (keyboard, diff):
        png = svg[:-4] + "-chromium.png"
        p = subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu",
                            "--hide-scrollbars", f"--user-data-dir={tmp}/profile",
                            f"--screenshot={png}", "--window-size=1280,1100",
                            "file://" + svg], capture_output=True, timeout=120)
        if p.returncode != 0 or not os.path.exists(png):
            fail(f"chromium: no screenshot of {svg}: {p.stderr.decode(errors='replace')[-500:]}")
            continue
        check_not_blank(png, os.path.basename(png))


def main():
    group = sys.argv[1] if len(sys.argv) > 1 else ""
    groups = {"drawings": drawings, "readme": readme, "render": render, "chromium": chromium}
    if group not in groups:
        print(__doc__)
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        try:
            if groups[group](tmp) == SKIP:
                return SKIP
        except AssertionError as e:
            fail(str(e))
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print(f"svg {group}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
