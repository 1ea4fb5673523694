// The tool's table of the record: its layout against the module's declaration of the record,
// and what it learns from the module's dialog as values are parsed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "MeshParams.h"
#include "RecordFields.h"
#include "RecordSupport.h"
#include "ToolError.h"

namespace quibtool {
namespace {

TEST(RecordTable, MatchesTheModulesLayoutFieldByField) {
  // The tool's table and the module's declaration must agree in count, and field by field in name,
  // offset and float-ness. The size check is made at compile time.
  const std::vector<RecordField>& fields = RecordLayout();
  const std::vector<quibtest::FieldInfo>& moduleFields = quibtest::RecordFieldsOfModule();
  ASSERT_EQ(fields.size(), moduleFields.size());
  static_assert(kRecordSize == sizeof(MeshParams));
  for (size_t n = 0; n < fields.size(); ++n) {
    SCOPED_TRACE(moduleFields[n].name);
    EXPECT_STREQ(fields[n].name, moduleFields[n].name);
    EXPECT_EQ(fields[n].offset, moduleFields[n].offset);
    EXPECT_EQ(fields[n].type == FieldType::kFloat, moduleFields[n].real);
  }
}

TEST(RecordTable, ListsHaveTheRangesOfTheirFields) {
  for (const PopupList& list : PopupLists()) {
    const RecordField* field = FindField(list.field);
    ASSERT_NE(field, nullptr) << list.field;
    EXPECT_EQ(field->control, list.item) << list.field;
    EXPECT_EQ(field->minimum, 0) << list.field;
    // A list of k entries spans the values 0 to k−1. For example, 30 entries give a maximum of 29,
    // as the colorMode cases below use.
    EXPECT_EQ(field->maximum, double(list.entries.size() - 1)) << list.field;
    for (const std::string& entry : list.entries) EXPECT_EQ(entry[0], ' ') << entry;
  }
}

struct ValueCase {
  const char* field;
  const char* text;
  // This value is ignored when "problem" is set.
  double value;         // when the text is accepted
  const char* problem;  // a part of the message when it is refused, else null
};

TEST(RecordTable, ParsesValuesWithinTheirControlsRange) {
  // Range ends are inclusive: -600 is accepted and 600.5 refused. Switch words match regardless of
  // case. List entries are looked up in the field's own list, so "Accumulate" gives 19 for
  // pointMode but 5 for colorOperation. A plain number is accepted for a list field if it is in
  // range.
  const ValueCase cases[] = {
      {"jitterX", "20", 20, nullptr},
      {"jitterX", "-600", -600, nullptr},
      {"jitterX", "600.5", 0, "field jitterX (page Points): 600.5 is outside its range -600 to 600"},
      {"interpolation", "-100.01", 0, "outside its range -100 to 200"},
      {"viewZoom", "0.5", 0, "outside its range 1 to 500"},
      {"jitterX", "abc", 0, "\"abc\" is not a number"},
      {"jitterX", "inf", 0, "not a finite number"},
      {"jitterX", "nan", 0, "not a finite number"},
      {"jitterX", "", 0, "not a number"},
      {"isolateNodeI", "-1", -1, nullptr},
      {"isolateNodeI", "-2", 0, "outside its range -1 to 500"},
      {"isolateNodeJ", "1.5", 0, "not a whole number"},
      {"wrap", "on", 1, nullptr},
      {"wrap", "false", 0, nullptr},
      {"wrap", "2", 0, "\"2\" is not a switch value (on, off, true, false, yes, no, 1, 0)"},
      {"randomBlend", "YES", 1, nullptr},
      {"randomBlend", "0", 0, nullptr},
      {"colorMode", "Gird", 0, "(0 All points modified, 1 Horizontal lines, 2 Vertical lines, 3"},
      {"colorMode", "Dotty", 3, nullptr},
      {"colorMode", "grad 7", 27, nullptr},
      {"colorMode", "29", 29, nullptr},
      {"colorMode", "30", 0, "outside its range 0 to 29"},
      {"pointMode", "Accumulate", 19, nullptr},
      {"colorOperation", "Accumulate", 5, nullptr},
      {"tangentMode", "Pattern 14", 0, "is not an entry of its list"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.text);
    const RecordField* field = FindField(c.field);
    ASSERT_NE(field, nullptr);
    if (!c.problem) {
      EXPECT_EQ(ParseFieldValue(*field, c.text), c.value);
      continue;
    }
    // A refused value must throw a ToolError carrying the bad-settings status. Returning normally
    // is reported as "accepted".
    try {
      ParseFieldValue(*field, c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ToolError& error) {
      EXPECT_EQ(error.status(), kExitBadSettings);
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
  }
}

TEST(RecordTable, FindsPresetsByNameOrNumber) {
  // Leading spaces and letter case are ignored. "Random jitter mode" finds 20, not 21, so a
  // shorter name does not match a longer one. Numbers count only as whole values from 0 to 22. A
  // failed lookup is shown as -1.
  const std::pair<const char*, int> cases[] = {
      {"Wave jitter", 5},
      {" Wave jitter", 5},
      {"wave JITTER", 5},
      {"Random jitter mode", 20},
      {"Random jitter mode 1", 21},
      {"0", 0},
      {"22", 22},
      {"23", -1},
      {"-1", -1},
      {"1.5", -1},
      {"Nothing", -1},
      {"", -1},
  };
  for (const auto& [text, expected] : cases) {
    std::optional<int32_t> found = FindPreset(text);
    EXPECT_EQ(found ? *found : -1, expected) << "\"" << text << "\"";
  }
}

TEST(RecordTable, DefaultRecordStoresEachTypeInItsOwnForm) {
  RecordBytes record = DefaultRecord();
  ASSERT_EQ(record.size(), kRecordSize);
  float interpolation;
  int32_t isolate, page;
  // The bytes are copied out with memcpy in the type each field is stored as, avoiding alignment
  // and aliasing problems.
  std::memcpy(&interpolation, record.data() + 0, 4);
  std::memcpy(&isolate, record.data() + 116, 4);
  std::memcpy(&page, record.data() + 96, 4);
  EXPECT_EQ(interpolation, 100.0f);
  EXPECT_EQ(isolate, -1);
  EXPECT_EQ(page, 1);
  // Setting -0.9 stores 0, not -1, because integers are truncated toward zero rather than floored.
  SetField(record, *FindField("isolateNodeI"), -0.9);  // integers are cut toward zero
  EXPECT_EQ(GetField(record, *FindField("isolateNodeI")), 0);
}

}  // namespace
}  // namespace quibtool
