/*
 * Runs the kit's host on GTK. It starts GTK, creates GtkNativeWindow windows and Cairo bitmap
 * canvases, drives the default GLib main context for the kit's message loop, and reports the
 * primary monitor's geometry. Modal dialogs (message boxes and the folder chooser) run inside
 * RunNested, which alternates the kit's MessageQueue with GLib iterations until a predicate holds.
 * A message box may be requested from any thread: a shared PendingBox carries the request to the
 * UI thread and the answer back, and boxes_ (under boxesMutex_) holds the ones queued from other
 * threads so the destructor can still answer them. windows_ records the live native windows so a
 * dialog never uses an owner that has already been destroyed.
 */
#include "uikit/GtkHost.h"

#include <climits>
#include <cstdlib>

#include <gtk/gtk.h>

#include "platform/files.h"
#include "uikit/CairoCanvas.h"
#include "uikit/GtkNativeWindow.h"
#include "uikit/Log.h"
#include "uikit/MessageQueue.h"
#include "uikit/Utf.h"

namespace uikit {

// One message box request, shared by the asking thread and the UI thread. mutex guards done and
// result, and answered wakes a caller blocked in SystemMessageBox.
struct GtkHost::PendingBox {
    std::wstring text;
    std::wstring caption;
    unsigned type = 0;
    GtkNativeWindow* owner = nullptr;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int result = 0;

    void Answer(int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the first answer counts. One dialog's response handler and its destroy handler both
        // end here, and the host's destructor may answer too.
        if (done) return;
        done = true;
        result = value;
        answered.notify_all();
    }
    bool IsDone()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
};

namespace {

// The displays GDK tries, as the environment names them.
std::string DisplayNames()
{
    // For example "wayland-0 (WAYLAND_DISPLAY) or :0 (DISPLAY)". Unset or empty variables are
    // skipped.
    std::string names;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        names += (names.empty() ? "" : " or ") + std::string(value) + " (" + variable + ")";
    }
    return names.empty() ? std::string("(neither DISPLAY nor WAYLAND_DISPLAY is set)") : names;
}

// Falls back to the first monitor when none is marked primary. Returns null when there is no
// display or no monitor, and callers then use fixed defaults.
GdkMonitor* PrimaryMonitor()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

// Returns the canonical absolute path. On an empty path or a failed realpath (for example a
// missing file), it returns the input unchanged.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!path.empty() && realpath(path.c_str(), resolved)) return resolved;
    return path;
}

// The chooser speaks host paths; the program speaks the drives of the Windows-like world.
std::wstring ToWindowsPath(const std::string& hostPath)
{
    // Picks the drive letter whose canonical host folder is the longest prefix of the path ending
    // at a '/' boundary. If C: maps to /home/u/c and D: to /, then /home/u/c/docs/a gives
    // "C:\docs\a" and /tmp/x gives "D:\tmp\x". When two folders have equal length, the earlier
    // letter wins. With no match, the host path is returned as is, widened.
    const std::string path = RealPath(hostPath);
    wchar_t bestLetter = 0;
    std::string bestFolder;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        std::string folder = platform::fileSystem().hostPath(std::wstring(1, letter) + L":\\");
        if (folder.empty()) continue;
        folder = RealPath(folder);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // A root-mapped drive contains every path, but any longer match replaces it. The '/' check
        // keeps /data2 from counting as inside /data.
        bool inside =
            path == folder || folder == "/" ||
            (path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size() && path[folder.size()] == '/');
        if (inside && (bestLetter == 0 || folder.size() > bestFolder.size())) {
            bestLetter = letter;
            bestFolder = folder;
        }
    }
    if (bestLetter == 0) return Utf8ToWide(path);
    // For the root folder, only the leading '/' is cut. For any other folder, the whole prefix is
    // cut and then its separating '/'.
    std::string rest = path.substr(bestFolder == "/" ? 1 : bestFolder.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    std::wstring result = std::wstring(1, bestLetter) + L":\\" + Utf8ToWide(rest);
    for (auto& c : result)
        if (c == L'/') c = L'\\';
    return result;
}

// Null when the owner is not a GtkNativeWindow or its widget is already gone, so the dialog gets
// no parent.
GtkWindow* ToplevelOf(NativeWindow* owner)
{
    auto* native = dynamic_cast<GtkNativeWindow*>(owner);
    return native && native->Widget() ? GTK_WINDOW(native->Widget()) : nullptr;
}

// A mnemonic label and the kit's id, which the dialog uses as the GTK response id. The response
// handler treats a positive response as a button.
struct ButtonSpec {
    const char* label;
    int id;
};

