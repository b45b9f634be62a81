/*
 * Supplies only the class name that a horizontal layout reports.
 */
#include "uikit/HorizontalLayout.h"

namespace uikit {

std::wstring HorizontalLayout::GetClass() const
{
    return L"HorizontalLayout";
}

}  // namespace uikit
