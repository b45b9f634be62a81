// The text rules of the service client: encoding, ids, the geolocation line and the base-URL file.
#include <gtest/gtest.h>

#include "weblog/WebLogText.h"

namespace {

// Letters, digits and "-_.~" pass through, a space becomes "+", and every other byte, those above
// 0x7F included, becomes "%" with two upper-case hex digits, one escape per byte.
TEST(WebLogText, UrlEncodingKeepsUnreservedBytesAndEscapesTheRest)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"a b&c", "a+b%26c"},
        {"00000141", "00000141"},
        {"-0000005", "-0000005"},
        {"1F2E3D4C-0A0B-4C5D-8E9F-A0B1C2D3E4F5", "1F2E3D4C-0A0B-4C5D-8E9F-A0B1C2D3E4F5"},
        {"Az09-_.~", "Az09-_.~"},
        {"=?/#%+", "%3D%3F%2F%23%25%2B"},
        {"\xE4\xB8\xAD\x7F\x01", "%E4%B8%AD%7F%01"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

// The minus sign counts in the width of eight, so -5 gives "-0000005"; a longer number keeps all
// its digits.
TEST(WebLogText, IdsAreEightPlacesWithTheSignInside)
{
    EXPECT_EQ(FormatId(141), "00000141");
    EXPECT_EQ(FormatId(-5), "-0000005");
    EXPECT_EQ(FormatId(0), "00000000");
    EXPECT_EQ(FormatId(123456789), "123456789");
}

TEST(WebLogText, GeolocationLineGivesCountryCityAndAddressWithinBounds)
{
    GeoFields f;
    // Counting from 0, country is field 1, city field 5 and the address field 13; the quoted "Org,
    // Inc" stays one field, or the address would be read one field too late.
    ASSERT_TRUE(
        ParseGeoCsv("success,Germany,DE,BE,Land Berlin,Berlin,10117,52.5,13.4,Europe/Berlin,ISP,\"Org, Inc\","
                    "AS1,203.0.113.9",
                    &f));
    EXPECT_EQ(f.country, "Germany");
    EXPECT_EQ(f.city, "Berlin");
    EXPECT_EQ(f.publicIp, "203.0.113.9");

    GeoFields untouched{"c", "t", "i"};
    // Five fields are too few: the parse fails and leaves the output as it was.
    EXPECT_FALSE(ParseGeoCsv("success,Germany,DE,BE,Land Berlin", &untouched));
    EXPECT_EQ(untouched.country, "c");

    const std::string longCity(300, 'x');
    // Seven fields suffice: the city is cut to GeoFieldMaxChars and the absent address field comes
    // back empty.
    ASSERT_TRUE(ParseGeoCsv("success,C,,,," + longCity + ",", &f));
    EXPECT_EQ(f.city, std::string(GeoFieldMaxChars, 'x'));
    EXPECT_EQ(f.publicIp, "");
}

TEST(WebLogText, BaseUrlFileIsAcceptedOnlyAsOneTrimmedHttpsUrl)
{
    const struct {
        std::string text, accepted;
    } cases[] = {
        {"https://log.example.test\r\n", "https://log.example.test"},
        {"  HTTPS://log.example.test/v2 ", "HTTPS://log.example.test/v2"},
        {"http://log.example.test", ""},
        {"see https://log.example.test", ""},
        {"https://log.example.test\nhttps://other.test", ""},
        {"https://", ""},
        {"maintenance", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AcceptedBaseUrl(c.text), c.accepted) << c.text;
}

TEST(WebLogText, GuidTextIsThirtySixUpperCaseCharacters)
{
    platform::Guid g;
    g.data1 = 0x0a1b2c3d;
    g.data2 = 0x4e5f;
    g.data3 = 0x0607;
    const unsigned char tail[8] = {0x08, 0x09, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    for (int i = 0; i < 8; ++i) g.data4[i] = tail[i];
    EXPECT_EQ(FormatGuid(g), "0A1B2C3D-4E5F-0607-0809-AABBCCDDEEFF");
}

}  // namespace
