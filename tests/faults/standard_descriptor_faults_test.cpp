// The standard descriptors' guard, the first thing main() does in every
// mode, with each of descriptors 0, 1 and 2 closed and its calls failing:
// a closed one is opened on /dev/null the other way round, so that using it
// still fails with EBADF as a closed one does; when that cannot be had the guard
// says so, and main() ends at once with status 70 (the end-to-end test
// closed_descriptors_test runs the real program so, in every mode).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault_injection.h"
#include "hosts/posix_files/standard_descriptors.h"

namespace dbdel::faults {
namespace {

// One of the process's standard descriptors closed for the life of the
// object, and put back after.
class ClosedDescriptor {
 public:
  explicit ClosedDescriptor(int fd) : fd_(fd), saved_(::dup(fd)) { ::close(fd_); }
  ~ClosedDescriptor() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  ClosedDescriptor(const ClosedDescriptor&) = delete;
  ClosedDescriptor& operator=(const ClosedDescriptor&) = delete;

 private:
  int fd_;
  int saved_;
};

// The path a descriptor is open on, or "" when it is closed.
std::string OpenOn(int fd) {
  char path[256] = {};
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  return n < 0 ? "" : std::string(path, static_cast<std::size_t>(n));
}

TEST(StandardDescriptorFaults, EachClosedDescriptorIsOpenedOnDevNullOrTheRunEnds) {
  const struct {
    const char* what;
    int closed;  // -1: none
    Fault fault;
    FileOp failing;
    int result;                      // what the guard returns: 0, or main()'s cue to end with 70
    std::vector<std::string> calls;  // the calls of the seam it makes
  } cases[] = {
      {"all open", -1, {"none", 0}, FileOp::Open, 0, {"status #0", "status #1", "status #2"}},
      {"0 closed", 0, {"none", 0}, FileOp::Open, 0, {"status #0", "open /dev/null", "status #1", "status #2"}},
      {"1 closed", 1, {"none", 0}, FileOp::Open, 0, {"status #0", "status #1", "open /dev/null", "status #2"}},
      {"2 closed", 2, {"none", 0}, FileOp::Open, 0, {"status #0", "status #1", "status #2", "open /dev/null"}},
      // A status that fails for another reason than a closed descriptor
      // leaves the descriptor as it is.
      {"1's status fails", -1, kEio, FileOp::Status, 0, {"status #0", "status #1", "status #2"}},
      {"1 closed, /dev/null refused", 1, kEacces, FileOp::Open, EACCES, {"status #0", "status #1", "open /dev/null"}},
      {"2 closed, no descriptor left",
       2,
       {"EMFILE", EMFILE},
       FileOp::Open,
       EMFILE,
       {"status #0", "status #1", "status #2", "open /dev/null"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FileDouble files;
    files.FailWhen([&c](const FileCallRecord& call) {
      return call.op == c.failing && (c.failing != FileOp::Status || call.path == "#1") ? c.fault.value : 0;
    });
    int result = 0;
    std::string reopened;
    int use_error = 0;  // what using the reopened descriptor as the program does failed with
    {
      std::optional<ClosedDescriptor> closed;
      if (c.closed >= 0) closed.emplace(c.closed);
      result = OpenClosedStandardDescriptors(files);
      if (c.closed >= 0) reopened = OpenOn(c.closed);
      if (c.closed >= 0 && result == 0) {
        char byte = 0;
        errno = 0;
        const ssize_t used = c.closed == 0 ? ::read(0, &byte, 1) : ::write(c.closed, &byte, 1);
        use_error = used < 0 ? errno : 0;
      }
      if (c.closed >= 0 && result == 0) ::close(c.closed);  // the guard's /dev/null, before the old one comes back
    }
    EXPECT_EQ(result, c.result);
    if (c.closed >= 0) {
      EXPECT_EQ(reopened, result == 0 ? "/dev/null" : "");
      if (result == 0) {
        EXPECT_EQ(use_error, EBADF) << "descriptor " << c.closed << " is usable";
      }
    }
    EXPECT_EQ(files.DescribedLog(), c.calls);
  }
}

}  // namespace
}  // namespace dbdel::faults
