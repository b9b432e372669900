// Record-file failures in plain words; see failure_text.h.
#include "records/failure_text.h"

#include <cstring>
#include <string_view>

namespace dbdel {
namespace {

// What a record-file failure was, in plain words: by its code where the
// code tells, else by the step that failed.
std::string_view WhatFailed(const RecordFileFailure& failure) {
  switch (failure.code) {
    case kRtFileNotOpen: return "the file is not open";
    case kRecordSizeMismatch: return "the header's record size is not 15";
    case kRecordSizeTooLarge: return "the record size is above 142";
    case kRecordSizeTooSmall: return "the record size is below 14";
    case kNotEnoughMemory: return "not enough memory";
    default: break;
  }
  switch (failure.step) {
    case RecordStep::Open: return "cannot open";
    case RecordStep::Read: return "cannot read";
    case RecordStep::Write: return "cannot write";
    case RecordStep::Sync: return "cannot sync";
    case RecordStep::Position: return "cannot position";
    case RecordStep::Close: return "cannot close";
    case RecordStep::Header: return "the header is wrong";
    case RecordStep::Memory: return "not enough memory";
  }
  return "failed";
}

}  // namespace

std::string FailureText(const RecordFileFailure& failure) {
  std::string text;
  if (!failure.name.empty()) text = failure.name + ", record " + std::to_string(failure.record) + ": ";
  text += WhatFailed(failure);
  if (failure.system_error != 0) text += std::string(": ") + std::strerror(failure.system_error);
  return text + " (" + std::to_string(failure.code) + ")";
}

}  // namespace dbdel
