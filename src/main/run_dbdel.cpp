// Start-up in its fixed order, the main flow's one straight road, and the
// entry function that runs them on a host.
#include "main/run_dbdel.h"

#include "main/confirmation.h"
#include "main/list_file.h"
#include "main/removal_state.h"
#include "main/selection_screen.h"
#include "pc/console.h"
#include "pc/dos_files.h"
#include "pc/file_exists.h"
#include "pc/program_end.h"
#include "records/failure_text.h"
#include "records/record_file.h"
#include "report/fatal_report.h"
#include "screen/message_window.h"
#include "screen/video.h"
#include "screen/window_stack.h"
#include "settings/control_file.h"
#include "settings/screen_settings.h"

namespace dbdel {
namespace {

constexpr std::string_view kNothingToDelete = "There are no databases to delete";
constexpr std::string_view kListChanged = "DBList was changed by another program.  Nothing was removed.";
constexpr std::string_view kListReplaced = "DBList was replaced by another program  during the removal.";

// Whether the test for DBList found none to show: none there, or one that
// may not be opened for writing (read-only), which counts as none.
bool NoListToShow(std::uint16_t code) {
  return code == kDosFileNotFound || code == kDosPathNotFound || code == kDosAccessDenied;
}

void StartUp() {
  // The PC: the session has reset the runtime and the console;
  // the printer device is opened (where there is one) and never written to.
  OpenPrinter();
  if (const RecordFileResult failure = InitRecordFiles()) FatalError(*failure);
  InitVideo();
}

void MainFlow(RemovalRecorder& recorder, std::optional<EntryInUse>& removed) {
  ControlRecord control_data = kStartControlRecord;
  ReadControlFile(control_data);
  const std::uint16_t video_segment = ApplyScreenSettings(control_data);
  InitWindows(control_data.NormalAttr, true);
  const ScreenSettings settings{control_data.NormalAttr, control_data.EntryAttr, video_segment};

  if (const std::uint16_t code = FileOpenCode(kListFileName); code != 0) {
    // A directory that cannot be read may hold the list in another spelling.
    if (code == kDosReadFault) FatalError(ListNameNotRead(DosExtendedError()));
    if (NoListToShow(code)) {
      ShowMessage(12, kNothingToDelete);
      return;
    }
    // Any other failure is the open's, which OpenList tells and offers to retry.
  }
  // The main flow owns the removal state; each step gets what it needs.
  RemovalState state;
  if (!OpenList(settings, state.ListFile)) return;
  state.Loaded = LoadList(state.ListFile, 1);
  state.Grid = BuildGrid(state.Loaded);
  if (state.Loaded.EntryCount == 0) {
    ShowMessage(12, kNothingToDelete);
    return;
  }

  DrawFields(settings, state.Grid, 1, state.Loaded.LastField);
  WriteCentred(2, 40, 40, settings.NormalAttr, "Delete Database Utility");
  // SelectDatabase returns only on Enter, Esc or F1: the screen is drawn once.
  state.Choice = SelectDatabase(settings, state.Grid, state.Loaded);

  if (state.Choice.SelectionKey == kKeyEnter) {
    const Removal removal = ConfirmAndRemove(settings, state.ListFile, state.Choice.Chosen, recorder);
    if (removal == Removal::ListChanged || removal == Removal::ListReplaced) {
      // Nothing more is written, the header neither: the file is left for
      // the end of the process to close.
      ShowMessage(12, removal == Removal::ListChanged ? kListChanged : kListReplaced);
    } else {
      if (removal == Removal::Removed) removed = state.Choice.Chosen;
      CloseList(state.ListFile, removal == Removal::Removed, recorder);
    }
  }
  // On Esc or F1 nothing has changed, and the list file is left for the
  // end of the process to close.
  ShowCursor();
  ConsoleClearScreen();
}

}  // namespace

int RunDbdel(Host& host, FileSystem& files, RemovalRecorder& recorder, const MachineProfile& profile,
             std::string* fatal_line, std::optional<EntryInUse>* removed) {
  MachineSession pc(host, files, profile);
  int status = 0;
  std::optional<EntryInUse> entry_removed;
  // The main flow's every end returns; only the fatal report and an ending
  // signal end the run from deeper down, by ProgramEnd.
  try {
    StartUp();
    MainFlow(recorder, entry_removed);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  if (removed != nullptr) *removed = entry_removed;
  PresentScreen();
  if (fatal_line != nullptr) *fatal_line = ReportedFailure() ? FailureText(*ReportedFailure()) : std::string{};
  return status;
}

}  // namespace dbdel
