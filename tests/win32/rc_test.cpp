// The Windows dialogs are compiled from resources/win32/dialogs.rc, the Linux ones are built from
// the shell's table: the two must say and place the same things.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "shell/dialogs.h"

namespace {

// One control statement from a dialog body. For an ICON the text stays empty, because its line
// starts with a number and not with a caption.
struct RcControl {
  std::string kind;
  std::string text;
  std::vector<int> numbers;  // id, x, y, width, height (an icon: icon id first)
};

struct RcDialog {
  std::vector<int> box;  // x, y, width, height
  std::string style, caption, face;
  int pointSize = 0;
  std::vector<RcControl> controls;
};

// A file that cannot be opened reads as an empty string, so the failure shows up later, when a
// test looks for something in the text.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at commas and skips blank items; stoi stops at the first character after the digits. "0,
// 0, 200, 100" gives {0, 0, 200, 100}. An item that does not start with a number makes stoi throw.
std::vector<int> Numbers(const std::string& s) {
  std::vector<int> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    out.push_back(std::stoi(item.substr(start)));
  }
  return out;
}

// The quoted string at the start of `s` (after spaces); `rest` receives what follows it.
std::string Quoted(const std::string& s, std::string* rest) {
  // Finds the first quote wherever it stands, which is what lets a FONT line give its face from
  // behind the point size. Without a pair of quotes the result is empty and `rest` keeps its old
  // value.
  std::size_t open = s.find('"');
  std::size_t close = s.find('"', open + 1);
  if (open == std::string::npos || close == std::string::npos) return {};
  if (rest) *rest = s.substr(close + 1);
  return s.substr(open + 1, close - open - 1);
}

// The string macros of the generated version header: name to quoted text.
std::map<std::string, std::string> VersionMacros() {
  std::map<std::string, std::string> out;
  std::stringstream in(ReadFile(VEX_RC_VERSION_H));
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 is a prefix test; the 8 below is the length of "#define ".
    if (line.rfind("#define ", 0) != 0) continue;
    std::stringstream words(line.substr(8));
    std::string name, value;
    words >> name;
    std::getline(words, value);
    // Extracting the name leaves the blanks before the value in place. They must go first, or
    // front() would see a space instead of the opening quote.
    value = value.substr(value.find_first_not_of(' '));
    out[name] = value.front() == '"' ? Quoted(value, nullptr) : value;
  }
  return out;
}

// Reads line by line in three states: outside a dialog (current is null), in its header (current
// set, inBody false) and in its body (inBody true). BEGIN moves from header to body, and END
// returns to the outside. Each statement has to fit on one line, as nothing joins continued lines.
std::map<std::string, RcDialog> ParseDialogs(const std::string& text) {
  const std::map<std::string, std::string> macros = VersionMacros();
  std::map<std::string, RcDialog> dialogs;
  std::stringstream in(text);
  std::string line;
  RcDialog* current = nullptr;
  bool inBody = false;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 2, "//") == 0) continue;
    line = line.substr(start);
    std::size_t space = line.find(' ');
    std::string word = line.substr(0, space);
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (!current) {
      // The name comes before the keyword, as in "NAME DIALOG 0, 0, 200, 100". The space after
      // DIALOG is part of the test, so DIALOGEX does not match. Other lines outside a dialog are
      // ignored.
      if (rest.rfind("DIALOG ", 0) == 0) {
        // The pointer stays valid while more dialogs are added, because a std::map does not move
        // its elements.
        current = &dialogs[word];
        current->box = Numbers(rest.substr(7));
      }
    } else if (!inBody) {
      if (word == "STYLE") current->style = rest;
      if (word == "CAPTION") {
        // A caption is either a macro name, replaced by its value from the version header, or a
        // quoted literal.
        current->caption = macros.count(rest) ? macros.at(rest) : Quoted(rest, nullptr);
      }
      if (word == "FONT") {
        // stoi takes the leading size and stops at the comma before the face.
        current->pointSize = std::stoi(rest);
        current->face = Quoted(rest, nullptr);
      }
      if (word == "BEGIN") inBody = true;
    } else if (word == "END") {
      current = nullptr;
      inBody = false;
    } else {
      RcControl c;
      c.kind = word;
      std::string after = rest;
      // For a control such as LTEXT "a", 5, 10, 20, 30, 8 the text is "a" and `after` becomes ",
      // 5, 10, 20, 30, 8". Skipping its first comma leaves {5, 10, 20, 30, 8}. An ICON line goes
      // to Numbers whole.
      if (word != "ICON") c.text = Quoted(rest, &after);
      std::size_t comma = after.find(',');
      c.numbers = Numbers(word == "ICON" ? after : after.substr(comma + 1));
      current->controls.push_back(c);
    }
  }
  return dialogs;
}

// The statement a table entry should have in the .rc. Alignment matters for Text alone, and
// anything but Center counts as left. The final "?" equals no statement, so an unknown kind fails
// the comparison.
std::string RcKind(const shell::DialogControl& c) {
  switch (c.kind) {
    case shell::ControlKind::DefaultButton: return "DEFPUSHBUTTON";
    case shell::ControlKind::Button: return "PUSHBUTTON";
    case shell::ControlKind::GroupBox: return "GROUPBOX";
    case shell::ControlKind::Icon: return "ICON";
    case shell::ControlKind::Text: return c.align == shell::Align::Center ? "CTEXT" : "LTEXT";
  }
  return "?";
}

class DialogTemplateTest : public ::testing::TestWithParam<const shell::DialogTemplate*> {};