// The buttons of a message box type (MB_OK ... MB_RETRYCANCEL).
std::vector<ButtonSpec> ButtonsOf(unsigned type)
{
    // The low four bits pick the button set, and any value not listed gets OK alone.
    switch (type & 0xFu) {
    case mb::OkCancel: return {{"_OK", id::Ok}, {"_Cancel", id::Cancel}};
    case 2: return {{"_Abort", id::Abort}, {"_Retry", id::Retry}, {"_Ignore", id::Ignore}};
    case 3: return {{"_Yes", id::Yes}, {"_No", id::No}, {"_Cancel", id::Cancel}};
    case mb::YesNo: return {{"_Yes", id::Yes}, {"_No", id::No}};
    case 5: return {{"_Retry", id::Retry}, {"_Cancel", id::Cancel}};
    default: return {{"_OK", id::Ok}};
    }
}

// What closing the box without a button answers, as the system's box does.
int CloseAnswer(unsigned type)
{
    // The answer when the dialog ends with a non-button response (Escape, the window manager's
    // close) or is destroyed.
    switch (type & 0xFu) {
    case mb::OkCancel:
    case 3:
    case 5: return id::Cancel;
    case 2: return id::Abort;
    case mb::YesNo: return id::No;
    default: return id::Ok;
    }
}

