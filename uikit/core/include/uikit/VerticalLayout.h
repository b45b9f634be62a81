#pragma once

#include "uikit/ContainerControl.h"

namespace uikit {

// Children top to bottom: fixed heights first, the rest shared by the children without one.
class VerticalLayout : public ContainerControl {
public:
    std::wstring GetClass() const override;

protected:
    int LayoutChildren(const Rect& inner) override { return FlowChildren(inner, Axis::Vertical); }
};

}  // namespace uikit
