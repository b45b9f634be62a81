/*
 * Drives a window built from one shared XML layout through a headless host by clicking, typing,
 * pressing keys and scrolling. Each test then checks control state and the notifications the
 * window recorded, in order. The ControlTest fixture creates the window in SetUp and idles the
 * host once, so the controls that tests look up by name are ready. Types flattens the recorded
 * notifications into type:sender strings so a whole sequence can be compared at once. Two tests
 * use the plain UikitTest fixture with their own skin and window: one for a scrolled layout, one
 * for a window whose notify map is chained to WindowImplBase.
 */
#include <gtest/gtest.h>

#include "UikitTestWorld.h"

using namespace uikit;
using namespace uikit_test;

namespace {

// Builds forty lines joined by the XML character reference &#10;, which stays a line break inside
// the attribute value. The licence text is therefore far taller than its 60-pixel box, and the
// RichEdit gets a scroll range.
std::string LongText()
{
    std::string t;
    for (int i = 0; i < 40; ++i) t += "Licence line " + std::to_string(i) + "&#10;";
    return t;
}

// The layout every ControlTest window uses, also reused by the message-map test. The combo's third
// item is hidden, the three options share the group dots with opt1 preselected, and the RichEdit
// text is spliced between two raw strings because LongText is built at run time.
std::string Layout()
{
    return WindowXml("size=\"400,420\" caption=\"0,0,0,20\"", R"(
  <Font id="0" name="Tahoma" size="12" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="30">
      <Button name="btn" text="OK" width="80"/>
      <Button name="btn_off" text="Off" width="80" enabled="false"/>
      <CheckBox name="chk" text="agree" width="80"/>
    </HorizontalLayout>
    <HorizontalLayout height="30">
      <Option name="opt1" group="dots" selected="true" width="30"/>
      <Option name="opt2" group="dots" width="30"/>
      <Option name="opt3" group="dots" width="30"/>
    </HorizontalLayout>
    <Combo name="combo" height="24" width="150" dropboxsize="0,200">
      <ListLabelElement text=" Zero" height="20" selected="true"/>
      <ListLabelElement text=" One" height="20"/>
      <ListLabelElement text=" Two" height="20" visible="false"/>
      <ListLabelElement text=" Three" height="20"/>
      <ListLabelElement text=" Four" height="20"/>
    </Combo>
    <Edit name="edit" height="24" width="200"/>
    <Edit name="short" height="24" width="200" maxchar="5"/>
    <Edit name="ro" height="24" width="200" readonly="true" text="fixed"/>
    <Text name="links" height="40" text="{a}first{/a} and {a target}second{/a}"/>
    <TabLayout name="tabs" height="30" selectedid="0">
      <Button name="page0_btn" text="page0"/>
      <Button name="page1_btn" text="page1"/>
    </TabLayout>
    <RichEdit name="licence" height="60" vscrollbar="true" readonly="true" text=")" +
                                                                  LongText() + R"("/>
    <Control/>
  </VerticalLayout>)");
}

// Fixture giving each test a created, visible popup window named controls on the shared layout,
// plus a helper for comparing notification sequences.
class ControlTest : public UikitTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // window that failed to be created.
        ASSERT_NE(window.Create(NoWindow, L"controls", style::Popup | style::Visible, 0), NoWindow);
        // Drains pending work once so every test starts from an idle, laid-out window.
        host.RunUntilIdle();
    }
    // Turns each recorded notification into type:sender, so a click on opt2 becomes click:opt2 and
    // a test can compare the full ordered sequence in one expectation.
    std::vector<std::wstring> Types()
    {
        std::vector<std::wstring> t;
        for (auto& n : window.notifications) t.push_back(n.type + L":" + n.sender);
        return t;
    }
    // Members are built in declaration order, so the skin holding controls.xml exists before the
    // window that names it and is destroyed after it.
    TestSkin skin{{{"controls.xml", Layout()}}};
    TestWindow window{L"controls.xml"};
};

}  // namespace

