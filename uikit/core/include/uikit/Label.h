// Text in a box. Attributes: font (id of the window's font list, -1 default), textcolor,
// disabledtextcolor, align (left|center|right), valign (top|vcenter|bottom), textpadding="l,t,r,b",
// wordbreak (several lines; default false for Label), endellipsis, autocalcwidth (width follows the
// text). The text's inline markup is rendered unless showhtml="false". In a window whose language
// reads right to left, a text holding right-to-left letters reads from the right and, unless the
// layout gives an align, stands at the right.
#pragma once

#include <vector>

#include "uikit/Control.h"
#include "uikit/Markup.h"

namespace uikit {

class Label : public Control {
public:
    Label();
    std::wstring GetClass() const override;

    void SetText(const std::wstring& text) override;
    int GetFont() const { return font_; }
    void SetFont(int id);
    Color GetTextColor() const { return textColor_; }
    void SetTextColor(Color color);
    void SetDisabledTextColor(Color color);
    unsigned GetTextStyle() const { return textStyle_; }  // text::* flags
    void SetTextStyle(unsigned style);
    const Rect& GetTextPadding() const { return textPadding_; }
    void SetTextPadding(const Rect& padding);
    bool IsAutoCalcWidth() const { return autoCalcWidth_; }
    void SetAutoCalcWidth(bool autoCalc);

    Size EstimateSize(Size available) override;
    void PaintText(Canvas& canvas) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

    // The text's runs as drawn: markup resolved against the manager's fonts and colours.
    std::vector<TextRun> BuildRuns(Color color) const;

protected:
    // Colour for the current state.
    virtual Color CurrentTextColor() const;
    // Draws the text; link areas are kept for hit-testing (see Text).
    void DrawTextIn(Canvas& canvas, const Rect& rect, Color color);
    // textStyle_ with the window's reading direction applied.
    unsigned DrawStyle() const;

    int font_ = -1;
    Color textColor_ = 0;
    Color disabledTextColor_ = 0;
    unsigned textStyle_ = text::VCenter | text::SingleLine;
    Rect textPadding_;
    bool autoCalcWidth_ = false;
    bool alignGiven_ = false;  // the layout placed the text; reading direction does not move it
    ParsedMarkup markup_;
    std::vector<LinkRect> linkRects_;
};

}  // namespace uikit