TEST_P(DialogTemplateTest, RcTemplateMatchesTheShellTable) {
  const shell::DialogTemplate& t = *GetParam();
  const auto dialogs = ParseDialogs(ReadFile(VEX_DIALOGS_RC));
  // Stops the test here, since at() below would throw for a missing dialog.
  ASSERT_TRUE(dialogs.count(t.name)) << t.name << " is missing from dialogs.rc";
  const RcDialog& d = dialogs.at(t.name);
  EXPECT_EQ(d.box, (std::vector<int>{0, 0, t.width, t.height}));
  EXPECT_EQ(d.caption, t.caption);
  EXPECT_EQ(d.face, t.face);
  EXPECT_EQ(d.pointSize, t.pointSize);
  // Looked up as substrings, so further styles in the .rc do not fail the test.
  for (const char* style : {"WS_POPUP", "WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME", "DS_CENTER",
                            "DS_SETFONT"}) {
    EXPECT_NE(d.style.find(style), std::string::npos) << "style lacks " << style;
  }
  // Has to be an ASSERT: the loop indexes the parsed controls by the table's count.
  ASSERT_EQ(d.controls.size(), static_cast<std::size_t>(t.controlCount));
  for (int i = 0; i < t.controlCount; ++i) {
    const shell::DialogControl& want = t.controls[i];
    const RcControl& got = d.controls[static_cast<std::size_t>(i)];
    SCOPED_TRACE(testing::Message() << t.name << " control " << i << " " << want.text);
    EXPECT_EQ(got.kind, RcKind(want));
    // An icon's numbers begin with the icon id, then the control id, so six values are compared
    // instead of five, and its text is not compared.
    if (want.kind == shell::ControlKind::Icon) {
      EXPECT_EQ(got.numbers, (std::vector<int>{want.iconId, want.id, want.x, want.y, want.width,
                                               want.height}));
    } else {
      EXPECT_EQ(got.text, want.text);
      EXPECT_EQ(got.numbers,
                (std::vector<int>{want.id, want.x, want.y, want.width, want.height}));
    }
  }
}

// The dialog's name becomes the test's suffix, so it must be unique and made of characters that
// GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(BothDialogs, DialogTemplateTest,
                         ::testing::Values(&shell::InformationDialog, &shell::StaffDialog),
                         [](const auto& info) { return std::string(info.param->name); });

// The saver's .rc must be UTF-8 throughout, or the templates' Japanese would be garbled.
TEST(SaverResources, RcFilesDeclareUtf8AndIncludeTheDialogs) {
  const std::string saver = ReadFile(VEX_SAVER_RC);
  EXPECT_NE(saver.find("#pragma code_page(65001)"), std::string::npos);
  EXPECT_NE(saver.find("#include \"win32/dialogs.rc\""), std::string::npos);
  EXPECT_NE(saver.find("#include \"win32/sheets.rc\""), std::string::npos);
  for (const char* icon : {"126 ICON \"icons/126.ico\"", "152 ICON \"icons/152.ico\"",
                           "153 ICON \"icons/153.ico\""}) {
    EXPECT_NE(saver.find(icon), std::string::npos) << icon;
  }
}

// The version block and the information dialog's caption take the one version the build defines.
TEST(SaverResources, VersionComesFromTheBuild) {
  const std::map<std::string, std::string> macros = VersionMacros();
  const std::string version = VEX_VERSION_STRING;
  EXPECT_EQ(macros.at("VEX_VERSION_TEXT"), version);
  EXPECT_EQ(macros.at("VEX_PRODUCT_VERSION"), "Ver_" + version);
  EXPECT_EQ(macros.at("VEX_INFORMATION_CAPTION"), "Vexillantine Ver_" + version);
  // Holds only for a version of the form major.minor: "1" and "2" must join to "1.2".
  EXPECT_EQ(macros.at("VEX_VERSION_MAJOR") + "." + macros.at("VEX_VERSION_MINOR"), version);
  EXPECT_EQ(std::string(shell::InformationDialog.caption), "Vexillantine Ver_" + version);
  const std::string saver = ReadFile(VEX_SAVER_RC);
  for (const char* use : {"FILEVERSION VEX_VERSION_MAJOR, VEX_VERSION_MINOR, 0, 0",
                          "PRODUCTVERSION VEX_VERSION_MAJOR, VEX_VERSION_MINOR, 0, 0",
                          "\"FileVersion\", VEX_VERSION_TEXT",
                          "\"ProductVersion\", VEX_PRODUCT_VERSION"}) {
    EXPECT_NE(saver.find(use), std::string::npos) << use;
  }
  // Searches the whole text, so even a comment in the .rc that quotes the version fails here.
  EXPECT_EQ(saver.find(version), std::string::npos) << "a version written into the .rc by hand";
}

// Every sheet the display loads is in the .rc under its id, from its own file, and nothing else is.
TEST(SaverResources, SheetsRcListsEveryDisplaySheet) {
  std::stringstream in(ReadFile(VEX_SHEETS_RC));
  std::vector<int> ids;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    // The leading number is the id, and the rest of the line must name the file with the same
    // number: 117 goes with bitmaps/117.bmp.
    const int id = std::stoi(line);
    EXPECT_NE(line.find(" BITMAP \"bitmaps/" + std::to_string(id) + ".bmp\""), std::string::npos)
        << line;
    ids.push_back(id);
  }
  // Vectors compare element by element, so the order must match the display's table too, and a
  // repeated or surplus id fails.
  EXPECT_EQ(ids, std::vector<int>(std::begin(SheetResourceId), std::end(SheetResourceId)));
}

}  // namespace
