// Layout XML from the fuzzer, with includes from a small archive: build, attach, lay out, find.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../TestZip.h"
#include "uikit/uikit.h"

namespace {

const uikit::Archive& Includes()
{
    // Built once per process and shared by every input. It offers include targets: a default
    // style, a part that includes leaf.xml with count 2, a leaf with a button and a combo, and
    // loop.xml, which includes itself, so self-inclusion is exercised.
    static std::shared_ptr<const uikit::Archive> archive = uikit::Archive::OpenCopy(uikit_test::MakeZip({
        {"scrollbar.xml", "<Window><Default name=\"VScrollBar\" value=\"width=&quot;9&quot;\"/></Window>"},
        {"part.xml",
         "<VerticalLayout name=\"part\"><Label name=\"deep\" text=\"{f 1}x{/f}\"/>"
         "<Include source=\"leaf.xml\" count=\"2\"/></VerticalLayout>"},
        {"leaf.xml",
         "<HorizontalLayout><Button name=\"b\"/><Combo><ListLabelElement text=\"a\"/></Combo></HorizontalLayout>"},
        {"loop.xml", "<VerticalLayout><Include source=\"loop.xml\"/></VerticalLayout>"},
    }));
    return *archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string xml(reinterpret_cast<const char*>(data), size);
    uikit::PaintManager pm;
    uikit::DialogBuilder builder;
    std::unique_ptr<uikit::Control> root = builder.CreateFromXml(xml, &Includes(), nullptr, &pm);
    // An input the builder rejects ends the run here.
    if (!root) return 0;
    pm.AttachDialog(std::move(root));
    pm.GetRoot()->SetPos({0, 0, 640, 480});
    // Each control is looked up by its own name and its text is parsed as markup; the results are
    // discarded, since only a crash or a sanitizer report counts.
    pm.GetRoot()->ForEach([&](uikit::Control* c) {
        pm.FindControl(c->GetName());
        uikit::ParseMarkup(c->GetText());
    });
    return 0;
}
