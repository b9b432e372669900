// Whether the journal is one only its user controls; see journal_trust.h.
#include "journal/journal_trust.h"

#include <cerrno>
#include <cstring>

#include "text/printable_text.h"

namespace dbdel {
namespace {

constexpr std::uint32_t kWritableByOthers = 0022;
constexpr std::uint32_t kSticky = 01000;

std::string Named(const std::string& path, std::string_view why) {
  return PrintableText(path) + " " + std::string(why);
}

// The owner and modes rule, for the file or a directory.
std::string OwnerProblem(const std::string& path, const FileStatus& status, std::uint32_t user, bool directory) {
  if (status.owner != user && status.owner != 0) return Named(path, "belongs to another user");
  if ((status.permissions & kWritableByOthers) != 0 && !(directory && (status.permissions & kSticky) != 0)) {
    return Named(path, "is writable by its group or by others");
  }
  return {};
}

}  // namespace

std::string JournalFileProblem(const std::string& path, const FileStatus& status, std::uint32_t user,
                               bool owner_checked) {
  if (status.kind == FileKind::Link) return Named(path, "is a symbolic link");
  if (status.kind != FileKind::Regular) return Named(path, "is not a regular file");
  return owner_checked ? OwnerProblem(path, status, user, false) : std::string();
}

std::string JournalTrustProblem(FileSystem& files, const std::string& path, std::uint32_t user,
                                const FileStatus* file) {
  FileStatus status;
  if (file == nullptr) {
    if (const int error = files.StatusByName(path, LinkRule::Describe, status); error != 0) {
      if (error == ENOENT || error == ENOTDIR) return {};
      return Named(path, std::string("cannot be looked at: ") + std::strerror(error));
    }
    file = &status;
  }
  if (std::string problem = JournalFileProblem(path, *file, user, true); !problem.empty()) return problem;
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string real;
  if (const int error = files.RealPath(parent, real); error != 0) {
    if (error == ENOENT) return {};
    return Named(parent, std::string("cannot be looked at: ") + std::strerror(error));
  }
  // Each directory from the root down: "/", "/home", "/home/u", ...
  for (std::size_t end = 1;;) {
    const std::string directory = real.substr(0, end);
    if (const int error = files.StatusByName(directory, LinkRule::Describe, status); error != 0) {
      return Named(directory, std::string("cannot be looked at: ") + std::strerror(error));
    }
    if (std::string problem = OwnerProblem(directory, status, user, true); !problem.empty()) return problem;
    if (end >= real.size()) break;
    const std::size_t next = real.find('/', end + 1);
    end = next == std::string::npos ? real.size() : next;
  }
  return {};
}

}  // namespace dbdel
