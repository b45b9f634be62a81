// One window's controls: the control tree, name lookup, fonts, images, default colours and
// attributes, focus, hover and capture, control timers, notifications, painting and layout.
// UI thread only. A window (WindowImplBase) owns one; the dialog builder fills it from the layout.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uikit/Bitmap.h"
#include "uikit/Canvas.h"
#include "uikit/Control.h"
#include "uikit/Notification.h"
#include "uikit/Types.h"

namespace uikit {

class Archive;
class CWindowWnd;
class NativeWindow;

struct ImageInfo {
    std::shared_ptr<const Bitmap> bitmap;
    bool alpha = true;  // false: drawn opaque whatever the alpha bytes say
    Color mask = 0;     // colour key applied when loaded (0: none)
};

class PaintManager {
public:
    PaintManager();
    ~PaintManager();
    PaintManager(const PaintManager&) = delete;
    PaintManager& operator=(const PaintManager&) = delete;

    // Binds the manager to its window (painting, capture, cursor, timers, async notifications).
    void Init(CWindowWnd* window);
    CWindowWnd* GetWindow() const { return window_; }
    WindowHandle GetHandle() const;
    NativeWindow* GetNativeWindow() const;

    // --- the control tree ---
    // Takes the root; returns false (and deletes it) when a root is already attached.
    bool AttachDialog(std::unique_ptr<Control> root);
    Control* GetRoot() const { return root_.get(); }
    // Registers a control's name (called by Control::SetManager); the first control of a name wins.
    void InitControl(Control* control);
    // Forgets a control that is being deleted: name, focus, hover, capture, timers, groups.
    void ReapControl(Control* control);
    // Deletes the whole tree (the window's final clean-up).
    void ReapObjects();
    // By name, across the whole tree (included files too); case-sensitive; nullptr when missing.
    Control* FindControl(const std::wstring& name) const;
    // The topmost control at a point (client coordinates) that takes the mouse.
    Control* FindControl(Point point) const;
    // The first control named `name` below (or at) `parent`.
    Control* FindSubControlByName(Control* parent, const std::wstring& name) const;

    // --- window settings from the layout's Window element ---
    Size GetInitSize() const { return initSize_; }
    void SetInitSize(int cx, int cy);  // also resizes an existing window
    const Rect& GetSizeBox() const { return sizeBox_; }
    void SetSizeBox(const Rect& box) { sizeBox_ = box; }
    // Caption band: left, top, right, bottom insets from the window's edges where a drag moves the
    // window; bottom is the band's height from the top (a layout's caption="0,0,0,310").
    const Rect& GetCaptionRect() const { return caption_; }
    void SetCaptionRect(const Rect& caption) { caption_ = caption; }
    Size GetRoundCorner() const { return roundCorner_; }
    void SetRoundCorner(int cx, int cy);
    Size GetMinInfo() const { return minInfo_; }
    void SetMinInfo(int cx, int cy) { minInfo_ = {cx, cy}; }
    Size GetMaxInfo() const { return maxInfo_; }
    void SetMaxInfo(int cx, int cy) { maxInfo_ = {cx, cy}; }
    bool IsTransparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    // --- resources ---
    void SetArchive(std::shared_ptr<const Archive> archive) { archive_ = std::move(archive); }
    const std::shared_ptr<const Archive>& GetArchive() const { return archive_; }
    // Folder tried second when a name is not found at the archive's root (the skin folder).
    void SetResourcePath(const std::wstring& folder) { resourcePath_ = folder; }
    const std::wstring& GetResourcePath() const { return resourcePath_; }

    // Image cache keyed by name. GetImage loads from the archive on first use (decoded, colour key
    // applied); nullptr when missing or undecodable. Names compare as the archive compares paths
    // ('/' and '\' equal, letter case ignored).
    const ImageInfo* GetImage(const std::wstring& name);
    const ImageInfo* GetImageEx(const std::wstring& name, Color mask);
    // GetImage for a picture that may well be absent (a numbered series probed until one is
    // missing): an absent entry is not reported; one that is there but does not decode still is.
    const ImageInfo* ProbeImage(const std::wstring& name);
    // Adds (or replaces) an image made at run time; it is used like a skin image by its name.
    const ImageInfo* AddImage(const std::wstring& name, std::shared_ptr<const Bitmap> bitmap, bool alpha);
    void RemoveImage(const std::wstring& name);
    void RemoveAllImages();
    bool HasImage(const std::wstring& name) const;

