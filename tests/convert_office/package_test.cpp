// SPDX-License-Identifier: BSD-2-Clause
// The packages as archives: the entries and their order, the mimetype entry where ODF readers
// look for it, no extra fields, the manifest, time stamps and dates from SOURCE_DATE_EPOCH, the
// title, and the same bytes from two conversions.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "converting.h"
#include "environment.h"
#include "office_support.h"
#include "render/office_clock.h"

namespace samna::test {
namespace {

// Renders a few paragraphs or converts a small document, then examines the result as an archive.
// The Packages tests run for ODT and for DOCX, with the expected list of entries as part of the
// parameter; the OdtPackage tests add what is particular to ODT, and the last ones use the C
// interface. Tests that depend on the date set SOURCE_DATE_EPOCH through an EnvironmentValue,
// which has to exist before the rendering or conversion it is to affect.
constexpr const char *kEpochVariable = "SOURCE_DATE_EPOCH";
constexpr int64_t kEpoch = 1700000000;  // 2023-11-14T22:13:20Z
constexpr const char *kEpochIso = "2023-11-14T22:13:20Z";
// Name and data of the entry run together, since without an extra field and without compression
// the data directly follows the name. One comparison at offset 30 thus covers the name, the
// missing extra field and the stored data.
constexpr std::string_view kMimetypeAtOffset30 = "mimetypeapplication/vnd.oasis.opendocument.text";
constexpr size_t kLocalHeaderSize = 30;

std::vector<std::string> namesOf(const std::vector<PackageEntry> &entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const PackageEntry &e : entries) names.push_back(e.name);
  return names;
}

std::vector<std::string> namesOf(const std::vector<LocalHeader> &headers) {
  std::vector<std::string> names;
  names.reserve(headers.size());
  for (const LocalHeader &h : headers) names.push_back(h.name);
  return names;
}

// The manifest:full-path values of a manifest.
std::set<std::string> manifestPaths(const std::string &manifest) {
  std::set<std::string> paths;
  constexpr std::string_view kAttribute = "manifest:full-path=\"";
  // Each round moves `at` past the attribute it found before searching again; without that the
  // same match would come back forever. The set drops order and repeats, so a path listed twice
  // counts once.
  for (size_t at = manifest.find(kAttribute); at != std::string::npos; at = manifest.find(kAttribute, at)) {
    at += kAttribute.size();
    paths.insert(manifest.substr(at, manifest.find('"', at) - at));
  }
  return paths;
}

const std::vector<Paragraph> kSomeParagraphs = {paragraph({text(U"Hello "), text(U"world", SAMNA_ATTR_BOLD)})};

// The order of `entries` matters: it is compared as a list, not as a set.
struct PackageLayout {
  Office format;
  std::vector<std::string> entries;
};

class Packages : public testing::TestWithParam<PackageLayout> {};

TEST_P(Packages, EntriesInAFixedOrderWithoutExtraFields) {
  const std::string bytes = renderPackage(GetParam().format, kSomeParagraphs);
  const std::vector<PackageEntry> entries = readPackage(bytes);
  EXPECT_EQ(namesOf(entries), GetParam().entries);
  // The same list is held against the central directory and the local headers. The raw walk ends
  // early if an entry does not start right after the previous one, and the shorter list then fails
  // here.
  EXPECT_EQ(namesOf(localHeaders(bytes)), GetParam().entries);
  for (const PackageEntry &e : entries) EXPECT_EQ(e.centralExtraFields, 0u) << e.name;
  for (const LocalHeader &h : localHeaders(bytes)) EXPECT_EQ(h.extraLength, 0u) << h.name;
}

TEST_P(Packages, TimeStampsAndDatesComeFromSourceDateEpoch) {
  const EnvironmentValue epoch(kEpochVariable, std::to_string(kEpoch).c_str());
  const std::string bytes = renderPackage(GetParam().format, kSomeParagraphs);
  // The expected stamp comes from the converter's own function, so this shows that the entries
  // carry the epoch's stamp, not that the conversion to DOS format is right. The ISO dates below
  // are checked against a literal instead.
  const convert::DosDateTime stamp = convert::dosDateTime(kEpoch);
  for (const LocalHeader &h : localHeaders(bytes)) {
    EXPECT_EQ(h.dosTime, stamp.time) << h.name;
    EXPECT_EQ(h.dosDate, stamp.date) << h.name;
  }
  if (GetParam().format == Office::kOdt) {
    const std::string meta = partOf(bytes, "meta.xml");
    EXPECT_EQ(between(meta, "<meta:creation-date>", "</meta:creation-date>"), kEpochIso);
    EXPECT_EQ(between(meta, "<dc:date>", "</dc:date>"), kEpochIso);
  } else {
    const std::string core = partOf(bytes, "docProps/core.xml");
    // The opening marker includes the xsi:type attribute, so a date written without it fails as
    // well.
    EXPECT_EQ(between(core, "<dcterms:created xsi:type=\"dcterms:W3CDTF\">", "<"), kEpochIso);
    EXPECT_EQ(between(core, "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">", "<"), kEpochIso);
  }
}

// Without a usable SOURCE_DATE_EPOCH the date is the time of the conversion.
TEST_P(Packages, WithoutSourceDateEpochTheDateIsNow) {
  // Null is the case reported as "unset"; the others are an empty value, a number with letters
  // after it and a sign without digits. If "12abc" were read as 12, the date would be
  // 1970-01-01T00:00:12Z and fall below `before`.
  for (const char *value : {static_cast<const char *>(nullptr), "", "12abc", "-"}) {
    const EnvironmentValue epoch(kEpochVariable, value);
    const std::string before = convert::isoDateTime(std::time(nullptr));
    const std::string bytes = renderPackage(GetParam().format, kSomeParagraphs);
    const std::string after = convert::isoDateTime(std::time(nullptr));
    const std::string date = GetParam().format == Office::kOdt
                                 ? between(partOf(bytes, "meta.xml"), "<dc:date>", "</dc:date>")
                                 : between(partOf(bytes, "docProps/core.xml"), "W3CDTF\">", "<");
    // ISO dates of equal width sort as text in the order of time, so strings can be compared.
    // Equality has to pass, because a rendering often starts and ends within the same second.
    EXPECT_LE(before, date) << (value != nullptr ? value : "unset");
    EXPECT_LE(date, after);
  }
}

TEST_P(Packages, TitleEscapedAndBadUtf8Replaced) {
  // The byte FF cannot occur in UTF-8, so U+FFFD, the bytes EF BF BD, is expected in its place,
  // while the text around it is kept and only its markup characters are escaped.
  const std::string bytes = renderPackage(GetParam().format, {}, "Q&A <draft> \xFF.sam");
  const std::string part = partOf(bytes, GetParam().format == Office::kOdt ? "meta.xml" : "docProps/core.xml");
  EXPECT_EQ(between(part, "<dc:title>", "</dc:title>"), "Q&amp;A &lt;draft&gt; \xEF\xBF\xBD.sam");
}

INSTANTIATE_TEST_SUITE_P(Formats, Packages,
                         testing::Values(PackageLayout{Office::kOdt,
                                                       {"mimetype", "content.xml", "styles.xml", "meta.xml",
                                                        "settings.xml", "META-INF/manifest.xml"}},
                                         PackageLayout{Office::kDocx,
                                                       {"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                        "word/_rels/document.xml.rels", "word/styles.xml",
                                                        "docProps/core.xml", "docProps/app.xml"}}),
                         [](const testing::TestParamInfo<PackageLayout> &info) {
                           // Names the instances odt and docx in the test output, where numbers
                           // would stand otherwise; the names must differ from one another.
                           return info.param.format == Office::kOdt ? "odt" : "docx";
                         });

TEST(OdtPackage, MimetypeFirstStoredAndReadableAtOffset30) {
  const std::string bytes = renderPackage(Office::kOdt, kSomeParagraphs);
  // Checked first because substr throws when its start lies past the end of the string.
  ASSERT_GT(bytes.size(), kLocalHeaderSize + kMimetypeAtOffset30.size());
  EXPECT_EQ(bytes.substr(kLocalHeaderSize, kMimetypeAtOffset30.size()), kMimetypeAtOffset30);
  const std::vector<LocalHeader> headers = localHeaders(bytes);
  ASSERT_FALSE(headers.empty());
  EXPECT_EQ(headers[0].offset, 0u);
  EXPECT_EQ(headers[0].method, 0u);  // stored
  const std::vector<PackageEntry> entries = readPackage(bytes);
  ASSERT_FALSE(entries.empty());
  // The local header was checked above; this is the method as the central directory gives it, and
  // the two have to agree.
  EXPECT_TRUE(entries[0].stored);
  EXPECT_EQ(entries[0].data, "application/vnd.oasis.opendocument.text");
}

TEST(OdtPackage, ManifestListsEveryOtherEntry) {
  const std::string bytes = renderPackage(Office::kOdt, kSomeParagraphs);
  // "/" stands for the package itself. The mimetype entry and the manifest are left out of the
  // list, and as whole sets are compared, a path in the manifest without an entry fails too.
  std::set<std::string> expected = {"/"};
  for (const PackageEntry &e : readPackage(bytes)) {
    if (e.name != "mimetype" && e.name != "META-INF/manifest.xml") expected.insert(e.name);
  }
  EXPECT_EQ(manifestPaths(partOf(bytes, "META-INF/manifest.xml")), expected);
}

TEST(OdtPackage, SettingsCountTabStopsFromTheLeftEdge) {
  const std::string settings = partOf(renderPackage(Office::kOdt, {}), "settings.xml");
  // The ooo: prefix in the name of the item set below needs this declaration, so it is checked
  // separately.
  EXPECT_NE(settings.find("xmlns:ooo=\"http://openoffice.org/2004/office\""), std::string::npos);
  EXPECT_NE(settings.find("<config:config-item-set config:name=\"ooo:configuration-settings\">"
                          "<config:config-item config:name=\"TabsRelativeToIndent\" config:type=\"boolean\">false"
                          "</config:config-item>"),
            std::string::npos);
}

TEST(OdtPackage, MetaNamesTheGenerator) {
  const std::string meta = partOf(renderPackage(Office::kOdt, {}), "meta.xml");
  EXPECT_EQ(between(meta, "<meta:generator>", "</meta:generator>"), std::string("samna ") + samna_convert_version());
}

// ---- Through the C interface -----------------------------------------------------------------

Bytes sampleDocument() {
  writer::Records body;
  body.text(
      "A first paragraph with a\x1A"
      "tab.\x11");
  body.text("And a second.\x11");
  return documentOf(body);
}

TEST(Reproducible, TwoConversionsGiveTheSameBytesWithSourceDateEpoch) {
  const TempFile file(sampleDocument());
  ConverterPtr converter = makeConverter();
  for (int format : {SAMNA_FORMAT_ODT, SAMNA_FORMAT_DOCX}) {
    // One converter makes all three outputs, so state left over from the first conversion would
    // show up as a difference in the second.
    std::string first, second, later;
    {
      const EnvironmentValue epoch(kEpochVariable, std::to_string(kEpoch).c_str());
      first = convertFile(converter.get(), file.path(), format).output;
      second = convertFile(converter.get(), file.path(), format).output;
    }
    {
      // One day later, 2023-11-15T22:13:20Z. The output has to change, which shows that the
      // variable reaches the package through the C interface.
      const EnvironmentValue epoch(kEpochVariable, std::to_string(kEpoch + 86400).c_str());
      later = convertFile(converter.get(), file.path(), format).output;
    }
    // Two failed conversions could both give empty output and pass as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second) << samna_format_name(format);
    EXPECT_NE(first, later) << samna_format_name(format);
  }
}

TEST(Formats, NamesAndExtensions) {
  for (const char *name : {"odt", "docx", "pdf"}) {
    const int format = samna_format_from_name(name);
    // Ends the test before a negative number is passed on as a format.
    ASSERT_GE(format, 0) << name;
    EXPECT_STREQ(samna_format_name(format), name);
    EXPECT_STREQ(samna_format_extension(format), name);
  }
  // The loop above would also pass if two names had swapped their numbers; these lines tie each
  // name to its constant.
  EXPECT_EQ(samna_format_from_name("odt"), SAMNA_FORMAT_ODT);
  EXPECT_EQ(samna_format_from_name("docx"), SAMNA_FORMAT_DOCX);
  EXPECT_EQ(samna_format_from_name("pdf"), SAMNA_FORMAT_PDF);
  EXPECT_STREQ(samna_status_message(SAMNA_ERROR_EXTERNAL), "external program failed");
}

TEST(Formats, TitleIsTheInputsBaseName) {
  const TempFile file(sampleDocument(), "Letter to the board.sam");
  ConverterPtr converter = makeConverter();
  const Converted odt = convertFile(converter.get(), file.path(), SAMNA_FORMAT_ODT);
  ASSERT_EQ(odt.status, SAMNA_OK) << odt.message;
  // The title keeps the extension and the spaces but none of the folder that the file lies in.
  EXPECT_EQ(between(partOf(odt.output, "meta.xml"), "<dc:title>", "</dc:title>"), "Letter to the board.sam");
  const Converted docx = convertFile(converter.get(), file.path(), SAMNA_FORMAT_DOCX);
  EXPECT_EQ(between(partOf(docx.output, "docProps/core.xml"), "<dc:title>", "</dc:title>"), "Letter to the board.sam");
}

}  // namespace
}  // namespace samna::test
