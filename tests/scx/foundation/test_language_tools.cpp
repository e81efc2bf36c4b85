/*
 * Tests the language tools component: which encodings it reports, how it stores its file encoding,
 * and when ConvertString rewrites a string, copies it or leaves the output alone. The outcome
 * depends on the system default language and on the file encoding held by the component, so tests
 * set these first and convert afterwards. The Convert helper passes an output that already holds
 * text, which makes an untouched output visible.
 */
#include <cstring>
#include <string>

#include "created_component_test.h"
#include "platform/win32/language.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/language_tools.h"
#include "scx/foundation/text_conversion.h"
#include "scx/foundation/text_string.h"

namespace {

using namespace scx;

// The third field is read according to the kind in the first: here it is a Mac script number,
// while for kWindowsLanguage it is a language id such as 0x0409.
constexpr TextEncoding kMacRoman = {TextEncoding::kMacScript, 0, 0};
constexpr TextEncoding kMacJapanese = {TextEncoding::kMacScript, 0, 1};
constexpr uint16_t kJapanese = 0x0411;

class LanguageToolsTest : public testing_support::CreatedComponentTest<LanguageToolsInterface> {
protected:
    LanguageToolsTest() : CreatedComponentTest(clsid::CSCXHostLanguageTools) {}
    void TearDown() override {
        // The default language outlives the component, so it is put back here; otherwise a test
        // that chose Japanese would change the results of later tests.
        win32::SetSystemDefaultLanguageId(win32::kDefaultSystemLanguageId);
        CreatedComponentTest::TearDown();
    }

    // A reference to the base class pointer, not a copy, so it follows the pointer when the base
    // class stores or clears it.
    LanguageToolsInterface*& tools_ = component_;
};

TEST_F(LanguageToolsTest, AnswersItsInterfaceAndChecksTheCoreServicesOnly) {
    void* face = nullptr;
    EXPECT_EQ(tools_->QueryInterface(&IID_ComponentBase, &face), ResultOk);
    EXPECT_EQ(face, tools_);
    // The successful query handed out a counted reference to the same object, which must be given
    // back.
    tools_->Release();
    // face still holds the earlier pointer, so the null checked next was written by the failing
    // call.
    EXPECT_EQ(tools_->QueryInterface(&CoreServicesInterface::kIid, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);

    EXPECT_EQ(tools_->Initialize(nullptr), ResultInvalidPointer);
    CoreServicesInterface* core = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXCoreServices, &core), ResultOk);
    EXPECT_EQ(tools_->Initialize(core), ResultOk);
    EXPECT_EQ(core->Release(), 0u) << "no reference is kept";
}

TEST_F(LanguageToolsTest, SystemEncodingIsTheDefaultLanguageInTheUpperHalf) {
    TextEncoding encoding;
    ASSERT_EQ(tools_->GetSystemEncoding(&encoding), ResultOk);
    uint32_t value = 0;
    // Compares the raw layout as one little-endian number: kind in byte 0, a zero in byte 1 and
    // the language in the upper 16 bits, so 0x0409 gives 0x04090000.
    std::memcpy(&value, &encoding, sizeof value);
    EXPECT_EQ(value, 0x04090000u);  // kind 0 (Windows language id) in the low byte

    win32::SetSystemDefaultLanguageId(kJapanese);
    ASSERT_EQ(tools_->GetSystemEncoding(&encoding), ResultOk);
    EXPECT_EQ(encoding, (TextEncoding{TextEncoding::kWindowsLanguage, 0, kJapanese}));
    EXPECT_EQ(tools_->GetSystemEncoding(nullptr), ResultInvalidPointer);
}

TEST_F(LanguageToolsTest, FileEncodingStartsAsLanguage932AndCanBeReplaced) {
    TextEncoding encoding;
    ASSERT_EQ(tools_->GetFileEncoding(&encoding), ResultOk);
    EXPECT_EQ(encoding, (TextEncoding{TextEncoding::kWindowsLanguage, 0, 932}));
    EXPECT_EQ(tools_->SetFileEncoding(&kMacRoman), ResultOk);
    ASSERT_EQ(tools_->GetFileEncoding(&encoding), ResultOk);
    EXPECT_EQ(encoding, kMacRoman);
    EXPECT_EQ(tools_->GetFileEncoding(nullptr), ResultInvalidPointer);
    EXPECT_EQ(tools_->SetFileEncoding(nullptr), ResultInvalidPointer);
}

