// The gallery's real-window loop on the headless host: the main window's close button and "Yes"
// of the close question end the gallery as they end the setup, with exit code 0.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Gallery.h"
#include "GalleryWorld.h"
#include "InteractiveGallery.h"
#include "app/InstallUIMainWnd.h"
#include "app/MessageBoxWnd.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/ResourceRegistry.h"

namespace {

// The first live window of the host that is a T.
template <typename T>
T* LiveWindow(uikit::HeadlessHost& host)
{
    for (uikit::HeadlessWindow* w : host.Windows())
        if (!w->IsDestroyed())
            if (auto* window = dynamic_cast<T*>(&w->Sink())) return window;
    return nullptr;
}

TEST(InteractiveGalleryTest, CloseButtonThenYesEndsTheGalleryWithZero)
{
    std::string error;
    auto archive = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, 138, &error);
    ASSERT_TRUE(archive) << error;
    ASSERT_TRUE(GalleryWorld::Start(&error)) << error;
    Gallery gallery(archive);

    constexpr int English = 0, Arabic = 8;
    for (const char* view : {"setting", "settings-panel"}) {
        for (int language : {English, Arabic}) {
            SCOPED_TRACE(std::string(view) + " in language " + std::to_string(language));
            uikit::HeadlessHost host;
            bool asked = false;
            // The close button once the window is up, then "Yes" in the question's own modal loop.
            host.WhenIdle([&] {
                InstallUIMainWnd* main = LiveWindow<InstallUIMainWnd>(host);
                ASSERT_NE(main, nullptr);
                ASSERT_TRUE(host.Click(*main, L"closebtn"));
                host.WhenIdle([&] {
                    MessageBoxWnd* box = LiveWindow<MessageBoxWnd>(host);
                    ASSERT_NE(box, nullptr);
                    asked = true;
                    EXPECT_TRUE(host.Click(*box, L"btn_yes"));
                });
            });
            EXPECT_EQ(InteractiveGallery(gallery, Gallery::FindView(view), language).Run(0), 0);
            EXPECT_TRUE(asked);
            EXPECT_EQ(LiveWindow<InstallUIMainWnd>(host), nullptr);
        }
    }
}

}  // namespace
