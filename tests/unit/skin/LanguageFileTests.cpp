// The 20 language files: their format, the keys of both pages in order, the English texts, and
// translations that keep every markup tag and printf conversion of the English row.
#include <gtest/gtest.h>

#include <regex>

#include "SkinTestArchive.h"
#include "uikit/ContainerControl.h"

using namespace skin_test;

namespace {

// Replaces each non-ASCII character with '?', so wide names and texts can go into gtest messages
// without a code-page conversion.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// page -> key -> text of one language file, read as the program reads it.
struct LanguagePages {
    std::vector<std::pair<std::wstring, std::wstring>> install;
    std::vector<std::pair<std::wstring, std::wstring>> message;

    std::wstring Text(const std::wstring& page, const std::wstring& key) const
    {
        // Searches the page's rows in file order; any page name other than install_page means the
        // message page, and an absent key gives <missing>, which no real text equals.
        for (const auto& [k, v] : page == L"install_page" ? install : message) {
            if (k == key) return v;
        }
        return L"<missing>";
    }
};

std::vector<std::pair<std::wstring, std::wstring>> Rows(uikit::Control* page)
{
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    // A page that is missing or is not a container gives no rows, so the key comparison fails
    // instead of crashing.
    auto* container = dynamic_cast<uikit::ContainerControl*>(page);
    if (container == nullptr) return rows;
    for (int i = 0; i < container->GetCount(); ++i) {
        uikit::Control* label = container->GetItemAt(i);
        // Every child of a page must be a Label; each row keeps its name and text in document
        // order.
        EXPECT_EQ(label->GetClass(), L"Label");
        rows.emplace_back(label->GetName(), label->GetText());
    }
    return rows;
}

LanguagePages Load(const std::wstring& file)
{
    LanguagePages pages;
    std::wstring error;
    // The file is built with the same control builder the program uses; a parse failure is
    // reported with its error and leaves both pages empty.
    std::unique_ptr<uikit::Control> root = Build(L"language\\" + file, nullptr, &error);
    EXPECT_NE(root, nullptr) << Narrow(file) << ": " << Narrow(error);
    if (!root) return pages;
    pages.install = Rows(root->FindControl(L"install_page"));
    pages.message = Rows(root->FindControl(L"message_page"));
    return pages;
}

std::vector<std::wstring> Keys(const std::vector<std::pair<std::wstring, std::wstring>>& rows)
{
    std::vector<std::wstring> keys;
    for (const auto& row : rows) keys.push_back(row.first);
    return keys;
}

// Markup tags and printf conversions, in order.
std::vector<std::wstring> Tokens(const std::wstring& text)
{
    // Matches {...} markup tags and printf conversions such as %.1f, %0.f and a literal %%, so a
    // translation can be compared to English by its sequence of tokens.
    static const std::wregex token(LR"(\{[^{}]*\}|%(?:%|[-+ 0#]*[0-9]*(?:\.[0-9]*)?[diouxXeEfgGcs]))");
    std::vector<std::wstring> out;
    for (auto it = std::wsregex_iterator(text.begin(), text.end(), token); it != std::wsregex_iterator(); ++it) {
        out.push_back(it->str());
    }
    return out;
}

}  // namespace

TEST(LanguageFiles, EachFileHasTheLayoutFormat)
{
    // Each file must begin with a UTF-8 byte order mark followed by exactly this XML declaration.
    const std::string head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";
    for (const std::wstring& file : LanguageFiles) {
        SCOPED_TRACE(Narrow(file));
        const std::string bytes = ReadEntry(L"language/" + file);
        ASSERT_FALSE(bytes.empty());
        // compare gives 0 only when the first head.size() bytes equal head; a shorter file fails
        // as well.
        EXPECT_EQ(bytes.compare(0, head.size(), head), 0);

        std::unique_ptr<uikit::Control> root = Build(L"language\\" + file);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetClass(), L"VerticalLayout");
        EXPECT_TRUE(root->GetName().empty());
        auto* rootBox = dynamic_cast<uikit::ContainerControl*>(root.get());
        ASSERT_NE(rootBox, nullptr);
        // The expected shape is an unnamed root with one child whose name starts with language_,
        // holding install_page and then message_page, all of them VerticalLayouts.
        ASSERT_EQ(rootBox->GetCount(), 1);
        auto* language = dynamic_cast<uikit::ContainerControl*>(rootBox->GetItemAt(0));
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->GetClass(), L"VerticalLayout");
        EXPECT_EQ(language->GetName().rfind(L"language_", 0), 0u);
        ASSERT_EQ(language->GetCount(), 2);
        EXPECT_EQ(language->GetItemAt(0)->GetName(), L"install_page");
        EXPECT_EQ(language->GetItemAt(1)->GetName(), L"message_page");
        EXPECT_EQ(language->GetItemAt(0)->GetClass(), L"VerticalLayout");
        EXPECT_EQ(language->GetItemAt(1)->GetClass(), L"VerticalLayout");
    }
}

TEST(LanguageFiles, EveryFileCarriesExactlyTheKeysOfBothPagesInOrder)
{
    for (const std::wstring& file : LanguageFiles) {
        const LanguagePages pages = Load(file);
        // Keys are compared as ordered lists, so a missing, extra, renamed or moved key in any
        // file fails.
        EXPECT_EQ(Keys(pages.install), InstallPageKeys) << Narrow(file);
        EXPECT_EQ(Keys(pages.message), MessagePageKeys) << Narrow(file);
    }
}

