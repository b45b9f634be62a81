// A single-line text field: typing, caret, selection (mouse drag, Shift with the arrows, Home and
// End, Ctrl+A), Backspace and Delete. "textchanged" follows every edit by the user, "return" the
// Enter key. Attributes: maxchar (default 255), readonly, password, tipvalue (shown while empty),
// tipvaluecolor, normalimage, hotimage, focusedimage, disabledimage, caretcolor, selectedbkcolor,
// plus Label's.
#pragma once

#include <cstddef>

#include "uikit/Label.h"

namespace uikit {

class Edit : public Label {
public:
    Edit();
    std::wstring GetClass() const override;

    void SetText(const std::wstring& text) override;  // caret to the end, no selection
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    int GetMaxChar() const { return maxChar_; }
    void SetMaxChar(int maxChar);
    bool IsPasswordMode() const { return password_; }
    void SetPasswordMode(bool password);

    // Selection in characters of the text: [start, end); start == end is a caret without selection.
    // The caret is at `end`.
    void GetSel(std::size_t& start, std::size_t& end) const;
    void SetSel(std::size_t start, std::size_t end);
    void SetSelAll();
    std::wstring GetSelText() const;
    // Replaces the selection with `text` as typing would (maxchar applies), raises no notification.
    void ReplaceSel(const std::wstring& text);
    std::size_t GetCaretIndex() const { return selEnd_; }

    void DoEvent(ControlEvent& event) override;
    void PaintStatusImage(Canvas& canvas) override;
    void PaintText(Canvas& canvas) override;
    bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    std::wstring DisplayText() const;
    Rect TextArea() const;
    std::size_t IndexAt(int x);
    void EnsureCaretVisible();
    void Edited();
    void RestartCaretBlink();

    bool readOnly_ = false;
    bool password_ = false;
    int maxChar_ = 255;
    std::wstring tipValue_;
    Color tipValueColor_ = 0xFFBAC0C5;
    Color caretColor_ = 0xFF000000;
    Color selectedBkColor_ = 0xFF3399FF;
    std::wstring normalImage_, hotImage_, focusedImage_, disabledImage_;
    unsigned buttonState_ = 0;
    std::size_t selStart_ = 0;  // anchor
    std::size_t selEnd_ = 0;    // caret
    int scrollX_ = 0;
    bool caretOn_ = false;
    bool dragging_ = false;
};

}  // namespace uikit
