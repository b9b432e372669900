// The tests' file system; see file_double.h.
#include "support/file_double.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace dbdel::testing {

namespace fs = std::filesystem;

namespace {

// The unit that survives a power cut whole or not at all; AddPieces splits each write at its
// multiples.
constexpr std::uint64_t kSectorBytes = 512;
// More combinations than this in one cut is a test that asks too much.
constexpr std::size_t kMostCombinations = std::size_t{1} << 20;

using FileId = int;
// Real files are numbered from 1 (Model::next), so 0 cannot be mistaken for one.
constexpr FileId kDirectoryEntry = 0;  // a name that stands for a directory

// One change of a file's data not yet synced: a sector's part of a write, or
// the emptying of the whole file.
struct Piece {
  // When set, Apply ignores offset and bytes.
  bool empties = false;
  std::uint64_t offset = 0;
  DiskBytes bytes;
};

struct FileData {
  // What a cut cannot take away. Sync moves the pending pieces into it; until then each of them
  // may be kept or lost on its own.
  DiskBytes durable;
  std::vector<Piece> pending;
};

// A name made or deleted, not yet synced.
struct DirOp {
  // False for a deletion, where file means nothing and is given as 0.
  bool adds = false;
  std::string name;
  FileId file = 0;
};

struct DirData {
  // The names that survive any cut. The pending changes stay in the order they were made, because
  // Images keeps them as a prefix of that order.
  std::map<std::string, FileId> durable;
  std::vector<DirOp> pending;
};

// The file's bytes as the system has them now, read outside the log.
DiskBytes ReadWhole(const std::string& path) {
  // A file that cannot be opened counts as empty, and a read error ends it at the bytes read so
  // far. Uses the system directly, so that neither the log nor the failure rule sees these reads.
  DiskBytes bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return bytes;
  std::uint8_t block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n <= 0) break;
    bytes.insert(bytes.end(), block, block + n);
  }
  ::close(fd);
  return bytes;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> InodeOf(const std::string& path) {
  // lstat, so a symbolic link is known by its own inode and not by its target's.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return std::pair{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::pair<std::uint64_t, std::uint64_t> InodeOf(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void Apply(DiskBytes& bytes, const Piece& piece) {
  if (piece.empties) {
    bytes.clear();
    return;
  }
  // A later piece may be kept while an earlier one is lost, so the file can be too short for it;
  // the gap reads as zeros. On 500 bytes, a piece of 10 at offset 1024 makes 1034, with zeros from
  // 500 to 1023.
  const std::size_t end = static_cast<std::size_t>(piece.offset) + piece.bytes.size();
  if (bytes.size() < end) bytes.resize(end, 0);
  std::copy(piece.bytes.begin(), piece.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(piece.offset));
}

}  // namespace

// What the disk surely holds and what is still at risk. All of it is held by value, without
// pointers, because End copies the whole model after every call and those copies must not change
// later.
struct FileDouble::Model {
  std::string root;  // the scratch directory, absolute
  std::map<FileId, FileData> files;
  std::map<std::string, DirData> dirs;  // by path relative to the root ("" for the root)
  // Keyed by device and inode, so two hard links lead to one file with one set of pending pieces.
  std::map<std::pair<std::uint64_t, std::uint64_t>, FileId> by_inode;
  std::map<int, FileId> by_fd;
  FileId next = 1;

  // The directory (relative to the root) and the name a path stands for;
  // none outside the root.
  std::optional<std::pair<std::string, std::string>> Place(const std::string& path) const {
    // Works on the text of the path alone and follows no link. With root /tmp/t, "a/../b/c" gives
    // directory "b" and name "c", and a plain "DBList" gives "" and "DBList".
    fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(root) / path;
    full = full.lexically_normal();
    const fs::path relative = full.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    std::string dir = relative.parent_path().string();
    return std::pair{dir, relative.filename().string()};
  }

