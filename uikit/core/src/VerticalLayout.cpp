/*
 * Only supplies the class name reported for VerticalLayout.
 */
#include "uikit/VerticalLayout.h"

namespace uikit {

std::wstring VerticalLayout::GetClass() const
{
    return L"VerticalLayout";
}

}  // namespace uikit
