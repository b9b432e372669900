// The keys of a field's edit in one table: what each does in the line
// editor, and what a key that ends the edit does to the selection over the
// fields (the current field stepped back or forward, the selection ended).
//
// Left and Right are editing keys, so the line editor never hands them to
// the selection; their steps are those StepFieldIndex gives any caller.
#pragma once

#include <array>
#include <cstdint>

#include "input/key_code.h"

namespace dbdel {

// What a key does in the line editor; None: it ends the edit.
enum class EditAction : std::uint8_t { None, End, Left, Right, Restart, Backspace, Home };

// How a key that ends an edit moves the current field.
enum class FieldStep : std::uint8_t { Stay, Back, Forward };

struct FieldKey {
  KeyCode key = 0;
  EditAction edit = EditAction::None;
  FieldStep step = FieldStep::Stay;
  bool ends_selection = false;
};

inline constexpr std::array<FieldKey, 11> kFieldKeys = {{
    {kKeyEnd, EditAction::End, FieldStep::Stay, false},
    {kKeyLeft, EditAction::Left, FieldStep::Back, false},
    {kKeyRight, EditAction::Right, FieldStep::Forward, false},
    {kKeyCtrlBackspace, EditAction::Restart, FieldStep::Stay, false},
    {kKeyBackspace, EditAction::Backspace, FieldStep::Stay, false},
    {kKeyHome, EditAction::Home, FieldStep::Stay, false},
    {kKeyUp, EditAction::None, FieldStep::Back, false},
    {kKeyDown, EditAction::None, FieldStep::Forward, false},
    {kKeyEnter, EditAction::None, FieldStep::Forward, true},
    {kKeyEsc, EditAction::None, FieldStep::Stay, true},
    {kKeyF1, EditAction::None, FieldStep::Stay, true},
}};

// The key's row of kFieldKeys; a key without one ends an edit and does nothing else.
constexpr FieldKey FindFieldKey(KeyCode key) {
  for (const FieldKey& row : kFieldKeys) {
    if (row.key == key) return row;
  }
  return {key};
}

}  // namespace dbdel
