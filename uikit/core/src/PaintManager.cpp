/*
 * Per-window manager that owns the root control tree and an optional popup. It caches images,
 * fonts and per-class default attributes, and turns window messages into control events. Messages
 * go to filters first, then mouse, key, timer and focus messages become ControlEvents for the hot,
 * captured or focused control. live_ records controls still registered, and every event or
 * notification checks it, so nothing reaches a control that has been reaped. A closed popup is
 * parked in graveyard_ and destroyed at the start of the next message. Control timers are mapped
 * to window timer ids on the message queue, and notifications go to notifiers at once or later
 * through InvokeAsync.
 */
#include "uikit/PaintManager.h"

#include <algorithm>

#include "ImageAttributes.h"
#include "uikit/Archive.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/RichEdit.h"
#include "uikit/CWindowWnd.h"
#include "uikit/Host.h"
#include "uikit/Log.h"
#include "uikit/MessageQueue.h"
#include "uikit/NativeWindow.h"
#include "uikit/Utf.h"

namespace uikit {

namespace {

// How long the pointer must rest on a control before its hover event and tooltip.
constexpr unsigned HoverDelayMs = 400;

// Stands in for a host canvas where no host is installed: measures roughly, draws nothing.
class NullCanvas : public Canvas {
public:
    Size GetSize() const override { return {1, 1}; }
    void PushClip(const Rect&) override {}
    void PushRoundClip(const Rect&, int, int) override {}
    void PopClip() override {}
    void FillRect(const Rect&, Color) override {}
    void FillRoundRect(const Rect&, int, int, Color) override {}
    void FillGradient(const Rect&, Color, Color, bool) override {}
    void DrawRect(const Rect&, int, Color) override {}
    void DrawRoundRect(const Rect&, int, int, int, Color) override {}
    void DrawLine(Point, Point, int, Color) override {}
    void DrawBitmap(const Bitmap&, const Rect&, const Rect&, const Rect&, std::uint8_t, bool) override {}
    void DrawTextRuns(const Rect&, const std::vector<TextRun>&, unsigned, TextLayoutInfo*) override {}
    // Estimates each character as half the largest font size. For 10 chars at size 12 this gives
    // {60, 16}; with maxWidth 25 it wraps to {25, (60/25+1)*16} = {25, 48}.
    Size MeasureTextRuns(const std::vector<TextRun>& runs, int maxWidth, unsigned) override
    {
        int chars = 0, size = 12;
        for (const auto& r : runs) {
            chars += static_cast<int>(r.text.size());
            size = std::max(size, r.font.size);
        }
        int width = chars * size / 2;
        if (maxWidth > 0 && width > maxWidth) return {maxWidth, (width / maxWidth + 1) * (size + 4)};
        return {width, size + 4};
    }
    int TextCaretX(const std::wstring&, const FontSpec& font, std::size_t index) override
    {
        return static_cast<int>(index) * font.size / 2;
    }
    std::size_t TextHitIndex(const std::wstring& text, const FontSpec& font, int x) override
    {
        // Rounds to the nearest character boundary: at size 12 each character is 6 wide, so x=8
        // gives (8+3)/6 = index 1.
        int w = std::max(1, font.size / 2);
        return std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(0, (x + w / 2) / w)));
    }
};

// The mask is part of the key, so one file drawn with different colour keys is decoded and cached
// separately.
std::string ImageKey(const std::wstring& name, Color mask)
{
    std::string key = Archive::NormalizeName(name);
    if (mask != 0) key += "|" + std::to_string(mask);
    return key;
}

// The first filter that handles the message answers it. Over a copy: a filter may remove itself.
bool OfferToFilters(std::vector<IMessageFilterUI*> filters, unsigned message, WParam wParam, LParam lParam,
                    LResult& result)
{
    // Filters are asked in the order they were added, and a filter that declines leaves result
    // untouched.
    for (IMessageFilterUI* f : filters) {
        bool handled = false;
        LResult r = f->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    return false;
}

}  // namespace