// Converts `in` into a string that held "previous".
std::string Convert(LanguageToolsInterface* tools, const char* in, ResultCode expected = ResultOk) {
    TextString source(in);
    TextString converted("previous");
    // The expectation is not fatal, so the text is returned even after a failed conversion and the
    // caller can check that it is still "previous".
    EXPECT_EQ(tools->ConvertString(&source, &converted), expected);
    return converted.Text();
}

TEST_F(LanguageToolsTest, ConvertsOnlyFromMacRomanAndCopiesForNonRomanScripts) {
    struct Case {
        const char* what;
        uint16_t systemLanguage;
        TextEncoding file;
        const char* in;
        std::string out;
    } cases[] = {
        {"same kinds leave the out string", 0x0409, CSCXHostLanguageTools::kInitialFileEncoding, "\x8A", "previous"},
        {"Japanese system copies", kJapanese, kMacRoman, "a\x8A", "a\x8A"},
        {"Japanese file language copies", 0x0409, {TextEncoding::kWindowsLanguage, 0, kJapanese}, "\x8A", "\x8A"},
        {"non-Roman Mac script copies", 0x0409, kMacJapanese, "\x8A\xA0", "\x8A\xA0"},
        {"Roman through code page 1252", 0x0409, kMacRoman, "a\x8A\xA0z", "a\u00E4\u2020z"},
        {"ASCII stays", 0x0409, kMacRoman, "Texture_01.jpg", "Texture_01.jpg"},
        {"empty in leaves the out string", 0x0409, kMacRoman, "", "previous"},
        {"unknown kind copies", 0x0409, {2, 0, 0}, "\x8A", "\x8A"},
    };
    // The component is shared by the cases and keeps its file encoding, so both settings are
    // renewed in each round. A result equal to the input means a plain copy, while "previous"
    // means that nothing was written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win32::SetSystemDefaultLanguageId(c.systemLanguage);
        ASSERT_EQ(tools_->SetFileEncoding(&c.file), ResultOk);
        EXPECT_EQ(Convert(tools_, c.in), c.out);
    }
}

TEST_F(LanguageToolsTest, EveryRomanByteBecomesOneValidCharacter) {
    ASSERT_EQ(tools_->SetFileEncoding(&kMacRoman), ResultOk);
    // Holds the 128 bytes from 0x80 to 0xFF plus the terminator left by the zero fill; the
    // character for a byte is later found at index byte - 0x80.
    char all[129] = {};
    for (int byte = 0x80; byte <= 0xFF; ++byte) all[byte - 0x80] = static_cast<char>(byte);
    const std::string converted = Convert(tools_, all);
    char16_t wide[130];
    ASSERT_EQ(NarrowToWide(converted.c_str(), wide, 130), ResultOk);
    EXPECT_EQ(WideTextLength(wide), 128u);
    EXPECT_EQ(wide[0x80 - 0x80], u'\u00C4');  // Ä
    EXPECT_EQ(wide[0xDB - 0x80], u'\u00A4');  // code page 1252 0xA4
    EXPECT_EQ(wide[0xDE - 0x80], u'\u0160');  // code page 1252 0x8A
    EXPECT_EQ(wide[0xB0 - 0x80], u'\u0081');  // 0x81, open in code page 1252, keeps its value
}

TEST_F(LanguageToolsTest, ConversionFailuresLeaveTheOutString) {
    TextString text("\x8A");
    EXPECT_EQ(tools_->ConvertString(nullptr, &text), ResultInvalidPointer);
    EXPECT_EQ(tools_->ConvertString(&text, nullptr), ResultInvalidPointer);

    ASSERT_EQ(tools_->SetFileEncoding(&kMacRoman), ResultOk);
    TextString converted("previous");
    // Armed after both strings are built, so that the failing allocation is the one made inside
    // ConvertString.
    host().FailNthAllocation(1);
    EXPECT_EQ(tools_->ConvertString(&text, &converted), ResultOutOfMemory);
    EXPECT_STREQ(converted.Text(), "previous");

    // A text that grows past what a string holds is refused.
    std::string large(TextString::kMaxBytes / 2, '\x8A');
    // Each 0x8A becomes a two-byte character, so an input of half of kMaxBytes doubles to about
    // kMaxBytes and no longer fits.
    EXPECT_EQ(Convert(tools_, large.c_str(), ResultOutOfRange), "previous");
}

}  // namespace
