// Multi-line text with links: a click on the text of an {a} raises "link" (wParam = the link's
// index in the text). The pointer turns into a hand over a link. Defaults: wordbreak, top-left.
// Attributes as Label.
#pragma once

#include "uikit/Label.h"

namespace uikit {

class Text : public Label {
public:
    Text();
    std::wstring GetClass() const override;

    // Target of link `index` ({a target}), empty for a bare {a} or no such link.
    std::wstring GetLinkContent(int index) const;
    int GetLinkCount() const { return static_cast<int>(markup_.links.size()); }

    void DoEvent(ControlEvent& event) override;

private:
    int LinkAt(Point point) const;
    int hoverLink_ = -1;
    int pressedLink_ = -1;
};

}  // namespace uikit
