// The report file's creation, write and close failing in a whole run that
// ends in the fatal report: the box says whether the file was created (its
// creation alone decides), and nothing but REDAZAV.ERR is touched.
#include <gtest/gtest.h>

#include <string>

#include "faults/fault_injection.h"
#include "main/run_dbdel.h"
#include "support/file_double.h"
#include "support/scripted_host.h"

namespace dbdel::faults {
namespace {

namespace keys = testing::keys;

// The report's calls. The header's record size is wrong (error 1003).
constexpr Operation kCreate{FileOp::Open, "REDAZAV.ERR"};  // the only open of it: the create
constexpr Operation kWrite{FileOp::Write, "REDAZAV.ERR"};
constexpr Operation kClose{FileOp::Close, "REDAZAV.ERR"};

// What REDAZAV.ERR holds afterwards.
enum class Report { None, Empty, FirstHalf, Whole };

Bytes WrongSizeList() {
  testing::RecordFileImage image;
  image.record_size = 16;
  image.records = {testing::DbEntry("ALPHA")};
  return image.Build();
}

// The report a run without faults writes, for comparison.
Bytes WholeReport() {
  testing::TempDir dir;
  testing::WriteFileBytes("CONTROL", testing::ControlBytes(14, 1, 0x1E, 0x4F));
  testing::WriteFileBytes("DBList", WrongSizeList());
  testing::FileDouble files;
  NoRemovalRecorder unrecorded;
  testing::ScriptedHost host{keys::kEnter};
  RunDbdel(host, files, unrecorded);
  return testing::ReadFileBytes("REDAZAV.ERR");
}

TEST(ErrorReportFaults, TheBoxTellsWhatBecameOfTheFile) {
  const Bytes whole = WholeReport();
  ASSERT_FALSE(whole.empty());
  const std::string see = "See REDAZAV.ERR for more information";
  const std::string could_not = "Could not create error file REDAZAV.ERR";
  const struct {
    Operation call;
    Fault fault;
    Report report;
  } cases[] = {
      {kCreate, kEio, Report::None}, {kCreate, kEnospc, Report::None}, {kCreate, kEacces, Report::None},
      {kWrite, kEio, Report::Empty}, {kWrite, kEnospc, Report::Empty}, {kWrite, kShort, Report::FirstHalf},
      {kClose, kEio, Report::Whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(testing::OpName(c.call.op)) + " of REDAZAV.ERR fails with " + c.fault.name);
    testing::TempDir dir;
    const Bytes control = testing::ControlBytes(14, 1, 0x1E, 0x4F);
    testing::WriteFileBytes("CONTROL", control);
    testing::WriteFileBytes("DBList", WrongSizeList());
    testing::FileDouble files;
    NoRemovalRecorder unrecorded;
    testing::ScriptedHost host{keys::kEnter};
    bool fired = false;
    FailOperation(files, c.call, c.fault, fired);
    EXPECT_EQ(RunDbdel(host, files, unrecorded), 0);
    EXPECT_TRUE(fired);
    EXPECT_EQ(host.keys_left(), 0u);

    const DisplayedPage& box = host.ScreenAtKey(0);
    EXPECT_EQ(testing::TextAt(box, 20, 8, 5), "1003:");
    if (c.report == Report::None) {
      EXPECT_EQ(testing::TextAt(box, 22, 20, static_cast<int>(could_not.size())), could_not);
      EXPECT_FALSE(testing::FileThere("REDAZAV.ERR"));
    } else {
      EXPECT_EQ(testing::TextAt(box, 22, 21, static_cast<int>(see.size())), see);
      const Bytes written = testing::ReadFileBytes("REDAZAV.ERR");
      switch (c.report) {
        case Report::Empty: EXPECT_TRUE(written.empty()); break;
        case Report::FirstHalf: EXPECT_EQ(written, Bytes(whole.begin(), whole.begin() + whole.size() / 2)); break;
        default: EXPECT_EQ(written, whole); break;
      }
    }
    EXPECT_EQ(testing::ReadFileBytes("CONTROL"), control);
    EXPECT_EQ(testing::ReadFileBytes("DBList"), WrongSizeList());
  }
}

// An old report that cannot be replaced stays as it was.
TEST(ErrorReportFaults, AReadOnlyOldReportIsLeftAlone) {
  testing::TempDir dir;
  testing::WriteFileBytes("CONTROL", testing::ControlBytes(14, 1, 0x1E, 0x4F));
  testing::WriteFileBytes("DBList", WrongSizeList());
  const Bytes old = {'o', 'l', 'd', '\r', '\n'};
  testing::WriteFileBytes("REDAZAV.ERR", old);
  testing::SetReadOnly("REDAZAV.ERR", true);
  testing::FileDouble files;
  NoRemovalRecorder unrecorded;
  testing::ScriptedHost host{keys::kEnter};
  EXPECT_EQ(RunDbdel(host, files, unrecorded), 0);
  EXPECT_EQ(testing::TextAt(host.ScreenAtKey(0), 22, 20, 39), "Could not create error file REDAZAV.ERR");
  EXPECT_EQ(testing::ReadFileBytes("REDAZAV.ERR"), old);
  EXPECT_EQ(testing::ReadFileBytes("DBList"), WrongSizeList());
}

}  // namespace
}  // namespace dbdel::faults