PaintManager::PaintManager()
{
    defaultFont_.family = L"Tahoma";
}

// The popup, graveyard and tree are destroyed before the timers are killed, and the timers are
// killed by the window's handle.
PaintManager::~PaintManager()
{
    popup_.reset();
    graveyard_.clear();
    root_.reset();
    if (window_)
        for (const auto& t : timers_) MessageQueue::Get().KillTimer(window_->GetHWND(), t.windowTimerId);
}

void PaintManager::Init(CWindowWnd* window)
{
    window_ = window;
}

WindowHandle PaintManager::GetHandle() const
{
    return window_ ? window_->GetHWND() : NoWindow;
}

NativeWindow* PaintManager::GetNativeWindow() const
{
    return window_ ? window_->GetNativeWindow() : nullptr;
}

bool PaintManager::AttachDialog(std::unique_ptr<Control> root)
{
    // A manager takes only one root. A second call, or a null root, is refused.
    if (root_ || !root) return false;
    root_ = std::move(root);
    root_->SetManager(this, nullptr, true);
    needUpdate_ = true;
    Invalidate();
    return true;
}

void PaintManager::InitControl(Control* control)
{
    // Registration that event and notification delivery check later.
    live_[control] = true;
    const std::wstring& name = control->GetName();
    if (!name.empty()) names_.emplace(name, control);  // the first of a name stays
}

// Clears every reference the manager holds to the control: name, focus, hot, capture, tooltip,
// timers and option groups. This keeps later messages from touching it.
void PaintManager::ReapControl(Control* control)
{
    live_.erase(control);
    for (auto it = names_.begin(); it != names_.end();) {
        if (it->second == control)
            it = names_.erase(it);
        else
            ++it;
    }
    if (focus_ == control) focus_ = nullptr;
    if (hot_ == control) hot_ = nullptr;
    // Capture is released at the native window too, or the window would keep grabbing the mouse
    // for a control that is gone.
    if (captured_ == control) {
        captured_ = nullptr;
        if (NativeWindow* native = GetNativeWindow()) native->SetCapture(false);
    }
    if (toolTipControl_ == control) toolTipControl_ = nullptr;
    KillTimers(control);
    for (auto& group : optionGroups_) {
        auto& v = group.second;
        v.erase(std::remove(v.begin(), v.end(), control), v.end());
    }
}

void PaintManager::ReapObjects()
{
    ClosePopup();
    graveyard_.clear();
    root_.reset();
    names_.clear();
    live_.clear();
}

Control* PaintManager::FindControl(const std::wstring& name) const
{
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

Control* PaintManager::FindControl(Point point) const
{
    // An open popup is drawn over the tree, so it is hit-tested first.
    if (popup_ && popup_->GetPos().Contains(point)) return popup_.get();
    return root_ ? root_->FindControlAt(point) : nullptr;
}

Control* PaintManager::FindSubControlByName(Control* parent, const std::wstring& name) const
{
    return parent ? parent->FindControl(name) : nullptr;
}

void PaintManager::SetInitSize(int cx, int cy)
{
    initSize_ = {cx, cy};
    if (window_ && window_->GetNativeWindow()) window_->ResizeClient(cx, cy);
}

void PaintManager::SetRoundCorner(int cx, int cy)
{
    roundCorner_ = {cx, cy};
    if (NativeWindow* native = GetNativeWindow()) native->SetRoundCorner(cx, cy);
}

void PaintManager::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    if (NativeWindow* native = GetNativeWindow()) native->SetTransparent(transparent);
}

const ImageInfo* PaintManager::GetImage(const std::wstring& name)
{
    return GetImageEx(name, 0);
}

const ImageInfo* PaintManager::GetImageEx(const std::wstring& name, Color mask)
{
    return LoadImage(name, mask, true);
}

const ImageInfo* PaintManager::ProbeImage(const std::wstring& name)
{
    return LoadImage(name, 0, false);
}

