// The journal's place; see journal_place.h.
#include "journal/journal_place.h"

namespace dbdel {

namespace {

// Works out where the journal lies and which directories lead to it. FindJournal takes the first
// source that is set, and gives either a path or the reason there is none. JournalDirectories
// splits a path into the directories above its last name.
bool Absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// base and name joined by one slash.
std::string Joined(std::string_view base, std::string_view name) {
  while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
  std::string path(base);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

}  // namespace

JournalPlace FindJournal(const JournalEnvironment& environment, std::string_view start_directory) {
  if (const std::string& named = environment.dbdel_journal; !named.empty()) {
    if (Absolute(named)) return {named, ""};
    if (!Absolute(start_directory)) {
      return {"", "DBDEL_JOURNAL is a relative path and the directory dbdel was started in is not known"};
    }
    return {Joined(start_directory, named), ""};
  }
  // A relative xdg_state_home is passed over like an empty one, while a relative home ends the
  // search with a reason.
  if (Absolute(environment.xdg_state_home)) return {Joined(environment.xdg_state_home, "dbdel/journal"), ""};
  if (environment.home.empty()) return {"", "HOME is not set"};
  if (!Absolute(environment.home)) return {"", "HOME is not an absolute path"};
  return {Joined(environment.home, ".local/state/dbdel/journal"), ""};
}

std::vector<std::string> JournalDirectories(std::string_view path) {
  std::vector<std::string> directories;
  const std::size_t last = path.rfind('/');
  if (last == std::string_view::npos) return directories;
  // Starting at 1 leaves out the root and keeps at - 1 in range. "/a//b/c" gives "/a", then
  // "/a//b": outermost first, so a parent can be made before its child.
  for (std::size_t at = 1; at <= last; ++at) {
    // Each slash after a name ends one directory; repeated slashes end none.
    if (path[at] == '/' && path[at - 1] != '/') directories.emplace_back(path.substr(0, at));
  }
  return directories;
}

}  // namespace dbdel
