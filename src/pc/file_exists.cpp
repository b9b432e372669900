// The existence test: an open of the file as the runtime's file object,
// closed again at once.
#include "pc/file_exists.h"

#include <algorithm>
#include <cstdint>

#include "pc/dos_files.h"

namespace dbdel {
namespace {

constexpr std::uint16_t kExistsRecordSize = 128;

}  // namespace

std::uint16_t FileOpenCode(std::string_view name) {
  FileObject file;
  AssignFile(file, name.substr(0, std::min(name.size(), kFileNameCapacity)));
  ResetFile(file, kExistsRecordSize);
  if (const std::uint16_t code = IoResult(); code != 0) return code;
  // The file did open; a failed close must not be left for the next query,
  // which would then take a good file for one that cannot be opened.
  CloseFile(file);
  IoResult();
  return 0;
}

bool FileExists(std::string_view name) { return FileOpenCode(name) == 0; }

}  // namespace dbdel