GtkMessageType MessageTypeOf(unsigned type)
{
    // Bits 4 to 7 pick the icon. Anything unlisted shows no icon (GTK_MESSAGE_OTHER).
    switch (type & 0xF0u) {
    case mb::IconError: return GTK_MESSAGE_ERROR;
    case mb::IconQuestion: return GTK_MESSAGE_QUESTION;
    case mb::IconWarning: return GTK_MESSAGE_WARNING;
    case mb::IconInformation: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

// Marks that the timer fired. Returning G_SOURCE_REMOVE already removed the source, so WaitForWork
// must not remove it again.
gboolean OnWaitTimeout(gpointer fired)
{
    *static_cast<bool*>(fired) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

GtkHost::GtkHost() = default;

void GtkHost::AddWindow(NativeWindow* window)
{
    windows_.insert(window);
}

void GtkHost::RemoveWindow(NativeWindow* window)
{
    windows_.erase(window);
}

bool GtkHost::IsLive(NativeWindow* window) const
{
    return windows_.count(window) != 0;
}

// gtk_init_check takes no command line here. On failure, whyNot names the displays tried, and no
// host is registered.
std::unique_ptr<GtkHost> GtkHost::Create(std::string* whyNot)
{
    if (!gtk_init_check(nullptr, nullptr)) {
        if (whyNot != nullptr) *whyNot = "cannot open the display " + DisplayNames();
        return nullptr;
    }
    std::unique_ptr<GtkHost> host(new GtkHost);
    SetHost(host.get());
    return host;
}

GtkHost::~GtkHost()
{
    // Open boxes close with their close answer; their waiting callers go on.
    std::set<GtkWidget*> dialogs;
    // Destroying a dialog runs its destroy handler, which erases from dialogs_. Iterating a
    // swapped-out copy keeps that from invalidating the loop. Each handler also answers its box
    // with the close answer and removes it from boxes_.
    dialogs.swap(dialogs_);
    for (GtkWidget* dialog : dialogs) gtk_widget_destroy(dialog);
    std::vector<std::shared_ptr<PendingBox>> boxes;
    {
        std::lock_guard<std::mutex> lock(boxesMutex_);
        boxes.swap(boxes_);
    }
    // Boxes still in boxes_ were queued but never got a dialog, and their blocked threads are
    // released with Cancel.
    for (auto& box : boxes) box->Answer(id::Cancel);
    MessageQueue::Get().Reset();
    if (GetHost() == this) SetHost(nullptr);
    // Let GTK finish what the destroyed windows left (unmaps, frees) before the display is idle.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {}
}

std::unique_ptr<NativeWindow> GtkHost::CreateNativeWindow(const NativeWindowParams& params, NativeWindowSink& sink)
{
    return std::unique_ptr<NativeWindow>(new GtkNativeWindow(*this, params, sink));
}

std::unique_ptr<Canvas> GtkHost::CreateBitmapCanvas(Bitmap& target)
{
    return CairoCanvas::ForBitmap(target);
}

// timeoutMs 0 only drains ready events. A negative value blocks until something is dispatched or
// Wake interrupts. A positive value also arms a timer, clamped to INT_MAX milliseconds.
void GtkHost::WaitForWork(std::int64_t timeoutMs)
{
    bool fired = false;
    guint source = 0;
    if (timeoutMs == 0) {
        // Only what is ready now.
    } else {
        if (timeoutMs > 0)
            source =
                g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::min<std::int64_t>(timeoutMs, INT_MAX)),
                                   OnWaitTimeout, &fired, nullptr);
        // Returns after dispatching something, after the time-out, or when Wake() interrupts the poll.
        g_main_context_iteration(nullptr, TRUE);
    }
    // Whatever else is ready (input, redraws), without blocking; bounded so a flood cannot starve
    // the kit's queue.
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {}
    // fired lives on this stack frame, so a timer that has not fired must be removed before
    // returning.
    if (source && !fired) g_source_remove(source);
}

void GtkHost::Wake()
{
    g_main_context_wakeup(nullptr);
}

std::int64_t GtkHost::NowMs() const
{
    // g_get_monotonic_time counts microseconds, so 2,500,000 becomes 2500 ms. It never runs
    // backwards, unlike wall-clock time.
    return g_get_monotonic_time() / 1000;
}

Rect GtkHost::GetWorkArea() const
{
    GdkMonitor* monitor = PrimaryMonitor();
    if (!monitor) return {0, 0, 1024, 768};
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    // Converts x, y, width, height into edges: a work area at 0,27 of 1920x1053 becomes {0, 27,
    // 1920, 1080}.
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

Size GtkHost::GetScreenSize() const
{
    GdkMonitor* monitor = PrimaryMonitor();
    if (!monitor) return {1024, 768};
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    return {r.width, r.height};
}

int GtkHost::GetScaleFactor() const
{
    GdkMonitor* monitor = PrimaryMonitor();
    return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
}

// Runs the kit's queued messages first and blocks in WaitForWork only when none were processed.
// The wait lasts until the next kit timer is due (0 if overdue, e.g. due 250 ms from now gives
// 250). It waits without limit when no timer is due or a quit is pending. The predicate is checked
// again after processing, because a processed message may have finished the dialog.
template <typename Pred>
void GtkHost::RunNested(Pred finished)
{
    MessageQueue& queue = MessageQueue::Get();
    while (!finished()) {
        if (queue.ProcessPending() > 0) continue;
        if (finished()) break;
        std::int64_t timeout = -1;
        if (!queue.IsQuitPending()) {
            std::int64_t next = queue.NextTimerDue();
            if (next >= 0) timeout = std::max<std::int64_t>(0, next - NowMs());
        }
        WaitForWork(timeout);
    }
}

void GtkHost::OpenMessageDialog(const std::shared_ptr<PendingBox>& box)
{
    // A box opened later from the queue may outlive its owner, and then it opens unparented.
    if (box->owner && !IsLive(box->owner)) box->owner = nullptr;
    GtkWindow* parent = box->owner ? ToplevelOf(box->owner) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, MessageTypeOf(box->type),
                                               GTK_BUTTONS_NONE, "%s", WideToUtf8(box->text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), WideToUtf8(box->caption).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    // Keeps the box above other windows even when it has no parent to stay over.
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    for (const auto& button : ButtonsOf(box->type)) gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.id);

    // The owner is disabled while the box is up, as the system's modal box does.
    struct Answer {
        // Shared by the response and destroy handlers. The destroy closure's notify deletes it
        // once the dialog's handlers are released.
        GtkHost* host;
        std::shared_ptr<PendingBox> box;
        NativeWindow* disabledOwner;
        void Finish(int value)
        {
            // Re-enables the owner before the caller is released, and only if the owner still
            // exists. disabledOwner is cleared so a second Finish does nothing to it.
            if (disabledOwner && host->IsLive(disabledOwner)) disabledOwner->Enable(true);
            disabledOwner = nullptr;
            box->owner = nullptr;
            // The box leaves boxes_ before Answer, which is the point where a waiting thread may
            // resume.
            host->ForgetBox(box);
            box->Answer(value);
        }
    };
    NativeWindow* disabled = nullptr;
    // An owner that was already disabled is left alone, so closing the box does not enable it.
    if (box->owner && box->owner->IsEnabled()) {
        disabled = box->owner;
        disabled->Enable(false);
    }
    auto* answer = new Answer{this, box, disabled};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* a = static_cast<Answer*>(data);
                         // A positive response is a button id. GTK's own responses, such as a
                         // delete event, are negative and map to the close answer. Destroying the
                         // dialog then runs the destroy handler, whose second Finish is ignored by
                         // Answer.
                         a->Finish(response > 0 ? response : CloseAnswer(a->box->type));
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     answer);
    // Also when the dialog goes with its parent: the waiting caller gets the close answer.
    dialogs_.insert(dialog);
    // GTK_DIALOG_DESTROY_WITH_PARENT can destroy the dialog along with its owner, and this handler
    // still answers the waiting caller.
    g_signal_connect_data(
        dialog, "destroy", G_CALLBACK(+[](GtkWidget* d, gpointer data) {
            auto* a = static_cast<Answer*>(data);
            a->host->dialogs_.erase(d);
            a->Finish(CloseAnswer(a->box->type));
        }),
        answer, +[](gpointer data, GClosure*) { delete static_cast<Answer*>(data); }, GConnectFlags(0));
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

// Blocks until answered and returns the kit's id for the chosen button or the close answer. On the
// UI thread it nests a message loop. On other threads it waits on the box's condition variable.
int GtkHost::SystemMessageBox(NativeWindow* owner, const std::wstring& text, const std::wstring& caption, unsigned type)
{
    auto box = std::make_shared<PendingBox>();
    box->text = text;
    box->caption = caption;
    box->type = type;
    MessageQueue& queue = MessageQueue::Get();
    if (queue.IsUiThread()) {
        // Only GtkNativeWindow owners are used, and any other kind gives a box without an owner.
        box->owner = dynamic_cast<GtkNativeWindow*>(owner);
        OpenMessageDialog(box);
        RunNested([&] { return box->IsDone(); });
        return box->result;
    }
    // Another thread: the dialog lives on the UI thread, which keeps running its loop meanwhile. The
    // owner cannot be used safely from here and is left out. Once queued, this thread touches only
    // the box: the host may be gone by the time the answer comes.
    {
        std::lock_guard<std::mutex> lock(boxesMutex_);
        // Listed before the request is queued, so the destructor can answer a box whose dialog
        // never opened.
        boxes_.push_back(box);
    }
    queue.InvokeAsync([this, box] { OpenMessageDialog(box); });
    std::unique_lock<std::mutex> lock(box->mutex);
    // The wait involves only the box, which the shared_ptr keeps alive even if the host is
    // destroyed.
    box->answered.wait(lock, [&] { return box->done; });
    return box->result;
}

// Removes the first matching entry. A box that is not listed (opened on the UI thread, or already
// forgotten) is a no-op.
void GtkHost::ForgetBox(const std::shared_ptr<PendingBox>& box)
{
    std::lock_guard<std::mutex> lock(boxesMutex_);
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
        if (*it == box) {
            boxes_.erase(it);
            break;
        }
    }
}

