#pragma once

#include "uikit/ContainerControl.h"

namespace uikit {

// Children left to right: fixed widths first, the rest shared by the children without one.
class HorizontalLayout : public ContainerControl {
public:
    std::wstring GetClass() const override;

protected:
    int LayoutChildren(const Rect& inner) override { return FlowChildren(inner, Axis::Horizontal); }
};

}  // namespace uikit