  // The model's file for the file now at path (or open as fd), taking its
  // present bytes as synced the first time it is seen.
  FileId Known(std::pair<std::uint64_t, std::uint64_t> inode, const std::string& path) {
    // A file seen before is not read again: its durable bytes may by now differ from what the
    // system shows. For the same reason a caller about to empty or delete a file must ask here
    // first, while the old bytes can still be read.
    if (auto it = by_inode.find(inode); it != by_inode.end()) return it->second;
    const FileId id = next++;
    files[id].durable = ReadWhole(path);
    by_inode[inode] = id;
    return id;
  }

  void AddPieces(FileId id, std::uint64_t offset, std::span<const std::uint8_t> data) {
    std::vector<Piece>& pending = files[id].pending;
    std::uint64_t at = offset;
    const std::uint64_t end = offset + data.size();
    while (at < end) {
      // The end of the sector that holds at; on a boundary it is the next one, so each step moves
      // on. 600 bytes at offset 500 become pieces of 12 (to 512), 512 (to 1024) and 76 (to 1100).
      const std::uint64_t sector_end = (at / kSectorBytes + 1) * kSectorBytes;
      const std::uint64_t piece_end = std::min(end, sector_end);
      Piece piece;
      piece.offset = at;
      piece.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(at - offset),
                         data.begin() + static_cast<std::ptrdiff_t>(piece_end - offset));
      pending.push_back(std::move(piece));
      at = piece_end;
    }
  }

  // Every image of this model, into images.
  void Images(std::set<DiskImage>& images) const;
};

// Two nested choices: how many of its pending changes each directory keeps, always the oldest
// ones, and for each such choice every subset of the reachable files' pending pieces. A directory
// with 2 changes has 3 choices, a file with 3 pieces has 8. Names and data are chosen apart, so a
// name may survive without its bytes.
void FileDouble::Model::Images(std::set<DiskImage>& images) const {
  // The directories that may lose names, and how many of their changes each keeps.
  std::vector<const std::pair<const std::string, DirData>*> unsure;
  for (const auto& dir : dirs) {
    if (!dir.second.pending.empty()) unsure.push_back(&dir);
  }
  // Starts with every unsynced name change lost; the end of the loop counts up from there.
  std::vector<std::size_t> kept(unsure.size(), 0);
  std::size_t combinations = 0;
  for (;;) {
    // The names each directory holds with this choice.
    std::map<std::string, std::map<std::string, FileId>> names;
    for (const auto& [path, dir] : dirs) names[path] = dir.durable;
    for (std::size_t d = 0; d < unsure.size(); ++d) {
      std::map<std::string, FileId>& map = names[unsure[d]->first];
      // The first kept[d] changes in order, so that a name made, deleted and made again comes out
      // as it stood at that moment.
      for (std::size_t k = 0; k < kept[d]; ++k) {
        const DirOp& op = unsure[d]->second.pending[k];
        if (op.adds) {
          map[op.name] = op.file;
        } else {
          map.erase(op.name);
        }
      }
    }
    // The files reachable from the root, by path.
    std::vector<std::pair<std::string, FileId>> reachable;
    // A file counts only if each directory above it is still named by its parent. What was synced
    // inside a directory whose own name is lost does not appear.
    std::vector<std::string> walk{""};
    while (!walk.empty()) {
      const std::string dir = walk.back();
      walk.pop_back();
      for (const auto& [name, id] : names[dir]) {
        const std::string path = dir.empty() ? name : dir + "/" + name;
        if (id == kDirectoryEntry) {
          walk.push_back(path);
        } else {
          reachable.emplace_back(path, id);
        }
      }
    }
    // Each file's unsynced pieces, kept or lost in every combination.
    std::vector<FileId> ids;
    // A file with two names is listed once, so both names get the same bytes in an image and its
    // pieces use up bits once.
    for (const auto& entry : reachable) {
      if (std::find(ids.begin(), ids.end(), entry.second) == ids.end()) ids.push_back(entry.second);
    }
    std::vector<std::size_t> pieces;
    std::size_t total_bits = 0;
    for (FileId id : ids) {
      pieces.push_back(files.at(id).pending.size());
      total_bits += pieces.back();
    }
    // Checked before the shift below. 20 bits are 1,048,576 subsets, as many as kMostCombinations
    // allows for the whole cut.
    if (total_bits > 20) throw std::length_error("a power cut with too many unsynced writes to enumerate");
    for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << total_bits); ++mask) {
      // Counts over all directory choices together, so several choices of a moderate number of
      // pieces can also reach the limit.
      if (++combinations > kMostCombinations) throw std::length_error("too many images to enumerate");
      std::map<FileId, DiskBytes> contents;
      std::size_t bit = 0;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const FileData& data = files.at(ids[i]);
        DiskBytes bytes = data.durable;
        // The bits run on from file to file: if the first has 2 pieces it owns bits 0 and 1, and
        // the next begins at bit 2. Kept pieces go on in the order written, so a later write still
        // covers an earlier one.
        for (std::size_t p = 0; p < pieces[i]; ++p, ++bit) {
          if (mask >> bit & 1) Apply(bytes, data.pending[p]);
        }
        contents[ids[i]] = std::move(bytes);
      }
      DiskImage image;
      for (const auto& [path, id] : reachable) image.files[path] = contents[id];
      // Different choices often give the same disk, for instance when a lost piece equals the old
      // bytes; the set keeps one of each.
      images.insert(std::move(image));
    }
    // The next choice of kept directory changes.
    std::size_t d = 0;
    while (d < unsure.size() && ++kept[d] > unsure[d]->second.pending.size()) kept[d++] = 0;
    // The step above counts like an odometer, each digit running from 0 to that directory's number
    // of changes. For 1 and 2 changes it gives 0,0; 1,0; 0,1; 1,1; 0,2; 1,2. Carrying past the
    // last digit ends it, at once when no directory has pending changes.
    if (d == unsure.size()) break;
  }
}