// The click notification is sent while the check state is still the old one. Then selectchanged
// follows, with wParam carrying the new state: 1 after checking, 0 after unchecking.
TEST_F(ControlTest, CheckBoxClickArrivesBeforeTheStateChanges)
{
    auto* chk = window.FindAs<CheckBox>(L"chk");
    ASSERT_TRUE(chk);
    ASSERT_TRUE(host.Click(window, L"chk"));
    ASSERT_EQ(window.notifications.size(), 2u);
    EXPECT_EQ(window.notifications[0].type, L"click");
    EXPECT_FALSE(window.notifications[0].checkedAtThatTime);
    EXPECT_EQ(window.notifications[1].type, L"selectchanged");
    EXPECT_EQ(window.notifications[1].wParam, 1u);
    EXPECT_TRUE(chk->GetCheck());

    // The second click reverses it: click still sees checked, and selectchanged reports 0.
    window.notifications.clear();
    host.Click(window, L"chk");
    ASSERT_EQ(window.notifications.size(), 2u);
    EXPECT_TRUE(window.notifications[0].checkedAtThatTime);
    EXPECT_EQ(window.notifications[1].wParam, 0u);
    EXPECT_FALSE(chk->GetCheck());
}

// Selecting an option in a group deselects the others and raises selectchanged only for the option
// that became selected. Clicking the option already selected yields only click.
TEST_F(ControlTest, GroupedOptionsAnnounceOnlyARealChangeOfTheNewlySelected)
{
    auto* opt1 = window.FindAs<Option>(L"opt1");
    auto* opt2 = window.FindAs<Option>(L"opt2");
    auto* opt3 = window.FindAs<Option>(L"opt3");
    ASSERT_TRUE(opt1 && opt2 && opt3);
    EXPECT_TRUE(opt1->IsSelected());

    host.Click(window, L"opt2");
    EXPECT_EQ(Types(), (std::vector<std::wstring>{L"click:opt2", L"selectchanged:opt2"}));
    EXPECT_FALSE(opt1->IsSelected());
    EXPECT_TRUE(opt2->IsSelected());

    window.notifications.clear();
    host.Click(window, L"opt2");  // already selected
    EXPECT_EQ(Types(), (std::vector<std::wstring>{L"click:opt2"}));
    EXPECT_TRUE(opt2->IsSelected());

    window.notifications.clear();
    // Programmatic selection raises no click, only selectchanged, and the repeated call with an
    // unchanged state is silent.
    opt3->Selected(true);
    opt3->Selected(true);
    EXPECT_EQ(Types(), (std::vector<std::wstring>{L"selectchanged:opt3"}));
    EXPECT_FALSE(opt2->IsSelected());
}

// SelectItem returns true for a valid index even when nothing changes, and notifies itemselect
// with the new index in wParam only when the selection moves.
TEST_F(ControlTest, ComboAnnouncesOnlyChangesAndNeverOffersHiddenItems)
{
    auto* combo = window.FindAs<Combo>(L"combo");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_TRUE(combo->SelectItem(0));  // already selected: silent
    EXPECT_TRUE(window.notifications.empty());

    EXPECT_TRUE(combo->SelectItem(1));
    ASSERT_EQ(window.notifications.size(), 1u);
    EXPECT_EQ(window.notifications[0].type, L"itemselect");
    EXPECT_EQ(window.notifications[0].wParam, 1u);
    EXPECT_EQ(window.notifications[0].lParam, 0);
    // Index 7 is beyond the five items, so selection fails.
    EXPECT_FALSE(combo->SelectItem(7));

    // Keyboard steps over the hidden item.
    combo->SetFocus();
    window.notifications.clear();
    // From item 1, Down skips the hidden item 2 and lands on item 3.
    host.PressKey(window, key::Down);
    EXPECT_EQ(combo->GetCurSel(), 3);

    // The open list shows Zero, One, Three, Four: its third row is item 3, its fourth item 4.
    ASSERT_TRUE(host.Click(window, L"combo"));
    ASSERT_TRUE(combo->IsDropDownOpen());
    Rect box = combo->GetPos();
    window.notifications.clear();
    // The point is box.bottom + 1 + 3 * 20 + 10. The list is taken to start one pixel below the
    // closed combo, three 20-pixel rows (Zero, One, Three) are passed, and 10 more pixels land
    // mid-way in the fourth row, which is item 4, Four.
    host.ClickAt(window, {box.left + 20, box.bottom + 1 + 3 * 20 + 10});
    EXPECT_FALSE(combo->IsDropDownOpen());
    EXPECT_EQ(combo->GetCurSel(), 4);
    EXPECT_EQ(Types(), (std::vector<std::wstring>{L"itemselect:combo"}));
    EXPECT_EQ(combo->GetText(), L" Four");

    // A press outside the open list only closes it.
    host.Click(window, L"combo");
    ASSERT_TRUE(combo->IsDropDownOpen());
    window.notifications.clear();
    // Pressing btn while the list is open only closes the list; neither the button nor the combo
    // reports anything.
    host.Click(window, L"btn");
    EXPECT_FALSE(combo->IsDropDownOpen());
    EXPECT_TRUE(window.notifications.empty());
}