TEST(LanguageFiles, EnglishTextsAreTheProgramsOwn)
{
    const struct {
        const wchar_t* page;
        const wchar_t* key;
        const wchar_t* text;
    } rows[] = {
        {L"install_page", L"select_language_text", L"Select Language : "},
        {L"install_page", L"install_btn", L"Install"},
        {L"install_page", L"license_link",
         L"{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c #0B6CDE}Veskarodin License "
         L"Agreement{/c}{/u}{/a}{/f}"},
        {L"install_page", L"space_need", L"Space required : 2.3M"},
        {L"install_page", L"space_free", L"Space available : %.1fGB"},
        {L"install_page", L"install_label",
         L"{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #0B6CDE}%0.f%%{/c}{/f}{f 4}{c #000000} "
         L"completed.{/c}{/f}"},
        {L"install_page", L"finish_label", L"Veskarodin Korvane has been installed successfully on your computer!"},
        {L"install_page", L"start_app", L"Start"},
        {L"install_page", L"text_fail_retry", L"{f 18}Installation failed, please try again.{/f}"},
        {L"install_page", L"retry_btn", L"Try again"},
        {L"install_page", L"text_fail_advice",
         L"{f 19}{c #555555}The program installation failed, you can try to reinstall it again. Or directly "
         L"download the {/c}{/f}{f 19}{a}{u}{c #0B6CDE}installation package file{/c}{/u}{/a}{/f}{f 19}{c #555555} "
         L"and install it.{/c}{/f}"},
        {L"install_page", L"anima_text_4", L""},
        {L"install_page", L"anima_text_5", L""},
        {L"message_page", L"ClickShortcutToLaunchText",
         L"After the program is installed, please click the Veskarodin Korvane shortcut on the desktop to launch "
         L"the program."},
        {L"message_page", L"ReplaceDesText",
         L"{f 1}You have already installed Veskarodin Korvane on your computer.{/c}{/f}"},
        {L"message_page", L"ReplaceQueText", L"Do you want to replace it?"},
        {L"message_page", L"AppExistDesText",
         L"{f 1}Veskarodin Korvane is running now. If you want to re-install it\xFF0C please close it "
         L"firstly!{/c}{/f}"},
        {L"message_page", L"MD5FailDesText", L"{f 1}Failed to verify MD5, please install it again{/c}{/f}"},
        {L"message_page", L"UrlFailDexText", L"{f 1}Failed to connect to the server, please install it again{/c}{/f}"},
        {L"message_page", L"InternetTimeoutDesText",
         L"{f 1}Your download has been interrupted. Please check to see if the network is connected properly. "
         L"{/c}{/f}"},
        {L"message_page", L"NoEnoughSpaceDesText",
         L"{f 1}Insufficient disk space! Please change the storage path.{/c}{/f}"},
        {L"message_page", L"OkButtonText", L"OK"},
        {L"message_page", L"YesText", L"Yes"},
        {L"message_page", L"NoText", L"No"},
        {L"message_page", L"ReplaceText", L"Replace"},
        {L"message_page", L"CancelText", L"Cancel"},
        {L"message_page", L"ConfirmText", L"Confirm"},
        {L"message_page", L"FinshDesText", L""},
        {L"message_page", L"FinshQueText", L""},
    };
    // Each listed row must match the English file exactly, markup included.
    const LanguagePages english = Load(L"language_english.xml");
    for (const auto& row : rows) {
        EXPECT_EQ(english.Text(row.page, row.key), row.text) << Narrow(row.key);
    }
    // Of the question rows only the replace question has a text.
    for (const std::wstring& key : MessagePageKeys) {
        // Keys ending in QueText are the question rows; the length must be over 7 so that size() -
        // 7 cannot wrap around.
        const bool question = key.size() > 7 && key.compare(key.size() - 7, 7, L"QueText") == 0;
        if (question && key != L"ReplaceQueText") {
            EXPECT_EQ(english.Text(L"message_page", key), L"") << Narrow(key);
        }
    }
    // The first three animation texts must not be empty, unlike anima_text_4 and anima_text_5
    // above.
    for (const wchar_t* key : {L"anima_text_1", L"anima_text_2", L"anima_text_3"}) {
        EXPECT_FALSE(english.Text(L"install_page", key).empty()) << Narrow(key);
    }
}

TEST(LanguageFiles, TranslationsKeepTheMarkupAndFormatsOfEnglish)
{
    const LanguagePages english = Load(L"language_english.xml");
    // Index 0 is English, the reference, so the comparison starts at 1.
    for (std::size_t i = 1; i < LanguageFiles.size(); ++i) {
        SCOPED_TRACE(Narrow(LanguageFiles[i]));
        const LanguagePages other = Load(LanguageFiles[i]);
        // The row counts are checked first; then Text looks up each English key in the
        // translation, so a missing key gives <missing> and fails the token check.
        ASSERT_EQ(other.install.size(), english.install.size());
        ASSERT_EQ(other.message.size(), english.message.size());
        for (const auto* rows : {&english.install, &english.message}) {
            const std::wstring page = rows == &english.install ? L"install_page" : L"message_page";
            for (const auto& [key, text] : *rows) {
                const std::wstring translated = other.Text(page, key);
                // The tokens must be the same and in the same order: a translation may reword its
                // text but must keep every tag and conversion, and a text that is empty in English
                // must stay empty.
                EXPECT_EQ(Tokens(translated), Tokens(text)) << Narrow(key);
                EXPECT_EQ(translated.empty(), text.empty()) << Narrow(key);
            }
        }
        // Translated, not copied: the product sentences and the retry button read differently.
        for (const wchar_t* key : {L"anima_text_1", L"anima_text_3", L"retry_btn"}) {
            // If any of these three texts equals the English one, the file fails.
            EXPECT_NE(other.Text(L"install_page", key), english.Text(L"install_page", key)) << Narrow(key);
        }
    }
}