const ImageInfo* PaintManager::LoadImage(const std::wstring& name, Color mask, bool reportAbsent)
{
    // A lookup is answered from the cache when possible. Without an archive it fails without
    // recording anything, so the image can still load once an archive is set.
    if (name.empty()) return nullptr;
    std::string key = ImageKey(name, mask);
    auto it = images_.find(key);
    if (it != images_.end()) return &it->second;
    if (!archive_) return nullptr;
    auto missing = missingImages_.find(key);
    // missingImages_ remembers failures so the archive is not read again, and its value records
    // whether a warning was already logged.
    if (missing != missingImages_.end()) {
        // Probed quietly before; a lookup that needs the picture still says it is missing, once.
        if (reportAbsent && !missing->second) {
            Log(LogLevel::Warning, L"image " + name + L": no entry in the archive");
            missing->second = true;
        }
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool found = archive_->Read(name, bytes, &error);
    // The plain name is tried first, then the name under resourcePath_.
    if (!found && !resourcePath_.empty()) found = archive_->Read(resourcePath_ + name, bytes, &error);
    Bitmap bitmap;
    if (!found || !Bitmap::Decode(bytes.data(), bytes.size(), bitmap, &error)) {
        // A quiet probe still warns when the entry exists but could not be decoded, since that is
        // a broken file rather than an absent one.
        const bool report = reportAbsent || archive_->Contains(name) ||
                            (!resourcePath_.empty() && archive_->Contains(resourcePath_ + name));
        if (report) Log(LogLevel::Warning, L"image " + name + L": " + Utf8ToWide(error));
        missingImages_[key] = report;
        return nullptr;
    }
    // The colour key is applied once, before caching, so cached bitmaps are already keyed.
    if (mask != 0) bitmap.ApplyColorKey(mask);
    ImageInfo info;
    info.bitmap = std::make_shared<const Bitmap>(std::move(bitmap));
    info.alpha = true;
    info.mask = mask;
    return &(images_[key] = std::move(info));
}

const ImageInfo* PaintManager::AddImage(const std::wstring& name, std::shared_ptr<const Bitmap> bitmap, bool alpha)
{
    if (name.empty() || !bitmap) return nullptr;
    // A bitmap whose alpha flag differs is copied before the flag changes, so the caller's shared
    // bitmap is never altered.
    if (bitmap->HasAlpha() != alpha) {
        auto copy = std::make_shared<Bitmap>(*bitmap);
        copy->SetHasAlpha(alpha);
        bitmap = std::move(copy);
    }
    std::string key = ImageKey(name, 0);
    // Clears any earlier failure record, so later lookups find the added image.
    missingImages_.erase(key);
    ImageInfo info;
    info.bitmap = std::move(bitmap);
    info.alpha = alpha;
    Invalidate();
    return &(images_[key] = std::move(info));
}

void PaintManager::RemoveImage(const std::wstring& name)
{
    std::string key = ImageKey(name, 0);
    images_.erase(key);
    missingImages_.erase(key);
}

void PaintManager::RemoveAllImages()
{
    images_.clear();
    missingImages_.clear();
}

bool PaintManager::HasImage(const std::wstring& name) const
{
    return images_.count(ImageKey(name, 0)) != 0;
}

void PaintManager::AddFont(int id, const FontSpec& font, bool isDefault)
{
    fonts_[id] = font;
    if (isDefault) defaultFont_ = font;
}

const FontSpec& PaintManager::GetFont(int id) const
{
    auto it = fonts_.find(id);
    // Unknown ids draw with the default font rather than failing.
    return it == fonts_.end() ? defaultFont_ : it->second;
}

bool PaintManager::HasFont(int id) const
{
    return fonts_.count(id) != 0;
}

void PaintManager::AddDefaultAttributeList(const std::wstring& className, const std::wstring& attributes)
{
    defaultAttributes_[className] = attributes;
}

const std::wstring* PaintManager::GetDefaultAttributeList(const std::wstring& className) const
{
    auto it = defaultAttributes_.find(className);
    return it == defaultAttributes_.end() ? nullptr : &it->second;
}

void PaintManager::SetDefaultDisabledColor(Color color)
{
    disabledColor_ = color;
    Invalidate();
}

void PaintManager::SetDefaultFontColor(Color color)
{
    fontColor_ = color;
    Invalidate();
}

void PaintManager::SetRightToLeft(bool rightToLeft)
{
    if (rightToLeft_ == rightToLeft) return;
    rightToLeft_ = rightToLeft;
    NeedUpdate();
    Invalidate();
}

// Draws a possibly attributed image into itemRect, clipped to paintRect. It returns false when the
// string names no file, the image is unavailable, or the source rectangle misses the bitmap.
bool PaintManager::DrawImage(Canvas& canvas, const Rect& itemRect, const Rect& paintRect, const std::wstring& image)
{
    ImageAttributes attrs;
    if (!ParseImageAttributes(image, attrs)) return false;
    const ImageInfo* info = GetImageEx(attrs.file, attrs.mask);
    if (!info || !info->bitmap || info->bitmap->IsEmpty()) return false;
    const Bitmap& bitmap = *info->bitmap;
    Rect source{0, 0, bitmap.Width(), bitmap.Height()};
    if (attrs.hasSource) {
        source = attrs.source.Intersect(source);
        if (source.IsEmpty()) return false;
    }
    Rect dest = itemRect;
    if (attrs.hasDest) {
        // dest is relative to the item's corner. dest='2,2,18,18' on an item at (100,50) draws
        // into (102,52,118,68), clipped to the item.
        dest = {itemRect.left + attrs.dest.left, itemRect.top + attrs.dest.top, itemRect.left + attrs.dest.right,
                itemRect.top + attrs.dest.bottom};
        dest = dest.Intersect(itemRect);
    }
    Rect clip = paintRect.Intersect(dest);
    // Nothing falls inside the dirty area, but the image exists, so the call still counts as
    // drawn.
    if (clip.IsEmpty()) return true;
    canvas.PushClip(clip);
    canvas.DrawBitmap(bitmap, dest, source, attrs.corner, attrs.fade, attrs.hole);
    canvas.PopClip();
    return true;
}

void PaintManager::Invalidate()
{
    if (NativeWindow* native = GetNativeWindow()) {
        Size s = native->GetClientSize();
        native->Invalidate({0, 0, s.cx, s.cy});
    }
}

void PaintManager::Invalidate(const Rect& rect)
{
    if (rect.IsEmpty()) return;
    if (NativeWindow* native = GetNativeWindow()) native->Invalidate(rect);
}

Size PaintManager::GetClientSize() const
{
    if (NativeWindow* native = GetNativeWindow()) return native->GetClientSize();
    return initSize_;
}

void PaintManager::UpdateLayout()
{
    if (!root_) return;
    Size size = GetClientSize();
    // Layout reruns only when requested or when the client size changed since the last pass.
    if (!needUpdate_ && size == laidOutSize_) return;
    needUpdate_ = false;
    laidOutSize_ = size;
    root_->SetPos({0, 0, size.cx, size.cy}, false);
    // WindowInit is sent once, asynchronously, after the first layout that happens with a real
    // window handle.
    if (!windowInitSent_ && window_ && window_->GetHWND() != NoWindow) {
        windowInitSent_ = true;
        SendNotify(root_.get(), notify::WindowInit, 0, 0, true);
    }
}

void PaintManager::Paint(Canvas& canvas, const Rect& dirty)
{
    UpdateLayout();
    if (root_) root_->DoPaint(canvas, dirty);
    // The popup paints after the tree so it appears on top.
    if (popup_) popup_->DoPaint(canvas, dirty);
}

void PaintManager::DrawNow(const std::function<void(Canvas&)>& draw)
{
    if (NativeWindow* native = GetNativeWindow()) native->DrawNow(draw);
}

Canvas& PaintManager::GetMeasureCanvas()
{
    // Created on first use with a 4x4 bitmap. NullCanvas is the fallback when no host is installed
    // or the host cannot create a canvas.
    if (!measureCanvas_) {
        measureBitmap_.reset(new Bitmap(4, 4));
        if (Host* host = GetHost()) measureCanvas_ = host->CreateBitmapCanvas(*measureBitmap_);
        if (!measureCanvas_) measureCanvas_.reset(new NullCanvas);
    }
    return *measureCanvas_;
}

void PaintManager::AddNotifier(INotifyUI* notifier)
{
    if (notifier && std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end())
        notifiers_.push_back(notifier);
}

void PaintManager::RemoveNotifier(INotifyUI* notifier)
{
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

void PaintManager::SendNotify(Control* sender, const std::wstring& type, WParam wParam, LParam lParam, bool async)
{
    Notification msg;
    msg.type = type;
    msg.sender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void PaintManager::SendNotify(Notification& msg, bool async)
{
    msg.timestamp = MessageQueue::Get().NowMs();
    msg.mouse = mousePos_;
    if (!async) {
        // A notifier may remove itself (or others) while handling.
        std::vector<INotifyUI*> notifiers = notifiers_;
        for (INotifyUI* n : notifiers)
            if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end()) n->Notify(msg);
        return;
    }
    WindowHandle handle = GetHandle();
    // The message is copied into the closure. The window must still exist under the same handle
    // and the sender must still be live when it runs, or the notification is dropped.
    Notification copy = msg;
    PaintManager* self = this;
    MessageQueue::Get().InvokeAsync([handle, self, copy]() mutable {
        // The manager lives as long as its window; the sender must still be one of its controls.
        if (handle == NoWindow || !CWindowWnd::FromHandle(handle) || self->GetHandle() != handle) return;
        if (copy.sender && !self->live_.count(copy.sender)) return;
        self->SendNotify(copy, false);
    });
}

void PaintManager::AddPreMessageFilter(IMessageFilterUI* filter)
{
    if (filter && std::find(preFilters_.begin(), preFilters_.end(), filter) == preFilters_.end())
        preFilters_.push_back(filter);
}

void PaintManager::RemovePreMessageFilter(IMessageFilterUI* filter)
{
    preFilters_.erase(std::remove(preFilters_.begin(), preFilters_.end(), filter), preFilters_.end());
}

void PaintManager::AddMessageFilter(IMessageFilterUI* filter)
{
    if (filter && std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void PaintManager::RemoveMessageFilter(IMessageFilterUI* filter)
{
    filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

bool PaintManager::PreMessageHandler(unsigned message, WParam wParam, LParam lParam, LResult& result)
{
    return OfferToFilters(preFilters_, message, wParam, lParam, result);
}

void PaintManager::DeliverEvent(Control* control, ControlEvent& event)
{
    // Events for null or reaped controls are dropped.
    if (!control || !live_.count(control)) return;
    event.sender = control;
    control->DoEvent(event);
}

void PaintManager::DeliverEvent(Control* control, EventType type, Point mouse)
{
    ControlEvent event;
    event.type = type;
    event.mouse = mouse;
    event.timestamp = MessageQueue::Get().NowMs();
    DeliverEvent(control, event);
}

void PaintManager::UpdateHot(Control* newHot, Point point)
{
    if (newHot == hot_) return;
    Control* old = hot_;
    hot_ = newHot;
    // Leave goes to the old control before enter goes to the new one. Any shown tooltip is hidden
    // when the hot control changes.
    if (old) DeliverEvent(old, EventType::MouseLeave, point);
    if (hot_) DeliverEvent(hot_, EventType::MouseEnter, point);
    if (NativeWindow* native = GetNativeWindow()) {
        if (toolTipControl_) {
            native->ShowToolTip(std::wstring(), Rect{});
            toolTipControl_ = nullptr;
        }
    }
}

void PaintManager::ShowToolTipFor(Control* control)
{
    NativeWindow* native = GetNativeWindow();
    if (!native || !control || control->GetToolTip().empty()) return;
    toolTipControl_ = control;
    native->ShowToolTip(control->GetToolTip(), control->GetPos());
}

void PaintManager::SetFocus(Control* control)
{
    if (control == focus_) return;
    Control* old = focus_;
    focus_ = control;
    // KillFocus handlers may move focus or reap controls, so each following step checks focus_ and
    // live_ again.
    if (old) {
        DeliverEvent(old, EventType::KillFocus);
        if (live_.count(old)) {
            old->Invalidate();
            SendNotify(old, notify::KillFocus);
        }
    }
    if (focus_ && focus_ == control) {
        DeliverEvent(focus_, EventType::SetFocus);
        if (focus_ == control && live_.count(control)) {
            control->Invalidate();
            SendNotify(control, notify::SetFocus);
        }
    }
}

void PaintManager::SetCapture(Control* control)
{
    captured_ = control;
    if (NativeWindow* native = GetNativeWindow()) native->SetCapture(control != nullptr);
}

void PaintManager::ReleaseCapture()
{
    captured_ = nullptr;
    if (NativeWindow* native = GetNativeWindow()) native->SetCapture(false);
}

// Visible, enabled, keyboard-enabled buttons, edits, combos and rich edits, in tree order, with
// wrap-around. For [A,B,C], C forward gives A, A backward gives C, and a control not in the list
// gives A forward or C backward.
Control* PaintManager::FindFocusable(Control* from, bool forward) const
{
    if (!root_) return nullptr;
    std::vector<Control*> order;
    root_->ForEach([&](Control* c) {
        bool takesKeys =
            dynamic_cast<Button*>(c) || dynamic_cast<Edit*>(c) || dynamic_cast<Combo*>(c) || dynamic_cast<RichEdit*>(c);
        if (takesKeys && c->IsVisible() && c->IsEnabled() && c->IsKeyboardEnabled()) order.push_back(c);
    });
    if (order.empty()) return nullptr;
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return forward ? order.front() : order.back();
    if (forward) return ++it == order.end() ? order.front() : *it;
    return it == order.begin() ? order.back() : *(--it);
}

bool PaintManager::SetTimer(Control* control, unsigned id, unsigned elapseMs)
{
    // Needs a created window, since control timers run as queue timers on its handle.
    if (!control || !window_ || window_->GetHWND() == NoWindow) return false;
    // The same control and id keep one window timer id, so setting it again only restarts that
    // timer.
    for (auto& t : timers_)
        if (t.control == control && t.id == id)
            return MessageQueue::Get().SetTimer(window_->GetHWND(), t.windowTimerId, elapseMs);
    ControlTimer t{control, id, nextTimerId_++};
    timers_.push_back(t);
    return MessageQueue::Get().SetTimer(window_->GetHWND(), t.windowTimerId, elapseMs);
}

bool PaintManager::KillTimer(Control* control, unsigned id)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->control == control && it->id == id) {
            if (window_) MessageQueue::Get().KillTimer(window_->GetHWND(), it->windowTimerId);
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

void PaintManager::KillTimers(Control* control)
{
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->control == control) {
            if (window_) MessageQueue::Get().KillTimer(window_->GetHWND(), it->windowTimerId);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

void PaintManager::AddOptionGroup(const std::wstring& group, Control* option)
{
    auto& v = optionGroups_[group];
    if (std::find(v.begin(), v.end(), option) == v.end()) v.push_back(option);
}

const std::vector<Control*>* PaintManager::GetOptionGroup(const std::wstring& group) const
{
    auto it = optionGroups_.find(group);
    return it == optionGroups_.end() ? nullptr : &it->second;
}

void PaintManager::RemoveOptionGroup(const std::wstring& group, Control* option)
{
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), option), v.end());
    // Empty groups are erased, so GetOptionGroup returns null for them.
    if (v.empty()) optionGroups_.erase(it);
}

void PaintManager::OpenPopup(std::unique_ptr<Control> popup, std::function<void()> onClosed)
{
    // Any open popup closes first, and its close callback runs.
    ClosePopup();
    popup_ = std::move(popup);
    popupClosed_ = std::move(onClosed);
    if (popup_) {
        live_[popup_.get()] = true;
        Invalidate(popup_->GetPos());
    }
}

void PaintManager::ClosePopup()
{
    if (!popup_) return;
    Invalidate(popup_->GetPos());
    if (hot_ == popup_.get()) hot_ = nullptr;
    if (captured_ == popup_.get()) ReleaseCapture();
    live_.erase(popup_.get());
    // Kept in the graveyard until the next message, so a popup that closes itself from its own
    // event handler is not destroyed while that handler is still running.
    graveyard_.push_back(std::move(popup_));
    // The callback is moved out before it runs, so it may open a new popup without being
    // overwritten.
    auto closed = std::move(popupClosed_);
    popupClosed_ = nullptr;
    if (closed) closed();
}

// Returns true when the message was consumed here or by a filter. False lets the window's default
// handling continue.
bool PaintManager::MessageHandler(unsigned message, WParam wParam, LParam lParam, LResult& result)
{
    graveyard_.clear();
    if (OfferToFilters(filters_, message, wParam, lParam, result)) return true;
    const std::int64_t now = MessageQueue::Get().NowMs();
    switch (message) {
    case msg::Size:
        // Resizing forces a relayout and closes any popup.
        needUpdate_ = true;
        if (popup_) ClosePopup();
        Invalidate();
        return false;
    case msg::Timer: {
        // The hover timer fires once and is killed right away. Hover and tooltip are skipped while
        // a control has the capture.
        if (wParam == hoverTimerId_ && hoverTimerId_ != 0) {
            if (window_) MessageQueue::Get().KillTimer(window_->GetHWND(), hoverTimerId_);
            hoverTimerId_ = 0;
            if (hot_ && !captured_) {
                ControlEvent e;
                e.type = EventType::MouseHover;
                e.mouse = mousePos_;
                e.timestamp = now;
                Control* hot = hot_;
                DeliverEvent(hot, e);
                if (live_.count(hot)) ShowToolTipFor(hot);
            }
            return true;
        }
        // Timer ids below ControlTimerBase are left to the window.
        if (wParam < ControlTimerBase) return false;
        for (const auto& t : timers_) {
            if (t.windowTimerId == wParam) {
                ControlEvent e;
                e.type = EventType::Timer;
                e.wParam = t.id;
                e.timestamp = now;
                DeliverEvent(t.control, e);
                return true;
            }
        }
        // A control timer id that is no longer mapped is still consumed.
        return true;
    }
    case msg::MouseMove: {
        Point pt = PointFromLParam(lParam);
        mousePos_ = pt;
        ControlEvent e;
        e.type = EventType::MouseMove;
        e.mouse = pt;
        e.keyState = static_cast<unsigned>(wParam);
        e.timestamp = now;
        // A captured control gets every move, and hot tracking is paused until release.
        if (captured_) {
            DeliverEvent(captured_, e);
            return false;
        }
        Control* target = FindControl(pt);
        // Disabled controls never become hot, except the popup itself.
        if (target && !target->IsEnabled() && target != popup_.get()) target = nullptr;
        UpdateHot(target, pt);
        if (target) {
            DeliverEvent(target, e);
            ControlEvent cursor;
            cursor.type = EventType::SetCursor;
            cursor.mouse = pt;
            cursor.timestamp = now;
            DeliverEvent(target, cursor);
        } else if (NativeWindow* native = GetNativeWindow()) {
            native->SetCursor(CursorKind::Arrow);
        }
        // Each move restarts the 400 ms hover timer, so the tooltip appears only once the pointer
        // rests that long over a control with a tooltip not already shown.
        if (window_ && hot_ && !hot_->GetToolTip().empty() && toolTipControl_ != hot_) {
            if (hoverTimerId_ == 0) hoverTimerId_ = nextTimerId_++;
            MessageQueue::Get().SetTimer(window_->GetHWND(), hoverTimerId_, HoverDelayMs);
        }
        return false;
    }
    case msg::MouseLeave:
        if (!captured_) UpdateHot(nullptr, mousePos_);
        return false;
    case msg::LButtonDown:
    case msg::LButtonDblClk: {
        Point pt = PointFromLParam(lParam);
        mousePos_ = pt;
        // While a popup is open, a press outside it closes the popup and reaches nothing else.
        if (popup_ && !popup_->GetPos().Contains(pt)) {
            // A press outside the open list only closes it.
            ClosePopup();
            return true;
        }
        Control* target = FindControl(pt);
        if (!target || !target->IsEnabled()) return false;
        // Focus moves before capture. Its handlers may reap the target, so liveness is checked
        // again before the press is delivered.
        if (target != popup_.get() && target->IsKeyboardEnabled()) SetFocus(target);
        if (!live_.count(target)) return true;
        SetCapture(target);
        ControlEvent e;
        e.type = message == msg::LButtonDblClk ? EventType::DblClick : EventType::ButtonDown;
        e.mouse = pt;
        e.keyState = static_cast<unsigned>(wParam);
        e.timestamp = now;
        DeliverEvent(target, e);
        return true;
    }
    case msg::LButtonUp: {
        Point pt = PointFromLParam(lParam);
        mousePos_ = pt;
        // Release goes to the control that took the press, even when the pointer is now elsewhere.
        Control* target = captured_ ? captured_ : FindControl(pt);
        ReleaseCapture();
        if (!target) return false;
        ControlEvent e;
        e.type = EventType::ButtonUp;
        e.mouse = pt;
        e.keyState = static_cast<unsigned>(wParam);
        e.timestamp = now;
        DeliverEvent(target, e);
        // The pointer may now be over another control than the one that had the capture.
        if (live_.count(target)) {
            Control* over = FindControl(pt);
            UpdateHot(over && over->IsEnabled() ? over : nullptr, pt);
        }
        return true;
    }
    case msg::MouseWheel: {
        Point pt = PointFromLParam(lParam);
        // The wheel delta is the signed high word of wParam, passed on through the event's wParam.
        int delta = HighSigned(static_cast<LParam>(wParam));
        Control* target = FindControl(pt);
        if (!target) return false;
        ControlEvent e;
        e.type = EventType::ScrollWheel;
        e.mouse = pt;
        e.wParam = static_cast<WParam>(static_cast<std::intptr_t>(delta));
        e.timestamp = now;
        DeliverEvent(target, e);
        return true;
    }
    case msg::KeyDown:
    case msg::KeyUp:
    case msg::Char: {
        // Tab moves focus forward, and Shift+Tab moves it backward. While a popup is open, Tab
        // goes to the focused control like any other key.
        if (message == msg::KeyDown && wParam == key::Tab && !(popup_)) {
            Control* next = FindFocusable(focus_, (lParam & keymod::Shift) == 0);
            if (next) SetFocus(next);
            return true;
        }
        if (message == msg::KeyDown && wParam == key::Escape && popup_) {
            ClosePopup();
            return true;
        }
        // Keys with no focused control are left to the window.
        if (!focus_) return false;
        ControlEvent e;
        e.type = message == msg::KeyDown ? EventType::KeyDown
                 : message == msg::KeyUp ? EventType::KeyUp
                                         : EventType::Char;
        e.wParam = wParam;
        e.keyState = static_cast<unsigned>(lParam);
        e.mouse = mousePos_;
        e.timestamp = now;
        DeliverEvent(focus_, e);
        return true;
    }
    // Losing window focus closes the popup, and the message is still left to the window.
    case msg::KillFocus: ClosePopup(); return false;
    case msg::CaptureChanged:
        // Capture taken away by the system ends the press with a button-up far outside, so the
        // control does not treat it as a click.
        if (captured_) {
            ControlEvent e;
            e.type = EventType::ButtonUp;
            e.mouse = {-32768, -32768};  // outside every control: the press is abandoned
            e.timestamp = now;
            Control* c = captured_;
            captured_ = nullptr;
            DeliverEvent(c, e);
        }
        return false;
    default: return false;
    }
}

}  // namespace uikit