// Traces caret, selection and text through typing and editing keys, and counts one textchanged per
// edit.
TEST_F(ControlTest, EditTypesMovesTheCaretAndReplacesTheSelection)
{
    auto* edit = window.FindAs<Edit>(L"edit");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(host.Click(window, L"edit"));
    EXPECT_TRUE(edit->IsFocused());
    host.RunUntilIdle();
    EXPECT_EQ(window.focusAndInitNotifications, 2);  // setfocus, and windowinit from the loop
    host.TypeText(window, L"hello");
    EXPECT_EQ(edit->GetText(), L"hello");
    EXPECT_EQ(edit->GetCaretIndex(), 5u);

    // The caret is at 5 after hello; two Lefts put it at 3, and Shift+Home selects 0 to 3, which
    // is hel.
    host.PressKey(window, key::Left);
    host.PressKey(window, key::Left);
    host.PressKey(window, key::Home, keymod::Shift);  // select "hel"
    std::size_t s = 0, e = 0;
    edit->GetSel(s, e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 3u);
    EXPECT_EQ(edit->GetSelText(), L"hel");
    // Typing over a selection replaces it: the two typed characters take the place of hel,
    // followed by the remaining lo.
    host.TypeText(window, L"J\x00E9");
    EXPECT_EQ(edit->GetText(), L"J\x00E9lo");
    // End then Back drops the trailing o; Home then Delete drops the leading J, leaving the two
    // middle characters.
    host.PressKey(window, key::End);
    host.PressKey(window, key::Back);
    host.PressKey(window, key::Home);
    host.PressKey(window, key::Delete);
    EXPECT_EQ(edit->GetText(), L"\x00E9l");
    // Ctrl+A selects everything, so a single Back clears the text.
    host.PressKey(window, 'A', keymod::Control);
    host.PressKey(window, key::Back);
    EXPECT_EQ(edit->GetText(), L"");
    size_t changes = 0;
    for (auto& n : window.notifications) changes += n.type == L"textchanged";
    EXPECT_EQ(changes, 10u);  // five letters, two letters over the selection, back, delete, back

    // maxchar cuts typing; a read-only edit takes none.
    host.Click(window, L"short");
    // maxchar 5 keeps only the first five of the seven typed letters.
    host.TypeText(window, L"abcdefg");
    EXPECT_EQ(window.FindAs<Edit>(L"short")->GetText(), L"abcde");
    // The read-only edit keeps its text through both typing and Back.
    host.Click(window, L"ro");
    host.TypeText(window, L"x");
    host.PressKey(window, key::Back);
    EXPECT_EQ(window.FindAs<Edit>(L"ro")->GetText(), L"fixed");
}