    // Fonts by id (the layout's Font elements). GetFont(-1) and unknown ids give the default font.
    void AddFont(int id, const FontSpec& font, bool isDefault = false);
    const FontSpec& GetFont(int id) const;
    bool HasFont(int id) const;
    const FontSpec& GetDefaultFont() const { return defaultFont_; }
    void SetDefaultFont(const FontSpec& font) { defaultFont_ = font; }

    // Default attributes per control class (the layout's Default elements), applied by the builder
    // before an element's own attributes; "VScrollBar" styles the vertical scroll bars.
    void AddDefaultAttributeList(const std::wstring& className, const std::wstring& attributes);
    const std::wstring* GetDefaultAttributeList(const std::wstring& className) const;

    // Default colours (0xAARRGGBB).
    Color GetDefaultDisabledColor() const { return disabledColor_; }
    void SetDefaultDisabledColor(Color color);
    Color GetDefaultFontColor() const { return fontColor_; }
    void SetDefaultFontColor(Color color);
    Color GetDefaultLinkFontColor() const { return linkColor_; }
    void SetDefaultLinkFontColor(Color color) { linkColor_ = color; }
    Color GetDefaultLinkHoverFontColor() const { return linkHoverColor_; }
    void SetDefaultLinkHoverFontColor(Color color) { linkHoverColor_ = color; }
    Color GetDefaultSelectedBkColor() const { return selectedBkColor_; }
    // The interface language reads right to left (text::RtlReading on the window's texts).
    bool IsRightToLeft() const { return rightToLeft_; }
    void SetRightToLeft(bool rightToLeft);
    void SetDefaultSelectedBkColor(Color color) { selectedBkColor_ = color; }

    // --- drawing ---
    // The kit's image drawing: draws an image string (see Control.h) into `itemRect`, clipped to
    // `paintRect`. false when the image is missing.
    bool DrawImage(Canvas& canvas, const Rect& itemRect, const Rect& paintRect, const std::wstring& image);
    void Invalidate();
    void Invalidate(const Rect& rect);
    // Lays out again before the next paint.
    void NeedUpdate() { needUpdate_ = true; }
    // Paints the tree (layout first when needed). Called by the window for each native paint.
    void Paint(Canvas& canvas, const Rect& dirty);
    // Lays the tree out for the window's client size now (also done before painting).
    void UpdateLayout();
    // Draws straight onto the window's current picture (NativeWindow::DrawNow).
    void DrawNow(const std::function<void(Canvas&)>& draw);
    // A canvas for measuring text outside painting (from the host; a fallback when there is none).
    Canvas& GetMeasureCanvas();
    Size GetClientSize() const;

    // --- notifications ---
    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    // Synchronous: every notifier's Notify runs before this returns. Async: posted to the window
    // and delivered from the loop (dropped if the sender was deleted meanwhile).
    void SendNotify(Control* sender, const std::wstring& type, WParam wParam = 0, LParam lParam = 0,
                    bool async = false);
    void SendNotify(Notification& msg, bool async = false);

    // --- message filters and input ---
    void AddPreMessageFilter(IMessageFilterUI* filter);
    void RemovePreMessageFilter(IMessageFilterUI* filter);
    void AddMessageFilter(IMessageFilterUI* filter);
    void RemoveMessageFilter(IMessageFilterUI* filter);
    // Pre-filters (Enter/Esc handling of windows) run before the window's own handlers.
    bool PreMessageHandler(unsigned message, WParam wParam, LParam lParam, LResult& result);
    // Turns window messages into control events; true when it consumed the message.
    bool MessageHandler(unsigned message, WParam wParam, LParam lParam, LResult& result);

