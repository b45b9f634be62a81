// Builds a control tree from layout XML (UTF-8, tinyxml2). The dialect:
//
//   <Window size="650,560" caption="0,0,0,310" sizebox="4,4,6,6" roundcorner="2,2"
//           mininfo="cx,cy" maxinfo="cx,cy" bktrans="true" disabledfontcolor="#FFA7A6AA"
//           defaultfontcolor="#FF000000" linkfontcolor="..." linkhoverfontcolor="..." selectedcolor="...">
//     <Font id="0" name="Tahoma" size="12" bold="true" underline="false" italic="false" default="true"/>
//     <Default name="VScrollBar" value="width=&quot;10&quot; thumbnormalimage=&quot;...&quot;"/>
//     <Include source="scrollbar.xml"/>            (Window-level: its Font/Default elements apply)
//     <VerticalLayout ...> ... <Include source="InstallSetting.xml" count="1"/> ... </VerticalLayout>
//   </Window>
//
// - The root element is Window (window settings, then exactly the first control child becomes the
//   root; more control children are an error) or a control element (files without a window: a
//   language file's root VerticalLayout, an included part).
// - Control elements are the built-in classes: Control, Container, VerticalLayout,
//   HorizontalLayout, TabLayout, Label, Text, Button, Option, CheckBox, Combo, ListLabelElement,
//   Edit, Progress, RichEdit, ScrollBar. Other names go to the callback; with no callback or no
//   answer they are an error.
// - Include source="file" count="n" (n 1..100, default 1) inserts the file's root control n times
//   where it stands; when the file's root is a Window, its Font and Default elements apply and its
//   controls are inserted. Paths are archive paths ('/' or '\'), relative to the archive's root.
// - Default elements register attributes for a class name, applied before the element's own.
// - Font and Window settings need a paint manager; without one they are skipped. Defaults are
//   still applied inside one build.
//
// Failures (the build returns nullptr and GetLastError says why, with the file): XML that does not
// parse, a file the archive lacks, an unknown element, an include cycle or includes nested deeper
// than 16, more than 100000 controls, a size or position outside -32768..32767 or a window size
// outside 1..16384, a font size outside 1..512. Attributes the class does not know are ignored and
// listed in GetWarnings. No input crashes the builder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/Control.h"

namespace uikit {

class Archive;
class IDialogBuilderCallback;
class PaintManager;

class DialogBuilder {
public:
    DialogBuilder();
    ~DialogBuilder();

    // Builds `file` of the archive. With a manager the Window and Font settings go to it and the
    // result is ready for PaintManager::AttachDialog; `parent` is only used for defaults lookup.
    std::unique_ptr<Control> Create(const std::wstring& file, const Archive* archive,
                                    IDialogBuilderCallback* callback = nullptr, PaintManager* manager = nullptr);
    // Same from XML text in memory; includes are read from `archive` (may be nullptr: no includes).
    std::unique_ptr<Control> CreateFromXml(const std::string& xmlUtf8, const Archive* archive,
                                           IDialogBuilderCallback* callback = nullptr, PaintManager* manager = nullptr);

    const std::wstring& GetLastError() const { return error_; }
    const std::vector<std::wstring>& GetWarnings() const { return warnings_; }

    static constexpr int MaxIncludeDepth = 16;
    static constexpr int MaxIncludeCount = 100;
    static constexpr int MaxControls = 100000;

    DialogBuilder(const DialogBuilder&) = delete;
    DialogBuilder& operator=(const DialogBuilder&) = delete;

    struct Context;  // the state of one build (internal)

private:
    // Parses a top-level layout named `file` (for messages) into its one root control.
    std::unique_ptr<Control> Build(const std::wstring& file, const std::string& xml, const Archive* archive,
                                   IDialogBuilderCallback* callback, PaintManager* manager);

    std::wstring error_;
    std::vector<std::wstring> warnings_;
};

// Creates a built-in control by its element name; nullptr for an unknown name.
std::unique_ptr<Control> CreateBuiltinControl(const std::wstring& className);

}  // namespace uikit