const char* OpName(FileOp op) {
  switch (op) {
    case FileOp::Open: return "open";
    case FileOp::Close: return "close";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Status: return "status";
    case FileOp::Stat: return "stat";
    case FileOp::LinkStatus: return "lstat";
    case FileOp::Sync: return "sync";
    case FileOp::SyncDirectory: return "sync-directory";
    case FileOp::Lock: return "lock";
    case FileOp::LockWaiting: return "lock-waiting";
    case FileOp::ReadDirectory: return "read-directory";
    case FileOp::Delete: return "delete";
    case FileOp::Append: return "append";
    case FileOp::MakeDirectory: return "make-directory";
    case FileOp::Link: return "link";
    case FileOp::RealPath: return "real-path";
    case FileOp::Truncate: return "truncate";
    case FileOp::SetPermissions: return "set-permissions";
    case FileOp::SetOwner: return "set-owner";
    case FileOp::Rename: return "rename";
  }
  return "?";
}

std::string Describe(const FileCallRecord& call) {
  std::string text = std::string(OpName(call.op)) + " " + call.path;
  if (call.op == FileOp::Read || call.op == FileOp::Write || call.op == FileOp::Append) {
    text += " @" + std::to_string(call.position) + "+" + std::to_string(call.length);
  }
  if (call.op == FileOp::Truncate) text += " @" + std::to_string(call.position);
  return text;
}

FileDouble::FileDouble() = default;
FileDouble::~FileDouble() = default;

// There is one rule at a time, and setting this one replaces the last. A positive fault makes the
// call return that errno without reaching the real file system; kShortTransfer lets reads, writes
// and appends through with half their bytes.
void FileDouble::FailEvery(FileOp op, int fault) {
  rule_ = [op, fault](const FileCallRecord& call) { return call.op == op ? fault : 0; };
}

