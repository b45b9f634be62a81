// A bar from min to max. Attributes: min (default 0), max (default 100), value, hor (horizontal,
// default true), foreimage (drawn over the filled part, cut from the left or bottom), isstretchfore
// (scale the fore image into the filled part instead of cutting it), forecolor (fill colour when
// there is no fore image). The text, if any, is drawn over the bar as a Label's.
#pragma once

#include "uikit/Label.h"

namespace uikit {

class Progress : public Label {
public:
    Progress();
    std::wstring GetClass() const override;

    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    int GetValue() const { return value_; }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    // Clamped to [min, max].
    void SetValue(int value);
    bool IsHorizontal() const { return horizontal_; }

    void PaintStatusImage(Canvas& canvas) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    bool horizontal_ = true;
    bool stretchFore_ = false;
    std::wstring foreImage_;
    Color foreColor_ = 0;
};

}  // namespace uikit
