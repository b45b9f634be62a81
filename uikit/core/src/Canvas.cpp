#include "uikit/Canvas.h"

namespace uikit {

void Canvas::DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, Color color, unsigned format)
{
    TextRun run;
    run.text = text;
    run.font = font;
    run.color = color;
    DrawTextRuns(rect, {run}, format, nullptr);
}

}  // namespace uikit