// nth counts from 0, and over calls that match both op and path, so 1 fails the second. For calls
// on a descriptor the path is the one it was opened by, spelled the same way. fired is written
// when the rule strikes, so it must live as long as the rule.
void FileDouble::FailNth(FileOp op, const std::string& path, int nth, int fault, bool* fired) {
  if (fired) *fired = false;
  rule_ = [op, path, nth, fault, fired, seen = 0](const FileCallRecord& call) mutable {
    if (call.op != op || call.path != path || seen++ != nth) return 0;
    if (fired) *fired = true;
    return fault;
  };
}

std::vector<std::string> FileDouble::DescribedLog() const {
  std::vector<std::string> lines;
  for (const FileCallRecord& call : log_) lines.push_back(Describe(call));
  return lines;
}

void FileDouble::ClearLog() {
  log_.clear();
  states_.clear();
  // Cut points are counted from the emptied log again. The present model, with what is still
  // pending in it, becomes the state before the first new call.
  durable_from_ = 0;
  if (model_) states_.push_back(std::make_shared<const Model>(*model_));
}

// Takes the tree below the current directory as fully synced and starts tracking from there.
// Descriptors already open are not in the new model, so writes through them go unrecorded: call it
// before opening the files under test.
void FileDouble::MarkDurable() {
  model_ = std::make_unique<Model>();
  Model& m = *model_;
  m.root = fs::current_path().string();
  m.dirs[""];
  for (auto it = fs::recursive_directory_iterator(m.root); it != fs::recursive_directory_iterator(); ++it) {
    const auto place = m.Place(it->path().string());
    if (!place) continue;
    // A link to a directory is entered like a file, and the walk does not go into it.
    if (it->is_directory() && !it->is_symlink()) {
      m.dirs[place->first].durable[place->second] = kDirectoryEntry;
      m.dirs[(fs::path(place->first) / place->second).lexically_normal().string()];
    } else if (const auto inode = InodeOf(it->path().string())) {
      const FileId id = m.Known(*inode, it->path().string());
      m.dirs[place->first].durable[place->second] = id;
    }
  }
  // Keys of subdirectories as Place gives them ("a/b", never "./a/b").
  std::map<std::string, DirData> dirs;
  for (auto& [path, dir] : m.dirs) dirs[path == "." ? "" : path] = std::move(dir);
  m.dirs = std::move(dirs);
  // The log is kept, so cut points still count from its start. From here on states_ holds one
  // state more than there are calls logged since.
  durable_from_ = log_.size();
  states_.clear();
  states_.push_back(std::make_shared<const Model>(m));
}

// calls is a length of the log: the cut comes after that many calls. If MarkDurable ran with 4
// calls logged, 4 gives the first state and 6 the one after two more calls.
std::vector<DiskImage> FileDouble::ImagesAfter(std::size_t calls) const {
  if (!model_) throw std::logic_error("ImagesAfter before MarkDurable");
  const std::size_t index = calls - durable_from_;
  // The subtraction above wraps when calls is too small, so that is tested before the index is
  // used.
  if (calls < durable_from_ || index >= states_.size()) throw std::out_of_range("no such cut point");
  std::set<DiskImage> images;
  states_[index]->Images(images);
  return {images.begin(), images.end()};
}

// A descriptor not opened through this object appears as "#7".
std::string FileDouble::PathOf(int fd) const {
  const auto it = open_paths_.find(fd);
  return it == open_paths_.end() ? "#" + std::to_string(fd) : it->second;
}

// Logs the call before asking the rule, so a failed call is in the log too. Each Begin needs its
// End, with no other call between them, because End fills in the last entry.
int FileDouble::Begin(FileCallRecord call) {
  log_.push_back(std::move(call));
  return rule_ ? rule_(log_.back()) : 0;
}

int FileDouble::End(int result) {
  log_.back().result = result;
  // One state for every call, failed ones included; ImagesAfter finds states by call number and
  // depends on it.
  if (model_) states_.push_back(std::make_shared<const Model>(*model_));
  return result;
}

