/*
 * A label used as a list row. It starts with a fixed height of 24 and accepts a "selected"
 * attribute, which it records in its own flag instead of passing it to Label.
 */
#include "uikit/ListLabelElement.h"

namespace uikit {

ListLabelElement::ListLabelElement()
{
    fixedSize_.cy = 24;
}

std::wstring ListLabelElement::GetClass() const
{
    return L"ListLabelElement";
}

bool ListLabelElement::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"selected") {
        bool b = false;
        if (!ParseBool(value, b)) return false;
        selectedInLayout_ = b;
        return true;
    }
    return Label::SetAttribute(name, value);
}

}  // namespace uikit
