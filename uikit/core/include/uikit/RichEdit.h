// Multi-line text that scrolls (the licence texts): wrapped to the width, a vertical scroll bar
// when vscrollbar="true" and the text is taller than the box, wheel and arrow keys scroll, markup
// rendered. Only read-only use is supported: the text changes through SetText, never by typing.
// Attributes: readonly (default true), font, textcolor, textpadding="l,t,r,b", wordwrap (default
// true), multiline, rich, autovscroll (accepted), plus the container's.
#pragma once

#include "uikit/ContainerControl.h"
#include "uikit/Markup.h"

namespace uikit {

class RichEdit : public ContainerControl {
public:
    RichEdit();
    std::wstring GetClass() const override;

    void SetText(const std::wstring& text) override;
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    int GetFont() const { return font_; }
    void SetFont(int id);
    void SetTextColor(Color color);
    // Height of the wrapped text at the current width (0 before the first layout).
    int GetTextHeight() const { return textHeight_; }

    // The text is drawn at the offset when painted; nothing to lay out again.
    void OnScrollPosChanged() override { Invalidate(); }
    void DoEvent(ControlEvent& event) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    int LayoutChildren(const Rect& inner) override;
    // The text in place of children.
    void PaintContent(Canvas& canvas, const Rect& inner, const Rect& visible) override;

private:
    std::vector<TextRun> BuildRuns() const;

    bool readOnly_ = true;
    bool wordWrap_ = true;
    int font_ = -1;
    Color textColor_ = 0;
    Rect textPadding_;
    ParsedMarkup markup_;
    int textHeight_ = 0;
};

}  // namespace uikit