int FileDouble::Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& fd) {
  fd = -1;
  FileCallRecord call{FileOp::Open, path, mode};
  if (const int fault = Begin(call); fault > 0) return End(fault);
  // What the model must know before the call changes the disk.
  std::optional<FileId> emptied;
  bool made = false;
  if (model_ && (mode == OpenMode::Create || mode == OpenMode::Append || mode == OpenMode::CreateNew)) {
    if (const auto inode = InodeOf(path)) {
      if (mode == OpenMode::Create) emptied = model_->Known(*inode, path);
    } else {
      made = true;
    }
  }
  const int result = real_.Open(path, mode, permissions, fd);
  if (result == 0) {
    open_paths_[fd] = path;
    if (model_) {
      Model& m = *model_;
      const auto inode = InodeOf(fd);
      if (made) {
        // A new file: nothing of it is durable, its name neither.
        const FileId id = m.next++;
        m.files[id];
        m.by_inode[inode] = id;
        if (const auto place = m.Place(path)) m.dirs[place->first].pending.push_back({true, place->second, id});
        m.by_fd[fd] = id;
      } else {
        const FileId id = emptied ? *emptied : m.Known(inode, path);
        if (emptied) m.files[id].pending.push_back(Piece{true, 0, {}});
        m.by_fd[fd] = id;
      }
    }
  }
  return End(result);
}

int FileDouble::Close(int fd) {
  const int fault = Begin({FileOp::Close, PathOf(fd)});
  // The descriptor is gone whatever the outcome, a failed close's too, as on POSIX.
  const int result = real_.Close(fd);
  // The system hands out descriptor numbers again, so nothing may stay behind under this one. The
  // file's pending pieces do stay, as closing syncs nothing.
  open_paths_.erase(fd);
  seeming_end_.erase(fd);
  if (model_) model_->by_fd.erase(fd);
  return End(fault > 0 ? fault : result);
}

namespace {

// A read's or write's call: its file, where it is and how many bytes it asks for.
FileCallRecord Transfer(FileOp op, std::string path, std::uint64_t position, std::size_t length) {
  FileCallRecord call{op, std::move(path)};
  call.position = position;
  call.length = length;
  return call;
}

// The bytes a transfer moves: all of them, or the first half for a short one.
template <typename T>
std::span<T> Moved(std::span<T> bytes, int fault) {
  // Half rounded down: 15 bytes become 7, and a single byte becomes none.
  return fault == kShortTransfer ? bytes.first(bytes.size() / 2) : bytes;
}

}  // namespace

int FileDouble::ReadAt(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset, std::size_t& done) {
  done = 0;
  const int fault = Begin(Transfer(FileOp::Read, PathOf(fd), offset, buffer.size()));
  if (fault > 0) return End(fault);
  const auto end = seeming_end_.find(fd);
  // After a short read, the next read that goes on exactly where it stopped gets 0 bytes and no
  // error, as at the end of a file. Asked for 10 at 0, the first gives 5, and a retry at 5 gives
  // none. Any other offset reads normally, and the mark is used once.
  const bool at_seeming_end = end != seeming_end_.end() && end->second == offset;
  seeming_end_.erase(fd);
  if (at_seeming_end) return End(0);
  const int result = real_.ReadAt(fd, Moved(buffer, fault), offset, done);
  if (result == 0 && fault == kShortTransfer) seeming_end_[fd] = offset + done;
  return End(result);
}

int FileDouble::WriteAt(int fd, std::span<const std::uint8_t> data, std::uint64_t offset, std::size_t& done) {
  done = 0;
  const int fault = Begin(Transfer(FileOp::Write, PathOf(fd), offset, data.size()));
  if (fault > 0) return End(fault);
  const std::span<const std::uint8_t> given = Moved(data, fault);
  const int result = real_.WriteAt(fd, given, offset, done);
  if (result == 0 && model_ && done > 0) {
    if (const auto it = model_->by_fd.find(fd); it != model_->by_fd.end()) {
      // Records the bytes that reached the file, not those asked for, so a short write leaves only
      // its first part at risk.
      model_->AddPieces(it->second, offset, given.first(done));
    }
  }
  return End(result);
}

