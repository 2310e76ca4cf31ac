// Report files: a valid file read into its definition, and damaged files whose errors name the
// place in the file.

#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/report/ReportDef.h"

#include <gtest/gtest.h>

using zv::report::EReportError;
using zv::report::ParseReport;

namespace {

// The field "qty" and the parameter "reportby" are written in a different case from their
// definitions, to show that names are matched without case. The image file name is relative and is
// resolved against the report's path.
const QByteArray kValid = R"~({
  "version": 1,
  "title": "Test",
  "page": {"size": "A5", "orientation": "landscape", "margins": {"left": 5, "top": 6, "right": 7, "bottom": 8}},
  "printer": "office",
  "font": {"family": "Norasi", "size": 9},
  "parameters": [{"name": "REPORTBY", "needsValue": false, "default": "nobody"}, {"name": "NOTE"}],
  "table": {"fields": [{"name": "NAME"}, {"name": "QTY", "type": "number"}, {"name": "DAY", "type": "date"}]},
  "groups": [{"field": "NAME", "footer": {"height": 5, "items": [{"type": "formula", "formula": "GroupSum({QTY})"}]}}],
  "bands": {
    "pageHeader": {"height": 10, "items": [{"type": "text", "text": "ใบกำกับภาษี", "align": "center",
                                             "font": {"size": 14, "bold": true}}]},
    "detail": {"height": 5, "items": [{"type": "field", "field": "qty", "x": 10, "width": 20, "format": "0.00"},
                                       {"type": "image", "file": "logo.png"}]},
    "reportFooter": {"height": 12, "atBottom": true, "suppress": "Count() = 0",
                     "items": [{"type": "parameter", "parameter": "reportby"}, {"type": "line", "width": 100}]}
  }
})~";

// The path passed to ParseReport gives the folder for image files and the name used in error
// messages. Items without y or height get 0, center alignment also centres vertically, and an
// item's font keeps the report's family while overriding size and bold.
TEST(ReportFile, ValidFileIsRead) {
    const auto def = ParseReport(kValid, QStringLiteral("/reports/test.json"));
    EXPECT_EQ(def->title, QStringLiteral("Test"));
    EXPECT_EQ(def->pageSize.id(), QPageSize::A5);
    EXPECT_EQ(def->orientation, QPageLayout::Landscape);
    EXPECT_EQ(def->margins, QMarginsF(5, 6, 7, 8));
    EXPECT_EQ(def->printer, QStringLiteral("office"));
    ASSERT_EQ(def->parameters.size(), 2u);
    EXPECT_FALSE(def->parameters[0].needsValue);
    EXPECT_EQ(def->parameters[0].defaultValue, QStringLiteral("nobody"));
    EXPECT_TRUE(def->parameters[1].needsValue);
    EXPECT_EQ(def->parameters[1].prompt, QStringLiteral("NOTE"));
    ASSERT_EQ(def->fields.size(), 3u);
    EXPECT_EQ(def->fields[1].kind, zv::report::TFieldKind::Number);
    ASSERT_EQ(def->groups.size(), 1u);
    // Groups refer to fields by index: NAME is field 0. Only a footer was given, so the header is
    // not present.
    EXPECT_EQ(def->groups[0].field, 0);
    EXPECT_FALSE(def->groups[0].header.present);
    EXPECT_TRUE(def->groups[0].footer.present);
    ASSERT_EQ(def->pageHeader.items.size(), 1u);
    const auto& title = def->pageHeader.items[0];
    EXPECT_EQ(title.font.family, QStringLiteral("Norasi")) << "the report's font is the default";
    EXPECT_EQ(title.font.size, 14);
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.align, Qt::AlignHCenter | Qt::AlignVCenter);
    ASSERT_EQ(def->detail.items.size(), 2u);
    EXPECT_EQ(def->detail.items[0].field, 1) << "field names are matched without case";
    EXPECT_EQ(def->detail.items[0].rect, QRectF(10, 0, 20, 0));
    EXPECT_EQ(def->detail.items[1].imageFile, QStringLiteral("/reports/logo.png"));
    EXPECT_TRUE(def->reportFooter.atBottom);
    EXPECT_FALSE(def->reportFooter.suppress.isEmpty());
    EXPECT_EQ(def->reportFooter.items[0].parameter, 0);
}