// A click on the first {a} span raises link with wParam 0; a click on empty space raises nothing.
TEST_F(ControlTest, ClickingALinkRaisesLinkWithItsIndex)
{
    auto* text = window.FindAs<Text>(L"links");
    ASSERT_TRUE(text);
    Rect r = text->GetPos();
    // A point three pixels in and seven down from the top-left corner falls on the first link,
    // index 0.
    host.ClickAt(window, {r.left + 3, r.top + 7});  // on "first"
    ASSERT_EQ(window.notifications.size(), 1u);
    EXPECT_EQ(window.notifications[0].type, L"link");
    EXPECT_EQ(window.notifications[0].wParam, 0u);
    // Link 1 was written {a target}, so its content is the word after a.
    EXPECT_EQ(text->GetLinkContent(1), L"target");

    window.notifications.clear();
    host.ClickAt(window, {r.right - 3, r.bottom - 3});  // past the text
    EXPECT_TRUE(window.notifications.empty());
}

// A button raises click only when press and release both happen over it. Dragging 50 pixels past
// its right edge before release yields nothing, and the disabled button never reports.
TEST_F(ControlTest, ButtonsClickOnReleaseInsideAndNotWhenDisabled)
{
    Rect b = host.ControlRect(window, L"btn");
    host.MouseMove(window, b.Center());
    host.MouseDown(window, b.Center());
    host.MouseMove(window, {b.right + 50, b.Center().y}, mk::LButton);
    host.MouseUp(window, {b.right + 50, b.Center().y});
    EXPECT_TRUE(window.notifications.empty());

    host.Click(window, L"btn_off");
    EXPECT_TRUE(window.notifications.empty());
    host.Click(window, L"btn");
    EXPECT_EQ(Types(), (std::vector<std::wstring>{L"click:btn"}));
}

// Only the page at the selected index is visible, and switching pages moves which one can be
// clicked.
TEST_F(ControlTest, TabLayoutShowsOnlyItsSelectedPage)
{
    auto* tabs = window.FindAs<TabLayout>(L"tabs");
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(window.Find(L"page0_btn")->IsVisible());
    EXPECT_FALSE(window.Find(L"page1_btn")->IsVisible());
    EXPECT_TRUE(tabs->SelectItem(1));
    // After SelectItem(1), Click reports false for the now hidden page0 button, and only page1_btn
    // delivers a click.
    EXPECT_FALSE(host.Click(window, L"page0_btn"));
    EXPECT_TRUE(host.Click(window, L"page1_btn"));
    EXPECT_EQ(Types(), (std::vector<std::wstring>{L"click:page1_btn"}));
}

// The read-only RichEdit measures text taller than its 60-pixel height, scrolls by wheel and End
// key, and refuses typing.
TEST_F(ControlTest, ReadOnlyRichEditScrollsItsText)
{
    auto* licence = window.FindAs<RichEdit>(L"licence");
    ASSERT_TRUE(licence);
    host.RunUntilIdle();
    EXPECT_GT(licence->GetTextHeight(), 60);
    ASSERT_GT(licence->GetScrollRange(), 0);
    EXPECT_EQ(licence->GetScrollPos(), 0);
    // A wheel delta of -120 is one notch towards the end of the text.
    host.Wheel(window, licence->GetPos().Center(), -120);
    EXPECT_GT(licence->GetScrollPos(), 0);
    licence->SetFocus();
    // End jumps straight to the bottom, so the position equals the whole range.
    host.PressKey(window, key::End);
    EXPECT_EQ(licence->GetScrollPos(), licence->GetScrollRange());
    // The focused read-only licence ignores typed text.
    host.TypeText(window, L"x");
    EXPECT_EQ(licence->GetText().find(L"x"), std::wstring::npos);
}