int FileDouble::Append(int fd, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  struct stat st {};
  // An append carries no offset, so the file's size before the call serves as one, both for the
  // log and for placing the pieces below.
  const std::uint64_t end = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  const int fault = Begin(Transfer(FileOp::Append, PathOf(fd), end, data.size()));
  if (fault > 0) return End(fault);
  const std::span<const std::uint8_t> given = Moved(data, fault);
  const int result = real_.Append(fd, given, done);
  if (result == 0 && model_ && done > 0) {
    if (const auto it = model_->by_fd.find(fd); it != model_->by_fd.end()) {
      model_->AddPieces(it->second, log_.back().position, given.first(done));
    }
  }
  return End(result);
}

// A truncation is not modelled: the bytes it cuts were never synced, and a
// power cut may still leave them, as a disk may until the file is synced.
int FileDouble::Truncate(int fd, std::uint64_t size) {
  FileCallRecord call{FileOp::Truncate, PathOf(fd)};
  call.position = size;
  if (const int fault = Begin(call); fault > 0) return End(fault);
  return End(real_.Truncate(fd, size));
}

int FileDouble::Status(int fd, FileStatus& status) {
  if (const int fault = Begin({FileOp::Status, PathOf(fd)}); fault > 0) return End(fault);
  return End(real_.Status(fd, status));
}

int FileDouble::StatusByName(const std::string& path, LinkRule links, FileStatus& status) {
  // Logged as two kinds, so that a rule can fail one and leave the other working.
  const FileOp op = links == LinkRule::Follow ? FileOp::Stat : FileOp::LinkStatus;
  if (const int fault = Begin({op, path}); fault > 0) return End(fault);
  return End(real_.StatusByName(path, links, status));
}

int FileDouble::Sync(int fd) {
  if (const int fault = Begin({FileOp::Sync, PathOf(fd)}); fault > 0) return End(fault);
  const int result = real_.Sync(fd);
  // Only a sync that succeeded makes data durable; after a failed one the pieces stay at risk. The
  // file's name is not covered, and needs SyncDirectory on its directory.
  if (result == 0 && model_) {
    if (const auto it = model_->by_fd.find(fd); it != model_->by_fd.end()) {
      FileData& data = model_->files[it->second];
      for (const Piece& piece : data.pending) Apply(data.durable, piece);
      data.pending.clear();
    }
  }
  return End(result);
}

int FileDouble::SyncDirectory(const std::string& path) {
  if (const int fault = Begin({FileOp::SyncDirectory, path}); fault > 0) return End(fault);
  const int result = real_.SyncDirectory(path);
  if (result == 0 && model_) {
    // Place splits off the last name, so a made-up one is added to get the directory itself; for
    // "." this gives "", the root's key.
    const auto place = model_->Place((fs::path(path) / "x").string());
    if (place) {
      DirData& dir = model_->dirs[place->first];
      for (const DirOp& op : dir.pending) {
        if (op.adds) {
          dir.durable[op.name] = op.file;
        } else {
          dir.durable.erase(op.name);
        }
      }
      dir.pending.clear();
    }
  }
  return End(result);
}

int FileDouble::Lock(int fd) {
  if (const int fault = Begin({FileOp::Lock, PathOf(fd)}); fault > 0) return End(fault);
  return End(real_.Lock(fd));
}

int FileDouble::LockWaiting(int fd) {
  if (const int fault = Begin({FileOp::LockWaiting, PathOf(fd)}); fault > 0) return End(fault);
  return End(real_.LockWaiting(fd));
}

