/*
 * A button that is also a selectable option. Options that share a group name are registered with
 * the paint manager, and selecting one clears the others, so at most one stays selected. Options
 * without a group toggle independently. Painting prefers the selected images while selected, and
 * falls back to the button's normal images when none of them draws. Registration follows both
 * group changes and manager changes, and the destructor removes the option, so the manager's group
 * lists hold only live options.
 */
#include "uikit/Option.h"

#include "uikit/PaintManager.h"

namespace uikit {

Option::Option() = default;

Option::~Option()
{
    // The option leaves its group so the manager's list keeps no dangling pointer.
    if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
}

std::wstring Option::GetClass() const
{
    return L"Option";
}

void Option::SetGroup(const std::wstring& group)
{
    if (group_ == group) return;
    // The option leaves its old group before joining the new one. An empty group name means it
    // belongs to no group.
    if (manager_ && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
    group_ = group;
    if (manager_ && !group_.empty()) manager_->AddOptionGroup(group_, this);
}

void Option::SetManager(PaintManager* manager, Control* parent, bool init)
{
    // Leaves the group of a previous manager only when the manager actually changes. Joining again
    // for the same manager is harmless, since AddOptionGroup ignores duplicates.
    if (manager_ && manager_ != manager && !group_.empty()) manager_->RemoveOptionGroup(group_, this);
    Button::SetManager(manager, parent, init);
    if (manager_ && !group_.empty()) {
        manager_->AddOptionGroup(group_, this);
        // A layout may mark several options of a group; the last one marked wins, quietly.
        if (selected_)
            for (Control* other : *manager_->GetOptionGroup(group_))
                if (other != this)
                    if (auto* option = dynamic_cast<Option*>(other)) option->selected_ = false;
    }
}

// Does nothing when the state does not change. Without a manager only the flag and repaint apply,
// and no group clearing or notification happens.
void Option::Selected(bool selected, bool notify)
{
    if (selected_ == selected) return;
    selected_ = selected;
    Invalidate();
    if (!manager_) return;
    if (!group_.empty()) {
        // Deselecting a grouped option sends no notification. Selecting one clears the others and
        // sends a single SelectChanged from the new selection.
        if (!selected_) return;  // only the option that becomes selected speaks for the group
        if (const std::vector<Control*>* group = manager_->GetOptionGroup(group_)) {
            // The member list is copied before the loop, so Invalidate calls cannot disturb the
            // iteration.
            std::vector<Control*> members = *group;
            for (Control* other : members) {
                auto* option = dynamic_cast<Option*>(other);
                if (option && option != this && option->selected_) {
                    option->selected_ = false;
                    option->Invalidate();
                }
            }
        }
    }
    if (notify) manager_->SendNotify(this, notify::SelectChanged, selected_ ? 1 : 0);
}

// Stops with false when the button refuses activation.
bool Option::Activate()
{
    // "click" first, while the old state still holds.
    if (!Button::Activate()) return false;
    // In a group, clicking the option that is already selected keeps it selected. Without a group
    // each click toggles.
    if (!group_.empty())
        Selected(true);
    else
        Selected(!selected_);
    return true;
}

Color Option::CurrentTextColor() const
{
    // The selected text colour applies only when the option is enabled and the colour is set
    // (non-zero).
    if (selected_ && IsEnabled() && selectedTextColor_ != 0) return selectedTextColor_;
    return Button::CurrentTextColor();
}

void Option::PaintStatusImage(Canvas& canvas)
{
    // Pushed beats hot, and hot beats the plain selected image. If that image draws, the button's
    // own status images are skipped.
    if (selected_) {
        if (selectedBkColor_ != 0) canvas.FillRect(pos_, selectedBkColor_);
        const std::wstring* image = &selectedImage_;
        if ((buttonState_ & state::Pushed) && !selectedPushedImage_.empty())
            image = &selectedPushedImage_;
        else if ((buttonState_ & state::Hot) && !selectedHotImage_.empty())
            image = &selectedHotImage_;
        if (!image->empty() && DrawImage(canvas, *image)) {
            if (!selectedForeImage_.empty()) DrawImage(canvas, selectedForeImage_);
            return;
        }
    }
    // When not selected, or when no selected image could be drawn, the button paints its usual
    // state, and the fore image is still laid on top while selected.
    Button::PaintStatusImage(canvas);
    if (selected_ && !selectedForeImage_.empty()) DrawImage(canvas, selectedForeImage_);
}

bool Option::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    bool b = false;
    Color c = 0;
    if (name == L"group") {
        SetGroup(value);
    } else if (name == L"selected") {
        if (!ParseBool(value, b)) return false;
        // Selection from a layout attribute sends no notification. Group exclusivity is settled in
        // SetManager once the manager is known.
        Selected(b, false);
    } else if (name == L"selectedimage") {
        selectedImage_ = value;
    } else if (name == L"selectedhotimage") {
        selectedHotImage_ = value;
    } else if (name == L"selectedpushedimage") {
        selectedPushedImage_ = value;
    } else if (name == L"selectedforeimage") {
        selectedForeImage_ = value;
    } else if (name == L"selectedtextcolor") {
        if (!ParseColor(value, c)) return false;
        selectedTextColor_ = c;
    } else if (name == L"selectedbkcolor") {
        if (!ParseColor(value, c)) return false;
        selectedBkColor_ = c;
    } else {
        return Button::SetAttribute(name, value);
    }
    Invalidate();
    return true;
}

}  // namespace uikit