// Returns true and sets chosenPath (as a drive path) only when the user accepts a folder. It
// returns false on cancel, on close, if the dialog is destroyed, or when called off the UI thread.
bool GtkHost::BrowseForFolder(NativeWindow* owner, const std::wstring& title, unsigned flags, std::wstring& chosenPath)
{
    if (!MessageQueue::Get().IsUiThread()) {
        Log(LogLevel::Error, L"BrowseForFolder called outside the UI thread");
        return false;
    }
    GtkWindow* parent = ToplevelOf(owner);
    const std::string heading = title.empty() ? std::string("Browse For Folder") : WideToUtf8(title);
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(heading.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // Creating new folders in the chooser is offered only with bif::NewDialogStyle.
    gtk_file_chooser_set_create_folders(chooser, (flags & bif::NewDialogStyle) ? TRUE : FALSE);
    std::string start = platform::fileSystem().hostPath(browseStart_.empty() ? std::wstring(L"C:\\") : browseStart_);
    if (!start.empty()) gtk_file_chooser_set_current_folder(chooser, start.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);

    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);

    // Only an owner that was enabled is disabled, and re-enabled afterwards.
    bool ownerWasEnabled = owner && owner->IsEnabled();
    if (ownerWasEnabled) owner->Enable(false);
    struct State {
        gint response = GTK_RESPONSE_NONE;
        bool answered = false;
        bool destroyed = false;
    } state;
    // The extra reference keeps chooser valid after the nested loop even if the parent's
    // destruction destroys the dialog.
    g_object_ref(dialog);  // kept until the end, also if its parent takes it down meanwhile
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint r, gpointer data) {
                         auto* s = static_cast<State*>(data);
                         s->response = r;
                         s->answered = true;
                     }),
                     &state);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* s = static_cast<State*>(data);
                         s->destroyed = true;
                         s->answered = true;
                     }),
                     &state);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    // Ends on any response or on destruction. The State on this stack frame is reached only
    // through these handlers.
    RunNested([&] { return state.answered; });

    bool chosen = false;
    // A destroyed dialog counts as cancelled, whatever response was recorded.
    if (!state.destroyed && state.response == GTK_RESPONSE_ACCEPT) {
        if (char* file = gtk_file_chooser_get_filename(chooser)) {
            chosenPath = ToWindowsPath(file);
            chosen = true;
            g_free(file);
        }
    }
    // The handlers point at state, which dies on return, so they are cut before the widget is
    // destroyed.
    g_signal_handlers_disconnect_by_data(dialog, &state);
    if (!state.destroyed) gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    // The owner may have been destroyed during the nested loop. Focus returns to it only if it is
    // still live and visible.
    if (owner && IsLive(owner)) {
        if (ownerWasEnabled) owner->Enable(true);
        if (owner->IsVisible()) owner->Activate();
    }
    return chosen;
}

}  // namespace uikit