int FileDouble::ReadDirectory(const std::string& path, const std::function<bool(std::string_view)>& visit) {
  if (const int fault = Begin({FileOp::ReadDirectory, path}); fault > 0) return End(fault);
  return End(real_.ReadDirectory(path, visit));
}

int FileDouble::Delete(const std::string& path) {
  if (const int fault = Begin({FileOp::Delete, path}); fault > 0) return End(fault);
  if (model_) {
    // Afterwards the bytes could no longer be read by this name, while a cut may still bring the
    // name back.
    if (const auto inode = InodeOf(path)) model_->Known(*inode, path);
  }
  const int result = real_.Delete(path);
  if (result == 0 && model_) {
    // The file's data stays in the model, for the undone deletion and for any other name it has.
    if (const auto place = model_->Place(path)) model_->dirs[place->first].pending.push_back({false, place->second, 0});
  }
  return End(result);
}

int FileDouble::SetPermissions(int fd, std::uint32_t permissions) {
  // The bits are not part of what a power cut can leave: the model keeps bytes and names.
  if (const int fault = Begin({FileOp::SetPermissions, PathOf(fd)}); fault > 0) return End(fault);
  return End(real_.SetPermissions(fd, permissions));
}

int FileDouble::MakeDirectory(const std::string& path, std::uint32_t permissions) {
  if (const int fault = Begin({FileOp::MakeDirectory, path}); fault > 0) return End(fault);
  const int result = real_.MakeDirectory(path, permissions);
  if (result == 0 && model_) {
    if (const auto place = model_->Place(path)) {
      model_->dirs[place->first].pending.push_back({true, place->second, kDirectoryEntry});
      // Its own entry, with its own pending changes: syncing the new directory does not make its
      // name in the parent durable.
      model_->dirs[place->first.empty() ? place->second : place->first + "/" + place->second];
    }
  }
  return End(result);
}

int FileDouble::Link(const std::string& existing, const std::string& new_path) {
  // Logged under the new name, so a rule for a link has to match that and not the existing one.
  if (const int fault = Begin({FileOp::Link, new_path}); fault > 0) return End(fault);
  std::optional<FileId> id;
  if (model_) {
    if (const auto inode = InodeOf(existing)) id = model_->Known(*inode, existing);
  }
  const int result = real_.Link(existing, new_path);
  if (result == 0 && id) {
    // The new name gets the same file id, so writes and syncs through either name count for both;
    // only the name itself is pending.
    if (const auto place = model_->Place(new_path))
      model_->dirs[place->first].pending.push_back({true, place->second, *id});
  }
  return End(result);
}

int FileDouble::RealPath(const std::string& path, std::string& resolved) {
  if (const int fault = Begin({FileOp::RealPath, path}); fault > 0) return End(fault);
  return End(real_.RealPath(path, resolved));
}

int FileDouble::SetOwner(int fd, std::uint32_t owner, std::uint32_t group) {
  if (const int fault = Begin({FileOp::SetOwner, PathOf(fd)}); fault > 0) return End(fault);
  return End(real_.SetOwner(fd, owner, group));
}

int FileDouble::RenameNoReplace(const std::string& existing, const std::string& new_path) {
  if (const int fault = Begin({FileOp::Rename, new_path}); fault > 0) return End(fault);
  std::optional<FileId> id;
  if (model_) {
    if (const auto inode = InodeOf(existing)) id = model_->Known(*inode, existing);
  }
  const int result = real_.RenameNoReplace(existing, new_path);
  if (result == 0 && id) {
    // The new name first: a cut that keeps only part of the change keeps
    // both names (as a link would) rather than none.
    if (const auto place = model_->Place(new_path)) {
      model_->dirs[place->first].pending.push_back({true, place->second, *id});
    }
    if (const auto place = model_->Place(existing))
      model_->dirs[place->first].pending.push_back({false, place->second, 0});
  }
  return End(result);
}

}  // namespace dbdel::testing