// Three 40-pixel buttons give 120 pixels of content in a 100-pixel view, so the scroll range is
// 20. The children end exactly where the scroll bar begins.
TEST_F(UikitTest, ScrolledLayoutMovesItsChildrenBesideTheBar)
{
    TestSkin skin{{{"scroll.xml", WindowXml("size=\"200,100\"", R"(
  <VerticalLayout name="list" vscrollbar="true" scrollstepsize="25">
    <Button name="first" height="40"/>
    <Button name="second" height="40"/>
    <Button name="third" height="40"/>
  </VerticalLayout>)")}}};
    TestWindow window(L"scroll.xml");
    ASSERT_NE(window.Create(NoWindow, L"scroll", style::Popup | style::Visible, 0), NoWindow);
    host.RunUntilIdle();
    auto* list = window.FindAs<VerticalLayout>(L"list");
    ASSERT_TRUE(list && list->GetVerticalScrollBar());
    ASSERT_EQ(list->GetScrollRange(), 20);
    const Rect laidOut = window.Find(L"second")->GetPos();
    const int barLeft = list->GetVerticalScrollBar()->GetPos().left;
    EXPECT_EQ(laidOut.right, barLeft);

    // One wheel notch asks for the step of 25, which is clamped to the range of 20, and each child
    // shifts up by exactly that amount.
    host.Wheel(window, list->GetPos().Center(), -120);
    ASSERT_EQ(list->GetScrollPos(), 20);  // one step, clamped to the range
    EXPECT_EQ(window.Find(L"second")->GetPos(), laidOut.Offset(0, -20));
    EXPECT_EQ(list->GetScrollRange(), 20);
    // Scrolling back to 0 restores the original positions.
    list->SetScrollPos(0);
    EXPECT_EQ(window.Find(L"second")->GetPos(), laidOut);
}

// Escape, with no handler of the window's own, closes it; after idling, the handle is gone.
TEST_F(ControlTest, EscapeClosesByDefault)
{
    host.PressKey(window, key::Escape);
    host.RunUntilIdle();
    EXPECT_EQ(window.GetHWND(), NoWindow);
}

namespace {

// A window with its own message map, chained to the kit's.
class MappedWindow : public TestWindow {
public:
    using TestWindow::TestWindow;
    // Names of the handlers the map reached, in call order.
    std::vector<std::wstring> handled;
    void OnSelectChanged(Notification& msg) override { handled.push_back(L"selectchanged:" + msg.sender->GetName()); }
    void OnOkClick(Notification&) { handled.push_back(L"ok"); }
    void OnAnyClick(Notification& msg) { handled.push_back(L"click:" + msg.sender->GetName()); }
    UIKIT_DECLARE_NOTIFY_MAP()
};

// Map entries: a click from btn goes to OnOkClick, and any selectchanged goes to OnSelectChanged.
// Other notifications fall through to WindowImplBase's map.
UIKIT_BEGIN_NOTIFY_MAP(MappedWindow, WindowImplBase)
UIKIT_ON_NOTIFY_CONTROL(notify::Click, L"btn", &MappedWindow::OnOkClick)
UIKIT_ON_NOTIFY(notify::SelectChanged, &MappedWindow::OnSelectChanged)
UIKIT_END_NOTIFY_MAP()

}  // namespace

// btn's click hits the sender-specific entry. opt2's click is left to the kit, while its
// selectchanged reaches this window's handler. Escape still closes the window through the chained
// kit handling.
TEST_F(UikitTest, MessageMapsRouteByTypeAndSenderAndChainToTheKit)
{
    TestSkin skin{{{"controls.xml", Layout()}}};
    MappedWindow window(L"controls.xml");
    ASSERT_NE(window.Create(NoWindow, L"mapped", style::Popup | style::Visible, 0), NoWindow);
    host.Click(window, L"btn");   // the entry for this sender
    host.Click(window, L"opt2");  // "click" has no entry here: the kit's map (OnClick) takes it
    EXPECT_EQ(window.handled, (std::vector<std::wstring>{L"ok", L"selectchanged:opt2"}));
    host.PressKey(window, key::Escape);
    host.RunUntilIdle();
    EXPECT_EQ(window.GetHWND(), NoWindow);
}
