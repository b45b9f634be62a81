/*
 * CheckBox is an Option that reports its own class name and accepts "check" as another name for
 * "selected".
 */
#include "uikit/CheckBox.h"

namespace uikit {

std::wstring CheckBox::GetClass() const
{
    return L"CheckBox";
}

bool CheckBox::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (name == L"check") return Option::SetAttribute(L"selected", value);
    return Option::SetAttribute(name, value);
}

}  // namespace uikit