    Control* GetFocus() const { return focus_; }
    void SetFocus(Control* control);
    Control* GetHot() const { return hot_; }
    Control* GetCapture() const { return captured_; }
    void SetCapture(Control* control);
    void ReleaseCapture();
    Point GetMousePos() const { return mousePos_; }

    // --- control timers: EventType::Timer with wParam = id reaches the control ---
    bool SetTimer(Control* control, unsigned id, unsigned elapseMs);
    bool KillTimer(Control* control, unsigned id);
    void KillTimers(Control* control);

    // --- option groups ---
    void AddOptionGroup(const std::wstring& group, Control* option);
    const std::vector<Control*>* GetOptionGroup(const std::wstring& group) const;
    void RemoveOptionGroup(const std::wstring& group, Control* option);

    // --- a popup layer over the tree (the combo's list) ---
    // Shows `popup` at its position (set before the call) above everything; input inside it goes
    // to it; a press outside closes it. One popup at a time; the manager owns it until it closes.
    void OpenPopup(std::unique_ptr<Control> popup, std::function<void()> onClosed);
    void ClosePopup();
    Control* GetPopup() const { return popup_.get(); }

    // Window timer ids at or above this value belong to the manager's control timers.
    static constexpr std::uintptr_t ControlTimerBase = 0x7F000000u;

private:
    const ImageInfo* LoadImage(const std::wstring& name, Color mask, bool reportAbsent);
    void DeliverEvent(Control* control, ControlEvent& event);
    // An event that carries only its type, the mouse point and the time.
    void DeliverEvent(Control* control, EventType type, Point mouse = {});
    void UpdateHot(Control* newHot, Point point);
    void ShowToolTipFor(Control* control);
    Control* FindFocusable(Control* from, bool forward) const;

    CWindowWnd* window_ = nullptr;
    std::unique_ptr<Control> root_;
    std::unordered_map<std::wstring, Control*> names_;
    Size initSize_;
    Rect sizeBox_;
    Rect caption_;
    Size roundCorner_;
    Size minInfo_;
    Size maxInfo_;
    bool transparent_ = false;
    std::shared_ptr<const Archive> archive_;
    std::wstring resourcePath_;
    std::unordered_map<std::string, ImageInfo> images_;
    // Names that failed to load; true once the failure has been reported.
    std::unordered_map<std::string, bool> missingImages_;
    std::map<int, FontSpec> fonts_;
    FontSpec defaultFont_;
    std::unordered_map<std::wstring, std::wstring> defaultAttributes_;
    Color disabledColor_ = 0xFFA7A6AA;
    Color fontColor_ = 0xFF000000;
    bool rightToLeft_ = false;
    Color linkColor_ = 0xFF0000FF;
    Color linkHoverColor_ = 0xFFD3215F;
    Color selectedBkColor_ = 0xFFBAE4FF;
    bool needUpdate_ = true;
    bool windowInitSent_ = false;
    Size laidOutSize_;
    std::vector<INotifyUI*> notifiers_;
    std::vector<IMessageFilterUI*> preFilters_;
    std::vector<IMessageFilterUI*> filters_;
    Control* focus_ = nullptr;
    Control* hot_ = nullptr;
    Control* captured_ = nullptr;
    Point mousePos_;
    struct ControlTimer {
        Control* control;
        unsigned id;
        std::uintptr_t windowTimerId;
    };
    std::vector<ControlTimer> timers_;
    std::uintptr_t nextTimerId_ = ControlTimerBase;
    std::uintptr_t hoverTimerId_ = 0;
    Control* toolTipControl_ = nullptr;
    std::map<std::wstring, std::vector<Control*>> optionGroups_;
    std::unique_ptr<Control> popup_;
    std::function<void()> popupClosed_;
    std::vector<std::unique_ptr<Control>> graveyard_;  // closed popups, deleted outside their own events
    std::unordered_map<const Control*, bool> live_;    // controls attached to this manager
    std::unique_ptr<Bitmap> measureBitmap_;
    std::unique_ptr<Canvas> measureCanvas_;
};

}  // namespace uikit