TEST(ReportFile, DamagedFilesNameThePlace) {
    struct Case {
        const char* json;
        const char* message; // the error message after "<file>: "
    };
    const Case cases[] = {
        {"{\n  \"title\": \"x\",\n  \"page\": {\"size\": \"A4\",}\n}",
         "line 3, column 26: object is missing after a comma"},
        {"", "line 1, column 1: illegal value"},
        {"[1, 2]", "the report must be a JSON object"},
        {R"~({"titel": "x"})~", "titel: unknown key"},
        {R"~({"version": 2})~", "version: only version 1 is known"},
        {R"~({"page": {"size": "A7"}})~", "page.size: unknown paper \"A7\""},
        {R"~({"page": {"orientation": "sideways"}})~",
         "page.orientation: \"portrait\" or \"landscape\" is expected"},
        {R"~({"page": {"margins": {"left": 150, "right": 150}}})~",
         "page.margins: the margins leave no room on the page"},
        {R"~({"page": {"margins": {"top": -1}}})~", "page.margins.top: -1 is out of range (0 to 200)"},
        {R"~({"table": {"fields": [{"name": "A"}, {"name": "a"}]}})~",
         "table.fields[1].name: \"a\" is named twice"},
        {R"~({"table": {"fields": [{"name": "A", "type": "money"}]}})~",
         "table.fields[0].type: \"string\", \"number\", \"date\" or \"boolean\" is expected"},
        {R"~({"bands": {"detail": {"items": [{"type": "text"}, {"type": "circle"}]}}})~",
         "bands.detail.items[1].type: unknown item type \"circle\""},
        {R"~({"bands": {"detail": {"items": [{"type": "field", "field": "NOPE"}]}}})~",
         "bands.detail.items[0].field: unknown field \"NOPE\""},
        {R"~({"table": {"fields": [{"name": "A"}]},
             "bands": {"pageFooter": {"items": [{"type": "formula", "formula": "{A} & {B}"}]}}})~",
         "bands.pageFooter.items[0].formula: character 7: unknown field \"B\""},
        {R"~({"bands": {"detail": {"items": [{"type": "formula", "formula": "Sum(1, 2)"}]}}})~",
         "bands.detail.items[0].formula: character 1: wrong number of arguments for Sum"},
        {R"~({"bands": {"detail": {"items": [{"type": "formula", "formula": "1 +"}]}}})~",
         "bands.detail.items[0].formula: character 4: value expected"},
        {R"~({"bands": {"detail": {"suppress": "Nope(1)"}}})~",
         "bands.detail.suppress: character 1: unknown function Nope"},
        {R"~({"bands": {"detail": {"items": [{"type": "parameter", "parameter": "X"}]}}})~",
         "bands.detail.items[0].parameter: unknown parameter \"X\""},
        {R"~({"bands": {"detail": {"items": [{"type": "text", "x": "left"}]}}})~",
         "bands.detail.items[0].x: a number is expected"},
        {R"~({"bands": {"detail": {"items": [{"type": "text", "align": "middle"}]}}})~",
         "bands.detail.items[0].align: \"left\", \"center\" or \"right\" is expected"},
        {R"~({"bands": {"detail": {"height": 300}}})~",
         "bands.detail.height: the detail band does not fit on a page"},
        {R"~({"bands": {"pageFooter": {"suppress": "PageCount() = 1"}}})~",
         "bands.pageFooter.suppress: PageCount() cannot suppress a band"},
        {R"~({"groups": [{"field": "A"}]})~", "groups[0].field: unknown field \"A\""},
        {R"~({"bands": {"detail": {"items": [{"type": "image"}]}}})~",
         "bands.detail.items[0].file: a file is needed"},
        {R"~({"bands": {"detail": {"items": [{"type": "text", "font": {"size": 0}}]}}})~",
         "bands.detail.items[0].font.size: 0 is out of range (1 to 200)"},
    };
    // Every case has to throw. ADD_FAILURE is reached only if ParseReport returns normally.
    for (const Case& c : cases) {
        try {
            ParseReport(QByteArray(c.json), QStringLiteral("bad.json"));
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const EReportError& e) {
            EXPECT_EQ(e.Message(), QString(QStringLiteral("bad.json: ") + QString::fromUtf8(c.message)))
                << c.json;
        }
    }
}

// Loading a file that does not exist throws, and the message starts with the text and the full
// path.
TEST(ReportFile, MissingFileIsAnError) {
    zvtest::TempEnv env;
    const QString missing = env.path(QStringLiteral("none.json"));
    try {
        zv::report::LoadReportFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open the report file ") + missing))
            << e.what();
    }
}

} // namespace
