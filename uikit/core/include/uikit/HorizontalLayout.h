#pragma once

#include "uikit/ContainerControl.h"

namespace uikit {

// Children left to right: fixed widths first, the rest shared by the children without one.
class HorizontalLayout : public ContainerControl {
public:
    std::wstring GetClass() const override;
    Size EstimateSize(Size available) override;

protected:
    int LayoutChildren(const Rect& inner) override;
};

}  // namespace uikit
