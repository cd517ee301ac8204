/*
 * Sends messages to the two dialog procedures and checks their return values and what they ask of
 * their host, then checks the layout tables of both dialogs. The procedures see only the
 * DialogHost interface, so a recording fake takes the place of a real window and no dialog is
 * opened.
 */
#include "shell/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace shell;

using DialogProc = bool (*)(DialogHost&, Message, WParam, LParam);

// Keeps each result in a list rather than just the last one, so a dialog that was never ended
// (empty list) differs from one ended with 0, and a double end would show as two entries.
class FakeDialog : public DialogHost {
 public:
  void EndDialog(int result) override { results.push_back(result); }
  void ShowStaffDialog() override { ++staffShown; }
  std::vector<int> results;
  int staffShown = 0;
};

struct ProcCase {
  const char* name;
  Message message;
  WParam wParam;
  bool returns;
  std::vector<int> results;
  int staffShown;
};

// Each case gets a fresh dialog, so its expected results and staff count start from nothing. The
// last message parameter is 0 throughout.
void RunCases(DialogProc proc, const std::vector<ProcCase>& cases) {
  for (const ProcCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDialog dialog;
    EXPECT_EQ(proc(dialog, c.message, c.wParam, 0), c.returns);
    EXPECT_EQ(dialog.results, c.results);
    EXPECT_EQ(dialog.staffShown, c.staffShown);
  }
}

// Packs a command as the system does, with the notification code in the high 16 bits and the
// control id in the low ones. A bare id therefore means code 0, a click, while Notified(1, IdOk)
// is 0x10000 plus the id and must be ignored. The id has to fit in 16 bits.
constexpr WParam Notified(int code, int id) {
  return (static_cast<WParam>(code) << 16) | static_cast<WParam>(id);
}

TEST(InformationDialogProc, AnswersItsCommands) {
  // The last case passes IdOk with a key message, so the procedure must look at the message before
  // the id.
  RunCases(InformationDialogProc,
           {
               {"init lets the system set the focus", WmInitDialog, 0, true, {}, 0},
               {"exit button or Enter", WmCommand, IdOk, false, {1}, 0},
               {"Escape or the close box", WmCommand, IdCancel, false, {0}, 0},
               {"staff button", WmCommand, IdStaff, false, {}, 1},
               {"a notification other than a click", WmCommand, Notified(1, IdOk), false, {}, 0},
               {"another control", WmCommand, 1004, false, {}, 0},
               {"not a command", WmKeyDown, IdOk, false, {}, 0},
           });
}

TEST(StaffDialogProc, AnswersItsCommandsButHasNoStaffButton) {
  RunCases(StaffDialogProc,
           {
               {"init", WmInitDialog, 0, true, {}, 0},
               {"exit button or Enter", WmCommand, IdOk, false, {1}, 0},
               {"Escape or the close box", WmCommand, IdCancel, false, {0}, 0},
               {"no staff case", WmCommand, IdStaff, false, {}, 0},
           });
}

// One dialog takes all three presses, and its empty result list shows that opening the staff
// dialog does not end this one.
TEST(InformationDialogProc, OpensTheStaffDialogEachTimeItIsPressed) {
  FakeDialog dialog;
  for (int i = 0; i < 3; ++i) InformationDialogProc(dialog, WmCommand, IdStaff, 0);
  EXPECT_EQ(dialog.staffShown, 3);
  EXPECT_TRUE(dialog.results.empty());
}

TEST(DialogTemplates, EveryControlLiesInsideItsDialog) {
  for (const DialogTemplate* t : {&InformationDialog, &StaffDialog}) {
    SCOPED_TRACE(t->name);
    int defaults = 0;
    for (int i = 0; i < t->controlCount; ++i) {
      const DialogControl& c = t->controls[i];
      SCOPED_TRACE(c.text);
      EXPECT_GE(c.x, 0);
      EXPECT_GE(c.y, 0);
      // A control may touch the right or bottom edge, so equality passes.
      EXPECT_LE(c.x + c.width, t->width);
      EXPECT_LE(c.y + c.height, t->height);
      if (c.kind == ControlKind::DefaultButton) {
        ++defaults;
        EXPECT_EQ(c.id, IdOk);
        EXPECT_STREQ(c.text, "→ EXIT");
      }
      if (c.kind == ControlKind::Icon) {
        EXPECT_GT(c.iconId, 0);
      }
    }
    // Exactly one default button per dialog; with none, the checks on its id and text above would
    // never have run.
    EXPECT_EQ(defaults, 1);
  }
}

}  // namespace
