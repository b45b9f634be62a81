"""The 20 language files and License.xml of a brand's skin archive."""

import importlib

from langdata import INSTALL_KEYS, LANGUAGES, LICENSE_ORDER, MESSAGE_KEYS

DECLARATION = '<?xml version="1.0" encoding="utf-8" standalone="yes"?>'


def _attr(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def _brand_text(text, brand):
    return (text.replace("@PRODUCT@", brand["product"]).replace("@NAME@", brand["name"])
            .replace("@COMPANY@", brand["company"])
            .replace("@MAKER@", brand["maker"]).replace("@ACCENT@", brand["accent"]))


def load(module):
    return importlib.import_module("langdata." + module)


def install_keys(brand):
    return [k for k in INSTALL_KEYS if k not in brand.get("omit_install_keys", ())]


def language_file(module, brand):
    """A language file: UTF-8 with a byte-order mark, the declaration, a root VerticalLayout, the
    named language layout and its two pages with one Label per key, in key order."""
    data = load(module)
    name = "language_" + [f for m, f, _ in LANGUAGES if m == module][0][len("language_"):-len(".xml")]
    lines = ["\ufeff" + DECLARATION, "<VerticalLayout>", '  <VerticalLayout name="%s">' % name]
    for page, keys, table in (("install_page", install_keys(brand), data.INSTALL),
                              ("message_page", MESSAGE_KEYS, data.MESSAGE)):
        if sorted(table) != sorted(INSTALL_KEYS if page == "install_page" else MESSAGE_KEYS):
            raise ValueError("%s: the keys of %s differ from the list" % (module, page))
        lines.append('    <VerticalLayout name="%s">' % page)
        for key in keys:
            lines.append('      <Label name="%s" text="%s" />' % (key, _attr(_brand_text(table[key], brand))))
        lines.append("    </VerticalLayout>")
    lines += ["  </VerticalLayout>", "</VerticalLayout>", ""]
    return "\n".join(lines).encode("utf-8")


def license_markup(text):
    """Blocks separated by blank lines become paragraphs; a "# " line is a bold heading."""
    blocks = [b.strip("\n") for b in text.strip("\n").split("\n\n")]
    out = []
    for block in blocks:
        lines = block.split("\n")
        if lines[0].startswith("# "):
            head = "{f 2}" + lines[0][2:] + "{/f}"
            body = " ".join(lines[1:])
            out.append(head + ("{n}" + body if body else ""))
        else:
            out.append(" ".join(lines))
    return "{n}{n}".join(out)


def license_layout(brand):
    by_word = {}
    for module, _, control in LANGUAGES:
        by_word[control[len("license_"):]] = module
    lines = [DECLARATION, "<VerticalLayout>"]
    for word in LICENSE_ORDER:
        text = _brand_text(license_markup(load(by_word[word]).LICENSE), brand)
        lines.append('  <RichEdit name="license_%s" readonly="true" vscrollbar="true" font="1" text="%s" />'
                     % (word, _attr(text)))
    lines += ["</VerticalLayout>", ""]
    return "\n".join(lines).encode("utf-8")


def text_files(brand):
    """(archive path, bytes) of every generated text file."""
    out = []
    for module, file_name, _ in LANGUAGES:
        out.append(("language/" + file_name, language_file(module, brand)))
    out.append(("License.xml", license_layout(brand)))
    return out
