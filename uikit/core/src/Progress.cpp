/*
 * Keeps a value clamped between a minimum and a maximum and paints the done fraction of the
 * control's rect as a bar. Either bound setter pushes the other bound along when they would cross,
 * then re-clamps the current value through SetValue. Painting scales (value - min) / (max - min)
 * into a width, or into a height when not horizontal. It then draws the fore image, either
 * stretched into the filled part or at full size and clipped to it, or else falls back to a solid
 * fore colour. Attributes it does not know go to Label.
 */
#include "uikit/Progress.h"

#include <algorithm>

#include "uikit/PaintManager.h"

namespace uikit {

Progress::Progress()
{
    textStyle_ = text::SingleLine | text::VCenter | text::Center;
}

std::wstring Progress::GetClass() const
{
    return L"Progress";
}

void Progress::SetMinValue(int value)
{
    min_ = value;
    if (max_ < min_) max_ = min_;
    // Re-clamps the current value into the new range; for example, raising min from 0 to 50 while
    // the value is 20 moves the value to 50.
    SetValue(value_);
    Invalidate();
}

void Progress::SetMaxValue(int value)
{
    max_ = value;
    if (min_ > max_) min_ = max_;
    SetValue(value_);
    Invalidate();
}

void Progress::SetValue(int value)
{
    value = std::max(min_, std::min(max_, value));
    // Skips the repaint when clamping leaves the value unchanged.
    if (value == value_) return;
    value_ = value;
    Invalidate();
}

void Progress::PaintStatusImage(Canvas& canvas)
{
    // An empty span would divide by zero below.
    if (max_ <= min_) return;
    // Uses 64-bit math so a wide range such as negative min with large max cannot overflow. For
    // example, width 200, min 0, max 100 and value 25 give right = left + 50.
    long long span = static_cast<long long>(max_) - min_;
    long long done = static_cast<long long>(value_) - min_;
    Rect filled = pos_;
    if (horizontal_)
        filled.right = pos_.left + static_cast<int>(pos_.Width() * done / span);
    else
        filled.top = pos_.bottom - static_cast<int>(pos_.Height() * done / span);
    if (filled.IsEmpty()) return;
    if (!foreImage_.empty() && manager_) {
        if (stretchFore_) {
            manager_->DrawImage(canvas, filled, filled, foreImage_);
        } else {
            // The fore image spans the whole bar; only the filled part shows.
            canvas.PushClip(filled);
            manager_->DrawImage(canvas, pos_, filled, foreImage_);
            canvas.PopClip();
        }
        return;
    }
    // A zero colour means no colour, so nothing is drawn.
    if (foreColor_ != 0) canvas.FillRect(filled, foreColor_);
}

bool Progress::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    int n = 0;
    bool b = false;
    Color c = 0;
    if (name == L"min" || name == L"max" || name == L"value") {
        if (!ParseInt(value, n)) return false;
        if (name == L"min")
            SetMinValue(n);
        else if (name == L"max")
            SetMaxValue(n);
        else
            SetValue(n);
    } else if (name == L"hor") {
        if (!ParseBool(value, b)) return false;
        horizontal_ = b;
    } else if (name == L"isstretchfore") {
        if (!ParseBool(value, b)) return false;
        stretchFore_ = b;
    } else if (name == L"foreimage") {
        foreImage_ = value;
    } else if (name == L"forecolor") {
        if (!ParseColor(value, c)) return false;
        foreColor_ = c;
    } else {
        return Label::SetAttribute(name, value);
    }
    // Reached only for attributes handled here; a failed parse returns false without repainting.
    Invalidate();
    return true;
}

}  // namespace uikit
